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
}

TEST(FormattingTest, FormatDateTime) {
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
    EXPECT_EQ(FormatDateTime("c", TDateTime::fromDate(QDate(2002, 3, 5))), "5.3.2002");
}

} // namespace
