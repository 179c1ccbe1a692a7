// The shared rules of the import routines of older installations' tables: the protocol line of
// a routine run, the symbol prefixes and the cutting of a symbol out of an old text.

#include "importexport/PrevodStarychDat.h"

#include "tests/support/FileTestFolder.h"

#include <gtest/gtest.h>

TEST(OldDataRules, TheSummaryListsWhatHappenedEachOnItsOwnLine) {
    struct Pripad {
        int preneseno, chyb, nepreneseno;
        const char *text;
    };
    for (const Pripad &p : {
             Pripad{5, 0, 0, "přeneseno záznamů: 5\r\n"},
             Pripad{0, 2, 1, "přeneseno záznamů: 0\r\nchyb: 2\r\nnepřeneseno: 1\r\n"},
             Pripad{-1, 3, 0, "chyb: 3\r\n"},
             Pripad{-1, 0, 4, "nepřeneseno: 4\r\n"},
             Pripad{-1, 0, 0, "\r\n"},
         })
        EXPECT_EQ(SouhrnImportu(p.preneseno, p.chyb, p.nepreneseno), QString::fromUtf8(p.text))
            << p.preneseno << ' ' << p.chyb << ' ' << p.nepreneseno;
}

TEST(OldDataRules, ASymbolIsCutOutOfTheTextAfterItsPrefix) {
    struct Pripad {
        const char *prefix, *text, *symbol, *zbytek;
    };
    for (const Pripad &p : {
             Pripad{"v", "v12345,k0308", "12345", "k0308"}, Pripad{"k", "k0308", "0308", ""},
             Pripad{"v", "123", "", "123"}, Pripad{"/", "a/12,b", "", "a/12,b"}, Pripad{"", "v1", "", "v1"},
             Pripad{"v", "V123", "", "V123"},       // letter case matters
             Pripad{"k", "x k77", "77", "x"},       // the separator before the prefix goes
             Pripad{"v", "ab;v9,,c", "9", "ab,,c"}, // commas after the symbol stay inside
             Pripad{"ks", "ks1,ks2", "1", "ks2"},   // a longer prefix, its first occurrence
         }) {
        QString text = QString::fromUtf8(p.text);
        EXPECT_EQ(VyjmiSymbol(QString::fromUtf8(p.prefix), text), QString::fromUtf8(p.symbol)) << p.text;
        EXPECT_EQ(text, QString::fromUtf8(p.zbytek)) << p.text;
    }
}

class PrefixesTest : public FileTestFolder {};

TEST_F(PrefixesTest, PrefixesComeFromTheIniFileWithDefaultsForWhatIsMissing) {
    struct Pripad {
        const char *obsah; // null: no file
        const char *vs, *ks;
    };
    for (const Pripad &p : {
             Pripad{nullptr, "v", "k"},
             Pripad{"[PREFIXES]\r\nPrefVS=VS:\r\nPrefKS=KS:\r\n", "VS:", "KS:"},
             Pripad{"[PREFIXES]\r\nPrefVS=\r\nPrefKS=c\r\n", "v", "c"},
             Pripad{"[JINE]\r\nPrefVS=x\r\n", "v", "k"},
         }) {
        const QString slozka = Path(QStringLiteral("utils%1").arg(p.obsah ? qHash(QByteArray(p.obsah)) : 0));
        QDir().mkpath(slozka);
        if (p.obsah)
            MakeFile(QFileInfo(slozka).fileName() + "/PREFIXES.INI", p.obsah);
        const TPrefixy prefixy = NactiPrefixy(slozka);
        EXPECT_EQ(prefixy.VS, QString::fromUtf8(p.vs)) << (p.obsah ? p.obsah : "no file");
        EXPECT_EQ(prefixy.KS, QString::fromUtf8(p.ks)) << (p.obsah ? p.obsah : "no file");
    }
}
