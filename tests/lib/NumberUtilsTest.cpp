/*
 * Pins the exact results of the rounding, truncating, plural, checksum, amount-in-words and
 * variant helpers. Most tests walk a table of inputs and expected values, so a new case is usually
 * a new row. The rounding helpers take long double, and their results are narrowed to double
 * before an exact comparison, so a result has to land on the very double that the expected literal
 * denotes. The tests share nothing but the row type for rounding and can run in any order.
 */
#include "lib/NumberUtils.h"
#include "platform/core/Exceptions.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// One row for the rounding tests. The order is a power of ten: -2 keeps two decimals, 3 rounds to
// thousands. A literal for x without the L suffix is a double first, so it brings the binary error
// of a double into the call, which the noise rows need.
struct RoundCase {
    int order;
    long double x;
    double expected;
};

} // namespace

TEST(NumberUtils, RoundExRoundsHalfAwayWhateverTheBinaryNoise) {
    const RoundCase cases[] = {
        {-2, 2.675, 2.68}, // stored as 2.67499999…
        {-2, -2.675, -2.68},
        {0, 0.5, 1},
        {0, -0.5, -1},
        {0, 1.5, 2},
        {0, 2.5, 3},
        {-2, 1.005, 1.01}, // stored as 1.00499999…
        {-2, 0.285, 0.29},
        {-2, 0.1 + 0.2, 0.3},
        {3, 1499.99, 1000},
        {3, 1500, 2000},
        {-2, 1234567.125, 1234567.13},
        {-2, 12345678901.005, 12345678901.01},
        {0, -0.4, 0},
        {-4, 1.23455, 1.2346},
        {-20, 1e-20L, 1e-20},
        {20, 2.5e20L, 3e20},
    };
    for (const RoundCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "order " << c.order << ", x " << double(c.x));
        // Both variants run over the same rows and so must agree for orders from -20 to 20. The
        // tolerance for noise must stay small: 1499.99 at order 3 still gives 1000, while 1500
        // gives 2000.
        EXPECT_EQ(double(RoundEx(c.order, c.x)), c.expected);
        EXPECT_EQ(double(RoundExNoCheck(c.order, c.x)), c.expected);
    }
    // Negative zero compares equal to zero, so the row with -0.4 would pass with either; the sign
    // bit tells them apart.
    EXPECT_FALSE(std::signbit(double(RoundEx(0, -0.4)))); // no "-0" in texts
    // Rounding half to even would give -2 here.
    EXPECT_EQ(double(RoundHalfAway(-2.5)), -3);
}

TEST(NumberUtils, RoundExRefusesAnOrderOutsideItsTable) {
    // 21 and -21 are the first orders past the accepted range of -20 to 20.
    for (int order : {21, -21, 1000}) {
        try {
            RoundEx(order, 1);
            // Without this line a call that returns normally would let the test pass.
            ADD_FAILURE() << "no exception for order " << order;
        } catch (const ERangeError &e) {
            EXPECT_EQ(e.Message(), "RoundEx, chybná hodnota Order");
        }
    }
    EXPECT_THROW(RoundUpEx(21, 1), ERangeError);
    EXPECT_THROW(RoundDownEx(-21, 1), ERangeError);
}

TEST(NumberUtils, TruncExCountsNoiseBelowAUnitAsTheUnit) {
    // Truncation goes toward zero, so -2.5 gives -2. In the last two rows the same fraction .95 is
    // dropped after 13 whole digits but counts as a full unit after 14.
    const std::pair<long double, double> cases[] = {
        {2.9999999999999999L, 3},
        {2.9, 2},
        {-0.9999999999999999L, -1},
        {0.99999999999999999L, 1},
        {0.9999, 0},
        {-2.5, -2},
        {0, 0},
        // The tolerance loosens with the number of whole digits.
        {1234567890123.95L, 1234567890123},
        {12345678901234.95L, 12345678901235},
    };
    for (const auto &[x, expected] : cases)
        EXPECT_EQ(double(TruncEx(x)), expected) << double(x);
}

TEST(NumberUtils, RoundUpAndDown) {
    // Up means away from zero: -2.1 gives -3, and 120 at order 2 gives 200.
    const RoundCase up[] = {
        {-2, 1.001, 1.01}, {-2, 1.01, 1.01}, {0, 2.0000001, 3},    {0, 2, 2}, {2, 120, 200}, {0, -2.1, -3},
        {0, 0, 0},         {0, 0.5, 1},      {-2, 0.1 + 0.2, 0.3}, // noise is no remainder
    };
    for (const RoundCase &c : up)
        EXPECT_EQ(double(RoundUpEx(c.order, c.x)), c.expected) << c.order << " " << double(c.x);
    // Down means toward zero: -2.679 gives -2.67. The row with 0.29 guards against a plain floor,
    // as 0.29 * 100 in doubles is slightly below 29 and would end as 0.28.
    const RoundCase down[] = {
        {-2, 2.679, 2.67}, {-2, -2.679, -2.67}, {-2, 0.29, 0.29}, {2, 199, 100}, {0, -0.99, 0},
    };
    for (const RoundCase &c : down)
        EXPECT_EQ(double(RoundDownEx(c.order, c.x)), c.expected) << c.order << " " << double(c.x);
}

TEST(NumberUtils, NormalizeFloatRemovesBinaryNoise) {
    const std::pair<long double, double> cases[] = {
        {0.1 + 0.2, 0.3},
        {2.8999999999999, 2.9},
        {1.9999999999999, 2},
        {-2.8999999999999, -2.9},
        {12.5, 12.5},
        {1234.5678, 1234.5678},
        {0, 0},
        {1e20L, 1e20},
        {0.07 * 100, 7},
        {1.15 * 3, 3.45},
        {999.9999999999999, 1000},
    };
    for (const auto &[x, expected] : cases)
        EXPECT_EQ(double(NormalizeFloat(x)), expected) << double(x);
    // NaN is unequal to itself, so it needs isnan; infinity can be compared directly.
    EXPECT_TRUE(std::isnan(NormalizeFloat(std::numeric_limits<long double>::quiet_NaN())));
    EXPECT_EQ(NormalizeFloat(-std::numeric_limits<long double>::infinity()),
              -std::numeric_limits<long double>::infinity());
}

TEST(NumberUtils, CzechPluralForm) {
    // The last digit picks the form, except that the rows ending in 11, 12 and 14 take the third:
    // 122 gives koruny, 112 korun. Zero takes the third form too, and -1 gives an empty text.
    const std::pair<int, QString> cases[] = {
        {1, "koruna"},  {2, "koruny"},   {5, "korun"},   {11, "korun"},    {21, "koruna"}, {22, "koruny"},
        {25, "korun"},  {101, "koruna"}, {0, "korun"},   {20, "korun"},    {111, "korun"}, {112, "korun"},
        {114, "korun"}, {122, "koruny"}, {211, "korun"}, {1001, "koruna"}, {-1, ""},
    };
    for (const auto &[n, form] : cases)
        EXPECT_EQ(CzechPluralForm(n, "koruna", "koruny", "korun"), form) << n;
}

TEST(NumberUtils, CheckMod11) {
    // The rows fit weights that double from the right: 19 gives 1*2 + 9*1 = 11 and passes, 18
    // gives 10 and fails. A letter fails the check, an empty text passes.
    EXPECT_TRUE(CheckMod11("19"));
    EXPECT_FALSE(CheckMod11("18"));
    EXPECT_FALSE(CheckMod11("1a"));
    EXPECT_TRUE(CheckMod11(""));
    EXPECT_TRUE(CheckMod11("2000145399"));
    EXPECT_FALSE(CheckMod11("2000145398"));
    // Weights beyond 64 bits: the check must not overflow.
    EXPECT_TRUE(CheckMod11("19" + QString(70, '0')));
    // Seventy zeros multiply the sum by a power of two, which has no factor 11, so the verdict on
    // the first two digits must stay the same.
    EXPECT_FALSE(CheckMod11("18" + QString(70, '0')));
}

TEST(NumberUtils, AmountInWords) {
    // The fraction is cut, not rounded: 999.99 reads as 999, and -0.5 becomes zero without a
    // minus. Words join within a group of three digits, and a space parts the groups. The range
    // for words is symmetric, so -2147483648 already comes out in digits although it fits 32 bits.
    const std::pair<long double, QString> cases[] = {
        {1, "jedna"},
        {2, "dvě"},
        {21, "dvacetjedna"},
        {1234, "jedentisíc dvěstětřicetčtyři"},
        {2001000, "dvamilióny jedentisíc"},
        {5000000, "pětmiliónů"},
        {1000000000, "jednamiliarda"},
        {2000000000, "dvěmiliardy"},
        {-15.8, "minus patnáct"},
        {-1, "minus jedna"},
        {0.4, "nula"},
        {-0.5, "nula"},
        {2.5, "dvě"},
        {999.99, "devětsetdevadesátdevět"},
        {1100, "jedentisíc sto"},
        {11000, "jedenácttisíc"},
        {22000, "dvacetdvatisíce"},
        {1000100, "jedenmilión sto"},
        {2147483647, "dvěmiliardy stočtyřicetsedmmiliónů čtyřistaosmdesáttřitisíce šestsetčtyřicetsedm"},
        {-2147483647,
         "minus dvěmiliardy stočtyřicetsedmmiliónů čtyřistaosmdesáttřitisíce šestsetčtyřicetsedm"},
        // Counts ending in 11 .. 14 take the "many" form, those in 2 .. 4 otherwise the "few" form.
        {32000, "třicetdvatisíce"},
        {112000, "stodvanácttisíc"},
        {31000000, "třicetjedenmilión"},
        {111000000, "stojedenáctmiliónů"},
        {234000000, "dvěstětřicetčtyřimilióny"},
        // Beyond the 32-bit range: digits.
        {2147483648.0L, "2147483648"},
        {-2147483648.0L, "-2147483648"},
        {3000000000.5L, "3000000000,5"},
        {1e20L, "1E20"},
    };
    for (const auto &[x, words] : cases)
        EXPECT_EQ(AmountInWords(x), words) << double(x);
}

TEST(NumberUtils, Helpers) {
    EXPECT_EQ(FormatMilliseconds(0), "00:00:00");
    // 3723999 ms is 1 h 2 min 3.999 s, and the rest below a second is dropped. Hours run on past
    // 24 instead of wrapping.
    EXPECT_EQ(FormatMilliseconds(3723999), "01:02:03");
    EXPECT_EQ(FormatMilliseconds(90000000), "25:00:00");
    EXPECT_EQ(FormatMilliseconds(4294967295u), "1193:02:47");
    EXPECT_EQ(SignOfFloat(0), 1);
    EXPECT_EQ(SignOfFloat(-0.1), -1);
    EXPECT_EQ(IntPart(-2.7), -2);
    // By Windows-1250 bytes "Š" (0x8A) is below "á" (0xE1), unlike in Unicode.
    EXPECT_EQ(MaxStr("Šimon", "álo"), "álo");
    EXPECT_EQ(MaxStr("a", "b"), "b");
    EXPECT_FALSE(BoolImplies(true, false));
    EXPECT_TRUE(BoolImplies(false, false));
}

TEST(NumberUtils, VariantConversions) {
    EXPECT_TRUE(VarIsNullOrEmpty(QVariant()));
    EXPECT_FALSE(VarIsNullOrEmpty(QVariant(0)));
    EXPECT_EQ(VarAsFloat(QVariant()), 0);
    EXPECT_EQ(VarAsFloat(QString("1,5")), 1.5);
    EXPECT_EQ(VarAsFloat(3), 3);
    EXPECT_THROW(VarAsFloat(QString("abc")), EConvertError);
    EXPECT_EQ(VarAsInteger(QVariant()), 0);
    EXPECT_EQ(VarAsInteger(QString("12")), 12);
    // Half rounds away from zero here; rounding half to even would give 2.
    EXPECT_EQ(VarAsInteger(2.5), 3);
    EXPECT_THROW(VarAsInteger(QString("x")), EConvertError);
    EXPECT_FALSE(VarAsBoolean(QVariant()));
    EXPECT_TRUE(VarAsBoolean(QString("ano")));
    EXPECT_TRUE(VarAsBoolean(QString("True")));
    EXPECT_FALSE(VarAsBoolean(0));
    // An unknown word is an error, whereas a null variant quietly counts as false.
    EXPECT_THROW(VarAsBoolean(QString("nevím")), EConvertError);
}
