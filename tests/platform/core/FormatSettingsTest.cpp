#include "platform/core/FormatSettings.h"
#include "platform/core/FloatDecimal.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

TEST(FloatDecimal, DigitsAndExponent) {
    struct Case {
        long double value;
        int precision;
        bool negative;
        int exponent;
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
        EXPECT_EQ(std::string(d.digits.data(), std::size_t(d.count)), c.digits) << double(c.value);
    }
    EXPECT_EQ(FloatDecimal::of(std::numeric_limits<long double>::quiet_NaN()).exponent,
              FloatDecimal::NanExponent);
    EXPECT_EQ(FloatDecimal::of(-std::numeric_limits<long double>::infinity()).exponent,
              FloatDecimal::InfExponent);
}

TEST(FormatSettings, FloatToStrWritesTheShortestCzechText) {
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
        EXPECT_EQ(v, value) << text.toStdString();
    }
    for (const char *bad : {"", " ", "2.5", "1 234", "1,5E", "abc", "1,2,3", ",", "-"}) {
        long double v = 0;
        EXPECT_FALSE(TryStrToFloat(QString::fromUtf8(bad), v)) << bad;
    }

    const std::pair<QString, int> ints[] = {
        {"42", 42}, {" -7", -7}, {"+3", 3}, {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1}};
    for (const auto &[text, value] : ints) {
        int v = 0;
        EXPECT_TRUE(TryStrToInt(text, v)) << text.toStdString();
        EXPECT_EQ(v, value);
    }
    for (const char *bad : {"", "-", "12 ", "2147483648", "-2147483649", "1,0", "99999999999999999999"}) {
        int v = 0;
        EXPECT_FALSE(TryStrToInt(QString::fromUtf8(bad), v)) << bad;
    }
}

TEST(FormatSettings, DatesOfTheShortFormat) {
    const int year = QDate::currentDate().year();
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
        const int full = ExpandYearByWindow(yy);
        EXPECT_EQ(full % 100, yy);
        EXPECT_GE(full, year - 30);
        EXPECT_LT(full, year + 70);
    }
    TDateTime d;
    ASSERT_TRUE(TryStrToDate(QStringLiteral("1.1.%1").arg((year - 30) % 100, 2, 10, QLatin1Char('0')), d));
    EXPECT_EQ(d.toDate().year(), year - 30);
    ASSERT_TRUE(TryStrToDate(u"1.1.0003", d)); // four digits: taken as written
    EXPECT_EQ(d.toDate().year(), 3);
}

TEST(FormatSettings, CzechMonthNames) {
    EXPECT_EQ(FormatSettings::LongMonthName(1), "leden");
    EXPECT_EQ(FormatSettings::LongMonthName(7), "červenec");
    EXPECT_EQ(FormatSettings::LongMonthName(13), "");
}
