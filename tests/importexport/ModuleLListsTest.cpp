// The module-L table lists of older Windows versions over a real module L: the registers copied
// from the old unit's "LDATA/S", then the settings record and the own bank accounts fixed, the
// notes of the protocol, and the open unit's main account.

#include "importexport/SeznamyTabulek.h"

#include "system/CreateTables.h"
#include "tests/registers/DmLFixture.h"
#include "tests/support/ScriptedResponder.h"

namespace {

// The fixture builds an old unit on disk and offers views of what the conversion changed: the own
// accounts in module L and the main account held by the fake unit data.
class ModuleLListsTest : public DmLTest {
protected:
    // The old unit: the registers' tables with a settings record and the given own accounts.
    QString StaraFirma(bool prepocetPomerem,
                       std::initializer_list<std::initializer_list<const char *>> ucty) {
        const QString stara = Root(QStringLiteral("stara"));
        QDir().mkpath(stara + "/LDATA/S");
        CreateLSTables(stara + "/LDATA/S");
        CreateMissingInstalledTables(TableLevel::LS, stara + "/LDATA/S");
        TTable firma;
        firma.SetDatabaseName(stara + "/LDATA/S");
        firma.SetTableName("LFIRMA.DB");
        firma.Open();
        // The single settings record holds what the conversion is to react to. The 999 is a
        // marker: a test can tell whether the account for received advances was replaced or just
        // copied.
        firma.Append();
        firma.FieldByName("Mena")->SetAsString("CZK");
        firma.FieldByName("PouzitCiziMeny")->SetAsBoolean(true);
        firma.FieldByName("PrepMenyPomerem")->SetAsBoolean(prepocetPomerem);
        firma.FieldByName("UcetZalohyPrijate")->SetAsString("999");
        firma.Post();
        TTable tabulka;
        tabulka.SetDatabaseName(stara + "/LDATA/S");
        tabulka.SetTableName("LFIRMAUC.DB");
        tabulka.Open();
        for (const auto &ucet : ucty) {
            tabulka.Append();
            auto hodnota = ucet.begin();
            // The values are matched to the columns by order and the iterator isn't checked
            // against its end, so each account has to be given with all five texts.
            for (const char *pole : {"BaUcet", "KodBanky", "SpecSym", "NazevUctu", "Misto"})
                tabulka.FieldByName(pole)->SetAsString(QString::fromUtf8(*hodnota++));
            // Set to true here so that the False expected after the conversion can't come from a
            // default value.
            tabulka.FieldByName("PresunoutVypisPoZprac")->SetAsBoolean(true);
            tabulka.Post();
        }
        return stara;
    }

    QStringList Ucty() {
        QStringList radky;
        // The rows are read through module L's own table, so they follow its current order, by the
        // name of the account.
        TFTable *t = l->taFirmaUct;
        for (t->First(); !t->Eof(); t->Next())
            radky << QStringLiteral("%1|%2|%3|%4")
                         .arg(t->FieldByName("KodBanky")->AsString(), t->FieldByName("FormatHB")->AsString(),
                              t->FieldByName("PouzivaHB")->AsString(),
                              t->FieldByName("PresunoutVypisPoZprac")->AsString());
        return radky;
    }

    // The cast is to a reference, so if another provider were registered it would throw at once
    // instead of giving a null pointer.
    TFakeUnitData &Jednotka() { return dynamic_cast<TFakeUnitData &>(SystemApp().Providers().UnitData()); }
};

} // namespace

TEST_F(ModuleLListsTest, Version25CopiesTheRegistersAndFixesTheSettingsAndAccounts) {
    TPrevodSeznamu prevod;
    QStringList poznamky;
    QStringList kroky;
    int krok = 0;
    // The names decide the order later: Běžn, Citi, Spoř, Úvěr. The account that is last by name
    // is therefore not the one entered last.
    prevod.StaraFirma = StaraFirma(true, {{"19-123/0100", "0100", "55", "Běžn", "Praha"},
                                          {"222/0800", "0800", "", "Spoř", "Brno"},
                                          {"333/0100", "0100", "77", "Úvěr", "Kolín"},
                                          {"444/2600", "2600", "", "Citi", "Plzeň"}});
    prevod.Poznamky = &poznamky;
    // The counter stays with the caller and is advanced through the pointer, so it can run on over
    // several parts of a conversion. Here it starts from 0 and must end at the announced total of
    // 19, one for each reported step.
    prevod.Krok = &krok;
    prevod.Celkem = 19;
    prevod.Kroky = [&kroky](int, int, const QString &popis, bool) { kroky << popis; };
    // Emptied beforehand, so the values checked at the end can come just from this conversion.
    Jednotka().hlavniUcet = {};
    PrevedSeznamyV25(prevod, l->findChildren<TFTable *>());

    EXPECT_EQ(krok, 19);
    const QString nastaveni = "Nastavení " + NazevUJ(2);
    EXPECT_EQ(kroky,
              QStringList({"Skupiny DPH", "Skupiny záznamní povinnosti DPH 1",
                           "Skupiny záznamní povinnosti DPH 2", nastaveni, nastaveni + " - bankovní účty",
                           "Adresář", "Adresář - bankovní účty", "Adresář - osoby", "Výkony", "Zakázky",
                           "Střediska", "Druhy účtování", "Dokladové řady", "Měny", "Texty",
                           "Sloupce peněžního deníku", "Účtové třídy", "Účtový rozvrh", "Algoritmy výkazů"}));
    // This note is added for each account at bank 0100, and there are two of them, so it is
    // expected twice; the general note on homebanking comes once for the whole table.
    const QString mbest =
        QStringLiteral("Pokud používáte pro účet u Komerční banky homebanking v systému MBEST,\r\n"
                       "nastavte v parametrech pro homebanking formát MBEST.");
    EXPECT_EQ(
        poznamky,
        QStringList(
            {QStringLiteral("V Nastavení firmy je nastaven přepočet denominací Eura pomocí přepočítacích "
                            "poměrů.\r\nOd 1.1.2002 je možný pouze přepočet pomocí přepočítacích "
                            "koeficientů.\r\nUpravte nastavení parametru."),
             QStringLiteral("Pokud používáte homebanking, zkontroluje nastavení parametrů pro homebanking."),
             mbest, mbest}));
    l->taFirma->First();
    // The old record leaves these two switches unset, so their being on is the work of the
    // conversion.
    EXPECT_TRUE(l->taFirma->FieldByName("PridavatTextyDoSez")->AsBoolean());
    EXPECT_TRUE(l->taFirma->FieldByName("DoplnovatText")->AsBoolean());
    // The 999 of the old unit gives way to 324, and the account for advances paid, which the old
    // record did not fill in, becomes 314.
    EXPECT_EQ(l->taFirma->FieldByName("UcetZalohyPrijate")->AsString(), "324");
    EXPECT_EQ(l->taFirma->FieldByName("UcetZalohyPoskytnute")->AsString(), "314");
    // The accounts in the table's order (by name); the unit takes the last one.
    EXPECT_EQ(Ucty(), QStringList({"0100|ABO|True|False", "2600|CITIBANK|True|False", "0800|ABOOL|True|False",
                                   "0100|ABO|True|False"}));
    // Úvěr is the last by name, so its account 333/0100 becomes the main one, although 444/2600
    // was entered after it.
    EXPECT_EQ(Jednotka().hlavniUcet.BaUcet, "333/0100");
    EXPECT_EQ(Jednotka().hlavniUcet.KodBanky, "0100");
    EXPECT_EQ(Jednotka().hlavniUcet.SpecSym, "77");
    EXPECT_EQ(Jednotka().hlavniUcet.Misto, "Kolín");
    EXPECT_EQ(Jednotka().hlavniUcet.NazevUctu, "Úvěr");
}

TEST_F(ModuleLListsTest, Version21WithoutAccountsAddsNoNoteAndEmptiesTheMainAccount) {
    TPrevodSeznamu prevod;
    QStringList poznamky;
    // The ratio conversion is switched on here too, so the absence of its note below is due to the
    // version and not to the settings. Without accounts there is no reason for the homebanking
    // notes either.
    prevod.StaraFirma = StaraFirma(true, {});
    prevod.Poznamky = &poznamky;
    QStringList kroky;
    prevod.Kroky = [&kroky](int, int, const QString &popis, bool) { kroky << popis; };
    Jednotka().hlavniUcet.BaUcet = "původní";
    // Neither a counter nor a total was set, and the steps are reported all the same. This version
    // has 12 of them, without the VAT groups, the texts, the account classes, the chart and the
    // statement algorithms.
    PrevedSeznamyV21(prevod, l->findChildren<TFTable *>());
    const QString nastaveni = "Nastavení " + NazevUJ(2);
    EXPECT_EQ(kroky,
              QStringList({nastaveni, nastaveni + " - bankovní účty", "Adresář", "Adresář - bankovní účty",
                           "Adresář - osoby", "Výkony", "Zakázky", "Střediska", "Druhy účtování",
                           "Dokladové řady", "Měny", "Sloupce peněžního deníku"}));
    EXPECT_EQ(poznamky, QStringList()); // the euro note is one of version 2.5
    l->taFirma->First();
    EXPECT_TRUE(l->taFirma->FieldByName("DoplnovatText")->AsBoolean());
    // The marker 999 survives: the advance accounts are replaced in the conversion from version
    // 2.5 but not in this one.
    EXPECT_EQ(l->taFirma->FieldByName("UcetZalohyPrijate")->AsString(), "999");
    EXPECT_EQ(Ucty(), QStringList());
    // With no account to take over, the previous value is emptied and not kept, so the unit
    // doesn't show an account that its table lacks.
    EXPECT_EQ(Jednotka().hlavniUcet.BaUcet, "");
}
