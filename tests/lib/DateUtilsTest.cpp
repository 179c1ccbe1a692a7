/*
 * Checks the date helpers against calendar dates built with QDate: reading text by a format,
 * quarter, month and period arithmetic, Easter Monday and month names. Larger sets of cases sit in
 * tables run by a loop that names the failing case. A zero TDateTime means "no date": it is what
 * empty text reads as, and as a period bound it leaves that side open. Cases that lack a year are
 * completed from today's date, so their expected values are worked out at run time.
 */
#include "lib/DateUtils.h"
#include "platform/core/Exceptions.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TDateTime D(int y, int m, int d) {
    return TDateTime::fromDate(QDate(y, m, d));
}

} // namespace

TEST(DateUtils, ReaderByFormat) {
    // Texts such as "05.03" by DD.MM take the current year, so their expected dates cannot be
    // constants.
    const int year = QDate::currentDate().year();
    struct Case {
        QString format, text;
        QDate expected; // invalid: the text is not a date by the format
    } cases[] = {
        {"DD.MM.YYYY", "05.03.2003", {2003, 3, 5}},
        {"DDMMYYYY", "05032003", {2003, 3, 5}},
        {"YYYYMMDD", "20030305", {2003, 3, 5}},
        {"DDMMYY", "050303", {2003, 3, 5}},
        {"dd.mm.yyyy", "05.03.2003", {2003, 3, 5}},
        {"DD.MM.YYYY", " 5. 3.2003", {2003, 3, 5}}, // blanks inside a part are skipped
        {"DD.MM.YYYY", "5.3.2003", {2003, 3, 5}},   // not at the positions: read freely
        {"DD.MM.YY", "5.3.03", {2003, 3, 5}},
        {"YYYYMMDD", "2003.3.5", {2003, 3, 5}}, // free reading in the format's order
        {"DD.MMM.YYYY", "05.bře.2003", {2003, 3, 5}},
        {"DD.MMM.YYYY", "05.ČER.2003", {2003, 6, 5}},
        {"DD.MMM.YYYY", "05.xyz.2003", {}},
        {"MM.YYYY", "03.2003", {2003, 3, 1}},
        {"DD.MM", "05.03", {year, 3, 5}},
        {"DD.MM.YYYY", "05.03.2003x", {}},
        {"DD.MM.YYYY", "31.02.2003", {}},
        {"DD.MM.YYYY", "00.03.2003", {}},
        {"DD.MM.YYYY", "ab.cd.efgh", {}},
        // A year that is no number is no year (it must not become 1999 or 2099).
        {"DD.MM.YYYY", "05.03.20x3", {}},
        {"DDMMYYYY", "0503-003", {}},
        // An all-blank year leaves day and month: the free reading takes the current year.
        {"DD.MM.YYYY", "05.03.    ", {year, 3, 5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.format + " / " + c.text).toStdString());
        // Starts at -1, a value no case expects, so a success that leaves the output unset shows
        // up as a wrong date.
        TDateTime date(-1);
        EXPECT_EQ(TryStrToDateFmt(c.format, c.text, date), c.expected.isValid());
        if (c.expected.isValid()) {
            EXPECT_EQ(date.toDate(), c.expected);
            EXPECT_EQ(StrToDateFmt(c.format, c.text).toDate(), c.expected);
        }
    }
}

TEST(DateUtils, ReaderFailuresAndEmptyText) {
    TDateTime date(5);
    // Empty text counts as success and overwrites the 5 with zero, so a caller must test the
    // value, not the result, to learn whether a date was given.
    EXPECT_TRUE(TryStrToDateFmt("DD.MM.YYYY", "", date));
    EXPECT_EQ(date.value(), 0);
    EXPECT_EQ(StrToDateFmt("DD.MM.YYYY", "").value(), 0);
    try {
        StrToDateFmt("DD.MM.YYYY", "31.02.2003");
        ADD_FAILURE() << "no exception";
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), "Chybný formát datumu");
    }
    // The fallback loses its time of day: 45000.75 comes back as 45000.
    EXPECT_EQ(StrToDateFmtDef("DD.MM.YYYY", "31.02.2003", TDateTime(45000.75)).value(), 45000);
    EXPECT_EQ(StrToDateFmtDef("DD.MM.YYYY", "05.03.2003", TDateTime(45000.75)), D(2003, 3, 5));
}

TEST(DateUtils, QuartersAndPeriods) {
    // The months next to quarter boundaries (3 and 4, 6 and 7, 9 and 10), where a rounding slip
    // would show.
    const std::pair<int, int> quarterOfMonth[] = {{1, 1}, {3, 1}, {4, 2},  {6, 2},
                                                  {7, 3}, {9, 3}, {10, 4}, {12, 4}};
    for (const auto &[month, quarter] : quarterOfMonth)
        EXPECT_EQ(QuarterOfDate(D(2003, month, 15)), quarter) << month;

    EXPECT_EQ(StartOfQuarter(2003, 1), D(2003, 1, 1));
    EXPECT_EQ(StartOfQuarter(2003, 4), D(2003, 10, 1));
    // Quarter numbers run on past 4 into the next year: 5 is the first quarter of 2004 and 8,
    // below, its last.
    EXPECT_EQ(StartOfQuarter(2003, 5), D(2004, 1, 1));
    EXPECT_EQ(EndOfQuarter(2003, 1), D(2003, 3, 31));
    EXPECT_EQ(EndOfQuarter(2003, 2), D(2003, 6, 30));
    EXPECT_EQ(EndOfQuarter(2003, 3), D(2003, 9, 30));
    EXPECT_EQ(EndOfQuarter(2003, 8), D(2004, 12, 31));

    const TDateTime from = D(2003, 1, 1), to = D(2003, 12, 31);
    // With both bounds zero even 1950 lies inside; with one bound zero the other still applies.
    // Both bounds belong to the period.
    EXPECT_TRUE(IsDateInPeriod(D(1950, 1, 1), TDateTime(), TDateTime()));
    EXPECT_TRUE(IsDateInPeriod(D(2050, 1, 1), from, TDateTime()));
    EXPECT_FALSE(IsDateInPeriod(D(2002, 12, 31), from, TDateTime()));
    EXPECT_TRUE(IsDateInPeriod(from, from, to));
    EXPECT_TRUE(IsDateInPeriod(to, from, to));
    EXPECT_FALSE(IsDateInPeriod(D(2004, 1, 1), from, to));
    EXPECT_TRUE(IsDateInPeriod(D(2003, 5, 1), TDateTime(), to));

    EXPECT_TRUE(IsWholeYear(from, to));
    // Starting on 1 January and ending on 31 December is not enough; both must be in the same
    // year.
    EXPECT_FALSE(IsWholeYear(from, D(2004, 12, 31)));
    EXPECT_FALSE(IsWholeYear(D(2003, 1, 2), to));
    EXPECT_TRUE(IsWholeMonth(2, D(2024, 2, 1), D(2024, 2, 29)));
    // In the leap year 2024 February ends on the 29th, so a period up to the 28th is not whole.
    EXPECT_FALSE(IsWholeMonth(2, D(2024, 2, 1), D(2024, 2, 28)));
    EXPECT_FALSE(IsWholeMonth(3, D(2024, 2, 1), D(2024, 2, 29)));
    EXPECT_TRUE(IsWholeQuarter(2, D(2003, 4, 1), D(2003, 6, 30)));
    EXPECT_FALSE(IsWholeQuarter(2, D(2003, 4, 1), D(2003, 9, 30)));

    const int year = QDate::currentDate().year();
    EXPECT_EQ(CurrentYear(), year);
    EXPECT_EQ(StartOfThisYear(), D(year, 1, 1));
    EXPECT_EQ(EndOfThisYear(), D(year, 12, 31));
}

TEST(DateUtils, Months) {
    // Noon on the 17th gives the bare first day: the time of day is dropped.
    EXPECT_EQ(StartOfMonth(TDateTime(D(2024, 2, 17).value() + 0.5)), D(2024, 2, 1));
    EXPECT_EQ(EndOfMonth(D(2024, 2, 17)), D(2024, 2, 29));
    EXPECT_EQ(DaysInMonthOf(D(2023, 2, 1)), 28);
    // 1900 divides by 100 but not by 400 and is no leap year; 2000 divides by 400 and is one.
    EXPECT_EQ(MonthDayCount(1900, 2), 28);
    EXPECT_EQ(MonthDayCount(2000, 2), 29);
    EXPECT_EQ(MonthDayCount(2023, 11), 30);
    // A month out of range gives 0 days, not an exception.
    EXPECT_EQ(MonthDayCount(2023, 13), 0);
    EXPECT_EQ(MonthOfDate(D(2023, 11, 5)), 11);
    EXPECT_EQ(YearOfDate(D(2023, 11, 5)), 2023);

    // The day is kept where the target month has it and cut to the month's last day otherwise:
    // 31.12.2023 plus 14 months is February 2025, so the 28th. Going back crosses years too:
    // January 2024 less 13 months is December 2022.
    struct Case {
        int months;
        TDateTime date, expected;
    } cases[] = {
        {1, D(2024, 1, 31), D(2024, 2, 29)},    {1, D(2023, 1, 31), D(2023, 2, 28)},
        {-1, D(2023, 3, 31), D(2023, 2, 28)},   {12, D(2024, 2, 29), D(2025, 2, 28)},
        {-13, D(2024, 1, 15), D(2022, 12, 15)}, {-12, D(2024, 1, 15), D(2023, 1, 15)},
        {14, D(2023, 12, 31), D(2025, 2, 28)},  {-1, D(2024, 1, 31), D(2023, 12, 31)},
        {0, D(2024, 1, 31), D(2024, 1, 31)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AddMonths(c.months, c.date), c.expected)
            << c.months << " " << c.date.toDate().toString(Qt::ISODate).toStdString();

    // Days after months and years; the time of day stays.
    const TDateTime noon(D(2023, 1, 31).value() + 0.5);
    // The arguments are days, months, years. One year and one month lead to 29.2.2024 and ten days
    // more to 10.3.2024. Cutting to 28.2.2023 before adding the year would end on 9.3.
    EXPECT_EQ(IncDateParts(10, 1, 1, noon).value(), D(2024, 3, 10).value() + 0.5);
    EXPECT_EQ(IncDateParts(-1, 0, 0, D(2024, 3, 1)), D(2024, 2, 29));
}

TEST(DateUtils, EasterMonday) {
    // 1981, 2076, 1954 and 2049 are the years where the plain Gauss rule lands a week late, for
    // example Easter Sunday on 26.4.1981 instead of 19.4.
    const std::pair<int, QDate> cases[] = {
        {2003, {2003, 4, 21}}, {2008, {2008, 3, 24}}, {2024, {2024, 4, 1}},  {2025, {2025, 4, 21}},
        {1981, {1981, 4, 20}}, {2076, {2076, 4, 20}}, {1954, {1954, 4, 19}}, {2049, {2049, 4, 19}},
        {1900, {1900, 4, 16}}, {2099, {2099, 4, 13}},
    };
    for (const auto &[year, monday] : cases)
        EXPECT_EQ(EasterMonday(year).toDate(), monday) << year;
}

TEST(DateUtils, MonthByName) {
    EXPECT_EQ(MonthByName("led", 3), 1);
    EXPECT_EQ(MonthByName("ÚNOR", 4), 2);
    // Three letters fit both červen and červenec, and the earlier month wins; eight letters are
    // needed to reach July.
    EXPECT_EQ(MonthByName("čer", 3), 6);
    EXPECT_EQ(MonthByName("Červenec", 8), 7);
    // Text after the given number of letters is ignored.
    EXPECT_EQ(MonthByName("prosinec 2003", 8), 12);
    // Text shorter than the given length does not match, though "leden" begins with it.
    EXPECT_EQ(MonthByName("le", 5), 0);
    EXPECT_EQ(MonthByName("x", 1), 0);
    EXPECT_EQ(MonthByName("", 3), 0);
}
