/*
 * Checks number and date formatting driven by format strings, together with the padded amounts of
 * the status line. Each table pairs a format and a value with the exact text expected, and the
 * format is printed when a case fails.
 */
#include "platform/core/Formatting.h"

#include <gtest/gtest.h>

namespace {

TEST(FormattingTest, FormatFloat) {
    const QString nb = QString(QChar(0x00A0));
    struct Case {
        const char *format;
        double value;
        QString expected;
    };
    // A comma in the format asks for thousands parted by a no-break space, 0 forces a digit and #
    // leaves it out when it is not needed. Sections after semicolons serve negative values and
    // zero. The section is chosen by the rounded value: 0.001 shows as 0.00, so it takes the empty
    // third one.
    const Case cases[] = {
        {",0.00", 1234.5, "1" + nb + "234,50"},
        {",0.00", -1234567.891, "-1" + nb + "234" + nb + "567,89"},
        {",0.00", 0.5, "0,50"},
        {"#0.00", 1234.5, "1234,50"},
        {"#0.00", 2.675, "2,68"},  // binary noise does not decide the rounding
        {"#0.00", -0.004, "0,00"}, // no minus on a value shown as zero
        {"#.##", 0.5, ",5"},
        {"0", 2.5, "3"}, // halves away from zero
        {"0", -2.5, "-3"},
        {"000", 7, "007"},
        {"#,##0", 999, "999"},
        {"#,##0", 1000, "1" + nb + "000"},
        {"0.00 Kč", 12, "12,00 Kč"},
        {"#0.00;(#0.00)", -5, "(5,00)"},
        {"#0.00;-#0.00;'nula'", 0, "nula"},
        {"#0.00;-#0.00;''", 0.001, ""},
        {"", 12.5, "12,5"},
        {"", 1e20, "1E20"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.format), c.value), c.expected)
            << c.format << " " << c.value;
    // Engine texts take a decimal point; the thousands stay as they are.
    EXPECT_EQ(FormatFloat("0.0000", 12.5, u'.'), "12.5000");
    EXPECT_EQ(FormatFloat(",0.00", -1234.5, u'.'), "-1" + nb + "234.50");
    EXPECT_EQ(FormatFloat("", 0.125, u'.'), "0.125");
    // Status-line amounts: padded to the width, never cut.
    EXPECT_EQ(FormatCisloN(700, 9), "   700,00");
    EXPECT_EQ(FormatCisloN(-1234.5, 9), "-1" + nb + "234,50");
    // Twelve characters against a width of 9: the text grows instead of losing digits.
    EXPECT_EQ(FormatCisloN(1234567.891, 9), "1" + nb + "234" + nb + "567,89");
    EXPECT_EQ(FormatCisloN(0, 0), "0,00");
}

TEST(FormattingTest, FormatDateTime) {
    // Day, month, hour, minute, second and millisecond are all single digits, so each case shows
    // whether the format pads them.
    const TDateTime dt = TDateTime::fromDateTime(QDate(2002, 3, 5), QTime(8, 4, 9, 7));
    struct Case {
        const char *format;
        const char *expected;
    };
    const Case cases[] = {
        {"d.m.yyyy", "5.3.2002"},
        {"dd.mm.yy", "05.03.02"},
        {"dd/mm/yyyy", "05.03.2002"},
        {"hh:mm:ss", "08:04:09"}, // m after h is minutes
        {"h:nn:ss.zzz", "8:04:09.007"},
        {"dddd d. mmmm", "úterý 5. březen"},
        {"ddd mmm", "út bře"},
        {"'den' d", "den 5"},
        {"c", "5.3.2002 8:04:09"},
        {"ddddd", "5.3.2002"},
        {"tt", "8:04:09"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.format), dt), QString::fromUtf8(c.expected)) << c.format;
    // At midnight the general format c leaves the time out.
    EXPECT_EQ(FormatDateTime("c", TDateTime::fromDate(QDate(2002, 3, 5))), "5.3.2002");

    // AM/PM counts the hours 1 .. 12, wherever it stands in the format.
    const QDate d(2002, 3, 5);
    // Hour 0 shows as 12 AM and noon as 12 PM. The marker keeps the letter case it has in the
    // format.
    const struct {
        QTime time;
        const char *format;
        const char *expected;
    } amPm[] = {
        {QTime(0, 5, 0), "hh':'mm':'ss AM/PM", "12:05:00 AM"},
        {QTime(8, 4, 9), "hh':'mm':'ss AM/PM", "08:04:09 AM"},
        {QTime(12, 0, 0), "hh':'mm':'ss AM/PM", "12:00:00 PM"},
        {QTime(23, 59, 59), "h:nn am/pm", "11:59 pm"},
        {QTime(23, 0, 0), "'AM/PM' hh", "AM/PM 23"}, // quoted: a literal, 24 hours
    };
    for (const auto &c : amPm)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.format), TDateTime::fromDateTime(d, c.time)),
                  QString::fromUtf8(c.expected))
            << c.format;
}

} // namespace
