// The pure helpers of the calculated fields and the order of document numbers.

#include "registers/CalcFieldHelpers.h"
#include "registers/DocumentNumbers.h"

#include <gtest/gtest.h>

// Calls the helpers directly with literal arguments, with no fixture or database, so no case
// depends on another. The text helpers leave out empty parts, and the code lookups match the whole
// code with its letter case: "OP" is known, "O" and "op" give an empty string. The two
// table-driven tests run their rows through one loop and print the inputs on a failure.
TEST(CalcFieldHelpers, NamesDesignationsAndSupplyKinds) {
    EXPECT_EQ(SlozJmeno("", "Jan", "Novák", ""), QStringLiteral("Jan Novák"));
    EXPECT_EQ(SlozJmeno("Ing.", "", "Novák", "CSc."), QStringLiteral("Ing. Novák CSc."));
    EXPECT_EQ(SlozJmeno("", "", "", ""), QString());
    EXPECT_EQ(SlozOznaceni("FAV", "0001"), QStringLiteral("FAV0001"));
    EXPECT_EQ(SlozNazev("", "Novák", "Brno"), QStringLiteral("Novák/ Brno"));
    EXPECT_EQ(SlozNazev("Alfa s.r.o.", "Novák", ""), QStringLiteral("Alfa s.r.o."));
    EXPECT_EQ(NazevPlneni("P"), QStringLiteral("přijaté plnění"));
    EXPECT_EQ(NazevPlneni("V"), QStringLiteral("vrácená daň"));
    EXPECT_EQ(NazevPlneni("p"), QString());
    EXPECT_EQ(NazevTypuSloupce("OP"), QStringLiteral("Ostatní příjmy"));
    EXPECT_EQ(NazevTypuSloupce("X"), QStringLiteral("Průběžné položky"));
    EXPECT_EQ(NazevTypuSloupce("O"), QString());
    EXPECT_EQ(NazevTypuSloupce("op"), QString());
    EXPECT_TRUE(NotBool(false));
    EXPECT_TRUE(NotBool(0));
    EXPECT_FALSE(NotBool(3));
}

// Type R compares credit turnover plus opening credit with the debit pair: 100 + 50 against 100
// gives -1, while 100 against 100 stays 1. Types A and P keep their sign whatever the amounts.
TEST(CalcFieldHelpers, SignOfAnAccountByTypeAndPrevailingSide) {
    struct Case {
        const char *typ;
        double obratD, psD, obratMD, psMD;
        int sign;
    } cases[] = {
        {"R", 100, 0, 100, 0, 1},   // equal sides: debit prevails, an asset
        {"R", 100, 50, 100, 0, -1}, // credit prevails: a liability
        {"V", 0, 0, 500, 0, -1},    // revenue whatever the amounts
        {"P", 0, 0, 0, 0, -1},      {"A", 900, 0, 0, 0, 1}, {"N", 0, 0, 0, 0, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StranaAKlicUctu(c.typ, c.obratD, c.psD, c.obratMD, c.psMD), c.sign)
            << c.typ << c.obratD << c.psD;
}

TEST(DocumentNumbers, DigitStringsCompareByValueOthersOrdinally) {
    struct Case {
        const char *a, *b;
        int sign;
    } cases[] = {
        {"99", "200", -1},                                          // the value decides, not the first digit
        {"0099", "0100", -1}, {"0099", "99", 0},                    // leading zeros are ignored
        {"1000", "0999", 1},  {"9", "10", -1},   {"A10", "A9", -1}, // not digits: ordinal
        {"a1", "A1", 1},                                            // letter case counts
        {"", "1", -1},
    };
    for (const Case &c : cases) {
        const int r = PorovnejCislaDokladu(c.a, c.b);
        // Only the sign of the result counts: r = 5 gives 1 - 0 = 1, r = -3 gives 0 - 1 = -1.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
    EXPECT_TRUE(JenCislice(""));
    EXPECT_FALSE(JenCislice("12a"));
}
