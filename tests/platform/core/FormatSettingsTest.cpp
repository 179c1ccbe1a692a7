/*
 * Pins how numbers, dates and times are turned into text and read back: decimal digits with an
 * exponent, a decimal comma or point, whole numbers, short dates, times and the two rules for
 * two-digit years. Most tests run a table of cases through one function and add the case to the
 * failure message. The reading functions answer with a bool and fill an output variable, which the
 * loops declare anew so that no earlier value can pass for a result. Expectations for dates
 * without a full year are worked out from today's date.
 */
#include "platform/core/FormatSettings.h"
#include "platform/core/FloatDecimal.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

TEST(FloatDecimal, DigitsAndExponent) {
    struct Case {
        long double value;
        int precision;
        bool negative;
        // The decimal point stands before the first digit, so the value is 0.digits times ten to
        // this power: 1234000 gives 1234 with 7, and -0.05 gives 5 with -1.
        int exponent;
        // Significant digits without trailing zeros, at most as many as the precision. Zero has
        // none.
        std::string digits;
    } cases[] = {
        {2.675, 18, false, 1, "267499999999999982"}, // the binary value, not 2.675
        {2.675, 15, false, 1, "2675"},
        {-0.05L, 18, true, -1, "5"},
        {1234000, 18, false, 7, "1234"},
        {0, 18, false, 0, ""},
        {999999999999999999.0L, 15, false, 19, "1"}, // rounding carries into a new digit
    };
    for (const Case &c : cases) {
        const FloatDecimal d = FloatDecimal::of(c.value, c.precision);
        EXPECT_EQ(d.negative, c.negative) << double(c.value);
        EXPECT_EQ(d.exponent, c.exponent) << double(c.value);
        // The text is built from count, so whatever the array holds after the last digit takes no
        // part.
        EXPECT_EQ(std::string(d.digits.data(), std::size_t(d.count)), c.digits) << double(c.value);
    }
    // NaN and infinity are told by reserved exponents; code that places a decimal point has to
    // check for them first.
    EXPECT_EQ(FloatDecimal::of(std::numeric_limits<long double>::quiet_NaN()).exponent,
              FloatDecimal::NanExponent);
    EXPECT_EQ(FloatDecimal::of(-std::numeric_limits<long double>::infinity()).exponent,
              FloatDecimal::InfExponent);
}

TEST(FormatSettings, FloatToStrWritesTheShortestCzechText) {
    // The text has at most 15 significant digits, so 0.1 + 0.2 loses its binary tail and a third
    // ends after 15 threes. Plain notation reaches from 0,0001 to below 1E15; outside it the
    // exponent form takes over. A negative zero loses its sign.
    const std::pair<long double, QString> cases[] = {
        {0, "0"},
        {-0.0L, "0"},
        {2.5, "2,5"},
        {-1234.5, "-1234,5"},
        {0.1 + 0.2, "0,3"},
        {2147483648.0L, "2147483648"},
        {1e15L, "1E15"},
        {999999999999999.0L, "999999999999999"},
        {1.5e-7L, "1,5E-7"},
        {0.001, "0,001"},
        {0.0001, "0,0001"},
        {0.00001, "1E-5"},
        {1.0L / 3, "0,333333333333333"},
        {std::numeric_limits<long double>::infinity(), "INF"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(FloatToStr(value), text) << double(value);
}

TEST(FormatSettings, ReadsNumbersInTheCzechFormat) {
    const std::pair<QString, long double> good[] = {
        {"2,5", 2.5}, {" -1234,5 ", -1234.5}, {"+7", 7},       {",5", 0.5},
        {"3,", 3},    {"1,5E3", 1500},        {"2e-2", 0.02L},
    };
    for (const auto &[text, value] : good) {
        long double v = 0;
        EXPECT_TRUE(TryStrToFloat(text, v)) << text.toStdString();
        // The comparison is exact: where long double is wider than double, reading 2e-2 by way of
        // a double would miss the expected 0.02L.
        EXPECT_EQ(v, value) << text.toStdString();
    }
    // At least one digit is needed beside the comma, and an exponent mark needs digits after it. A
    // blank is taken around the number, not inside it.
    for (const char *bad : {"", " ", "2.5", "1 234", "1,5E", "abc", "1,2,3", ",", "-"}) {
        long double v = 0;
        EXPECT_FALSE(TryStrToFloat(QString::fromUtf8(bad), v)) << bad;
    }

    // The smallest int is written as a difference because 2147483648 does not fit an int, which
    // would give the literal a wider type.
    const std::pair<QString, int> ints[] = {
        {"42", 42}, {" -7", -7}, {"+3", 3}, {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1}};
    for (const auto &[text, value] : ints) {
        int v = 0;
        EXPECT_TRUE(TryStrToInt(text, v)) << text.toStdString();
        EXPECT_EQ(v, value);
    }
    // Unlike the float reader, this one takes a blank only before the number: " -7" is read, "12 "
    // is not.
    for (const char *bad : {"", "-", "12 ", "2147483648", "-2147483649", "1,0", "99999999999999999999"}) {
        int v = 0;
        EXPECT_FALSE(TryStrToInt(QString::fromUtf8(bad), v)) << bad;
    }
}

TEST(FormatSettings, DatesOfTheShortFormat) {
    const int year = QDate::currentDate().year();
    // An invalid QDate stands for a text that must be refused. A missing year means the current
    // one, with or without the point after the month.
    const std::pair<QString, QDate> cases[] = {
        {"5.3.2003", {2003, 3, 5}},
        {" 05 . 03 . 2003 ", {2003, 3, 5}},
        {"5.3.", {year, 3, 5}},
        {"5.3", {year, 3, 5}},
        {"29.2.2024", {2024, 2, 29}},
        {"29.2.2023", {}},
        {"5.3.2003x", {}},
        {"5", {}},
        {"5.3.20035", {}},
        {"5/3/2003", {}},
        {"", {}},
        {"0.3.2003", {}},
    };
    for (const auto &[text, date] : cases) {
        TDateTime d;
        EXPECT_EQ(TryStrToDate(text, d), date.isValid()) << text.toStdString();
        if (date.isValid()) {
            EXPECT_EQ(d.toDate(), date) << text.toStdString();
        }
    }

    // A two-digit year falls within the 100 years from 30 years before the current year.
    for (int yy = 0; yy < 100; ++yy) {
        // In 2025 the window would be 1995 to 2094, so 94 gives 2094 and 95 gives 1995.
        const int full = ExpandYearByWindow(yy);
        EXPECT_EQ(full % 100, yy);
        EXPECT_GE(full, year - 30);
        EXPECT_LT(full, year + 70);
    }
    TDateTime d;
    // The first year of the window, padded to two digits: 2005 has to be written as 05, since a
    // single digit would be a different text.
    ASSERT_TRUE(TryStrToDate(QStringLiteral("1.1.%1").arg((year - 30) % 100, 2, 10, QLatin1Char('0')), d));
    EXPECT_EQ(d.toDate().year(), year - 30);
    ASSERT_TRUE(TryStrToDate(u"1.1.0003", d)); // four digits: taken as written
    EXPECT_EQ(d.toDate().year(), 3);
}

TEST(FormatSettings, TheSyntaxOfAPlaceDecidesSeparatorsAndGroups) {
    struct Case {
        const char *text;
        // An empty optional means that the text is refused under that syntax. The program's
        // numbers take a comma, the engine's a point, and typed ones take either, with blanks
        // between groups of digits.
        std::optional<double> program, engine, typed;
    };
    const Case cases[] = {
        {"1,5", 1.5, {}, 1.5},
        {"1.5", {}, 1.5, 1.5},
        {" 2,5E-3 ", 0.0025, {}, 0.0025},
        {"1 234,5", {}, {}, 1234.5},
        {"1\u00A0234\u00A0567", {}, {}, 1234567},
        {" -12 345 ", {}, {}, -12345},
        {"1 ,5", {}, {}, {}}, // a group blank only between digits
        {"- 5", {}, {}, {}},
        {"1,5.2", {}, {}, {}}, // one decimal separator
        {"1e999", {}, {}, {}}, // beyond a double
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const std::pair<NumberSyntax, std::optional<double>> expected[] = {
            {ProgramNumbers, c.program}, {EngineNumbers, c.engine}, {TypedNumbers, c.typed}};
        for (const auto &[syntax, value] : expected) {
            double v = 0;
            const bool ok = TryStrToFloat(text, v, syntax);
            // Success and value are folded into one optional, so a refusal and a wrong number are
            // both caught by a single comparison.
            EXPECT_EQ(ok ? std::optional(v) : std::nullopt, value)
                << c.text << " with separators " << syntax.decimalSeparators.toString().toStdString();
        }
    }
    EXPECT_EQ(FloatToStr(-0.00005L, u'.'), "-5E-5");
    EXPECT_EQ(FloatToStr(1234.5L, u'.'), "1234.5");
}

TEST(FormatSettings, WholeNumbers) {
    const std::pair<const char *, std::optional<qint64>> ints[] = {
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"9223372036854775808", {}},
        {"-9223372036854775809", {}},
        {"1 234", {}},
    };
    for (const auto &[text, value] : ints) {
        qint64 v = 0;
        const bool ok = TryStrToInt64(QString::fromUtf8(text), v);
        EXPECT_EQ(ok ? std::optional(v) : std::nullopt, value) << text;
    }
    qint64 grouped = 0;
    EXPECT_TRUE(TryStrToInt64(u" -1 234 ", grouped, TypedNumbers));
    EXPECT_EQ(grouped, -1234);

    // The limit is 2 to the 53rd, 9007199254740992. From there on a double no longer tells
    // neighbouring whole numbers apart, so the last value accepted is one less.
    const std::pair<double, bool> whole[] = {
        {3, true},
        {-0.0, true},
        {2.5, false},
        {9007199254740991.0, true},
        {9007199254740992.0, false},
        {1e300, false},
        {std::numeric_limits<double>::infinity(), false},
        {std::numeric_limits<double>::quiet_NaN(), false},
    };
    for (const auto &[value, expected] : whole)
        EXPECT_EQ(IsWholeNumber(value), expected) << value;
}

TEST(FormatSettings, TimesAndTheTwoYearRules) {
    // Seconds and their fraction may be left out, the minutes may not. A part has at most two
    // digits, so 9:005 is refused, and .5 is half a second, 500 ms.
    const std::pair<const char *, QTime> times[] = {
        {"9:05", QTime(9, 5)},     {" 09:05:03 ", QTime(9, 5, 3)},
        {"9:5:3", QTime(9, 5, 3)}, {"23:59:59.5", QTime(23, 59, 59, 500)},
        {"25:00", QTime()},        {"9", QTime()},
        {"9:05:", QTime()},        {"9:005", QTime()},
        {"9.05", QTime()},
    };
    for (const auto &[text, expected] : times) {
        QTime t;
        EXPECT_EQ(TryStrToTime(QString::fromUtf8(text), t), expected.isValid()) << text;
        if (expected.isValid()) {
            EXPECT_EQ(t, expected) << text;
        }
    }

    // The window of the platform's conversions reaches 30 years back; the rule of the exchange
    // file reader stays in the current century until it must reach 30 years ahead. Both keep
    // a year written with more digits.
    const int year = QDate::currentDate().year();
    // In 2025 this is 2000, giving 2000 to 2099. In 2080 it would be 2011, so 10 would mean 2110,
    // just 30 years ahead.
    const int start = std::max(year / 100 * 100, year - 69);
    for (int yy = 0; yy < 100; ++yy) {
        const int ahead = ExpandTwoDigitYear(yy);
        EXPECT_EQ(ahead % 100, yy);
        EXPECT_GE(ahead, start);
        EXPECT_LT(ahead, start + 100);
    }
    EXPECT_EQ(ExpandTwoDigitYear(2003), 2003);

    // Filter literals also take the engine's "/".
    QDate d;
    EXPECT_TRUE(ScanDate(u"15/03/2003", FilterDates, d));
    EXPECT_EQ(d, QDate(2003, 3, 15));
    EXPECT_FALSE(ScanDate(u"15/03/2003", ProgramDates, d));
}

TEST(FormatSettings, CzechMonthNames) {
    // Months count from 1; a number past December gives an empty text instead of an error.
    EXPECT_EQ(FormatSettings::LongMonthName(1), "leden");
    EXPECT_EQ(FormatSettings::LongMonthName(7), "červenec");
    EXPECT_EQ(FormatSettings::LongMonthName(13), "");
}
