// The module-C table lists of older Windows versions: the tables copied in order from the old
// unit's "CDATA/S", each announced to the step callback; the old "Datum" and "DatumSpl" taken as
// the document dates; a bank item without a date given that of its statement; a missing old
// table reported with the list going on to the next one.

#include "importexport/SeznamyTabulek.h"

#include "lib/FTable.h"
#include "tests/importexport/OldTables.h"
#include "tests/support/DbTestSupport.h"
#include "tests/support/ScriptedResponder.h"

#include <QtCore/QDate>

#include <memory>

namespace {

using px::FieldType;

// Gives the conversion seven current tables as targets, while each test writes the old tables it
// needs under Stara(). A table left unwritten there plays the missing source.
class TableListsTest : public dbtest::DbTest {
protected:
    void SetUp() override {
        QDir().mkpath(Stara());
        // Four document tables share this structure. It has two dates where the old documents have
        // a single Datum, so a copy by equal field names would leave both empty.
        const std::initializer_list<dbtest::Col> doklad = {{"DoklRada", ftString, 5},
                                                           {"DoklCislo", ftString, 4},
                                                           {"KdyUcPripad", ftDate},
                                                           {"KdyVystaveno", ftDate},
                                                           {"Text", ftString, 30}};
        for (const char *nazev : {"CPOKL.DB", "CBANKA.DB", "CPZ.DB", "CDENIK.DB"})
            create(nazev, doklad, "DoklRada;DoklCislo");
        // The first two key fields name the statement in CBANKA that the item belongs to; the
        // undated items find their date through them.
        create("CBANKAP.DB",
               {{"DoklRada", ftString, 5},
                {"DoklCislo", ftString, 4},
                {"Klic", ftInteger},
                {"KdyUcPripad", ftDate}},
               "DoklRada;DoklCislo;Klic");
        create("CPREPR.DB", {{"Cislo", ftInteger}, {"Text", ftString, 30}}, "Cislo");
        create("CPREPRP.DB", {{"Cislo", ftInteger}, {"Polozka", ftInteger}}, "Cislo;Polozka");
        for (const char *nazev :
             {"CPREPR.DB", "CPREPRP.DB", "CPOKL.DB", "CBANKA.DB", "CBANKAP.DB", "CPZ.DB", "CDENIK.DB"}) {
            // The list passed to the conversion holds bare pointers, so the object goes to vlastni
            // as well. Moving the unique_ptr doesn't move the table, and the pointer taken before
            // stays valid.
            auto tabulka = std::make_unique<TFTable>();
            tabulka->SetDatabaseName(folder());
            tabulka->SetTableName(nazev);
            cile << tabulka.get();
            vlastni.push_back(std::move(tabulka));
        }
    }

    QString Stara() const { return folder() + "/stara/CDATA/S"; }

    // An old document table: the date is "Datum".
    void StaryDoklad(const char *nazev, std::initializer_list<QVariantList> radky) {
        // No key is set, and the text fields match the target by name; only the date needs a
        // mapping of its own.
        px::TableDef def;
        def.fields = {{"DoklRada", FieldType::Alpha, 5},
                      {"DoklCislo", FieldType::Alpha, 4},
                      {"Datum", FieldType::Date},
                      {"Text", FieldType::Alpha, 30}};
        StaraTabulka852(Stara() + u'/' + QLatin1String(nazev), def, radky);
    }

    // Reads the chosen fields through a separate handle, in key order. A null date gives an empty
    // text, as in "0009|1|" for an item without a date.
    QStringList Radky(const char *nazev, std::initializer_list<const char *> pole) {
        TTable *t = table(nazev);
        t->Open();
        QStringList radky;
        for (t->First(); !t->Eof(); t->Next()) {
            QStringList hodnoty;
            for (const char *p : pole)
                hodnoty << t->FieldByName(p)->AsVariant().toString();
            radky << hodnoty.join(u'|');
        }
        t->Close();
        return radky;
    }

    // Doesn't own the tables; vlastni keeps them alive until the fixture is destroyed.
    QList<TFTable *> cile;
    std::vector<std::unique_ptr<TFTable>> vlastni;
};

} // namespace

TEST_F(TableListsTest, Version21CopiesTheDocumentsInOrderAndDatesTheBankItems) {
    // Written directly and not by StaryDoklad, because payment orders have neither a document
    // number nor Datum.
    px::TableDef prikazy;
    prikazy.fields = {{"Cislo", FieldType::Long}, {"Text", FieldType::Alpha, 30}};
    StaraTabulka852(Stara() + "/CPREPR.DB", prikazy, {{1, "Příkaz Šťastnému"}});
    StaryDoklad("CPOKL.DB", {{"PD", "0001", QDate(2000, 3, 1), "Vklad do pokladny"}});
    StaryDoklad("CBANKA.DB", {{"BV", "0001", QDate(2000, 4, 30), "Výpis dubna"},
                              {"BV", "0002", QDate(2000, 5, 31), "Výpis května"}});
    px::TableDef polozky;
    polozky.fields = {{"DoklRada", FieldType::Alpha, 5},
                      {"DoklCislo", FieldType::Alpha, 4},
                      {"Klic", FieldType::Long},
                      {"DatumSpl", FieldType::Date}};
    // Four cases for the item date: its own date, none with statement 0001, none with statement
    // 0002, and none with a number 0009 that no statement has.
    StaraTabulka852(Stara() + "/CBANKAP.DB", polozky,
                    {{"BV", "0001", 1, QDate(2000, 4, 12)},
                     {"BV", "0001", 2, QVariant()},
                     {"BV", "0002", 1, QVariant()},
                     {"BV", "0009", 1, QVariant()}});
    // CPREPRP, CPZ and CDENIK are missing in the old unit: each is reported and the list goes on.
    ScriptedResponder boxy{IDOK, IDOK, IDOK};
    // Starts at 3 as if earlier parts of a longer conversion had run, so the first table here has
    // to be announced as step 4.
    int krok = 3;
    QStringList kroky;
    int zaznamy = 0;
    TPrevodSeznamu prevod;
    prevod.StaraFirma = folder() + "/stara";
    // The conversion counts in the caller's variable, which therefore has to outlive the call;
    // this is how several lists can share one numbering.
    prevod.Krok = &krok;
    prevod.Celkem = 27;
    // Only the fact of being called is recorded, since the exact progress calls depend on the rows
    // of each table.
    prevod.Zaznamy = [&zaznamy](int, int) { ++zaznamy; };
    // The suffix would appear in the expected list if a step were announced as having no record
    // progress.
    prevod.Kroky = [&kroky](int k, int celkem, const QString &popis, bool sZaznamy) {
        kroky << QStringLiteral("%1/%2 %3%4").arg(k).arg(celkem).arg(popis, sZaznamy ? "" : " (bez záznamů)");
    };
    PrevedUcetniDataV21(prevod, cile);

    // The total of 27 passes through unchanged. Steps 5, 9 and 10 belong to the missing tables: a
    // step is announced and counted even when its source can't be read.
    EXPECT_EQ(kroky, QStringList({"4/27 Příkazy k úhradě", "5/27 Položky příkazů k úhradě", "6/27 Pokladna",
                                  "7/27 Bankovní výpisy", "8/27 Položky bankovních výpisů",
                                  "9/27 Pohledávky a závazky", "10/27 Deník"}));
    // Seven tables from a start of 3 end at 10, ready for the next list.
    EXPECT_EQ(krok, 10);
    EXPECT_GT(zaznamy, 0);
    ASSERT_EQ(boxy.texts().size(), 3);
    for (const char *chybi : {"CPREPRP.DB", "CPZ.DB", "CDENIK.DB"})
        EXPECT_TRUE(boxy.texts().join(u' ').contains(QLatin1String(chybi))) << chybi;

    EXPECT_EQ(Radky("CPREPR.DB", {"Cislo", "Text"}), QStringList({"1|Příkaz Šťastnému"}));
    // The single old date, 1 March 2000, lands in both date fields.
    EXPECT_EQ(Radky("CPOKL.DB", {"DoklRada", "DoklCislo", "KdyUcPripad", "KdyVystaveno", "Text"}),
              QStringList({"PD|0001|2000-03-01|2000-03-01|Vklad do pokladny"}));
    EXPECT_EQ(Radky("CBANKA.DB", {"DoklCislo", "KdyUcPripad", "KdyVystaveno"}),
              QStringList({"0001|2000-04-30|2000-04-30", "0002|2000-05-31|2000-05-31"}));
    // A dated item keeps its date, the others take their statement's; one without a statement
    // stays without.
    EXPECT_EQ(Radky("CBANKAP.DB", {"DoklCislo", "Klic", "KdyUcPripad"}),
              QStringList({"0001|1|2000-04-12", "0001|2|2000-04-30", "0002|1|2000-05-31", "0009|1|"}));
    // Holds for the targets whose source was missing too: a failed step must not leave its table
    // open or its questions switched off.
    for (TFTable *cil : cile) {
        EXPECT_FALSE(cil->Active()) << cil->TableName().toStdString();
        EXPECT_TRUE(cil->ConfirmUsrPost()) << cil->TableName().toStdString();
    }
}

TEST_F(TableListsTest, Version25CopiesThePaymentOrdersOnly) {
    px::TableDef prikazy;
    prikazy.fields = {{"Cislo", FieldType::Long}, {"Text", FieldType::Alpha, 30}};
    StaraTabulka852(Stara() + "/CPREPR.DB", prikazy, {{7, "Nájem"}});
    px::TableDef polozky;
    polozky.fields = {{"Cislo", FieldType::Long}, {"Polozka", FieldType::Long}};
    StaraTabulka852(Stara() + "/CPREPRP.DB", polozky, {{7, 1}, {7, 2}});
    // This old table exists and has a row, so an empty target at the end shows that the list
    // leaves it out, not that there was nothing to copy.
    StaryDoklad("CPOKL.DB", {{"PD", "0001", QDate(2000, 3, 1), "nepřevádí se"}});
    int krok = 0;
    TPrevodSeznamu prevod;
    prevod.StaraFirma = folder() + "/stara";
    // Celkem and both callbacks stay unset, so the list has to run without anybody listening.
    prevod.Krok = &krok;
    PrevedUcetniDataV25(prevod, cile);
    // One step for the orders and one for their items, counted from 0.
    EXPECT_EQ(krok, 2);
    EXPECT_EQ(Radky("CPREPR.DB", {"Cislo", "Text"}), QStringList({"7|Nájem"}));
    EXPECT_EQ(Radky("CPREPRP.DB", {"Cislo", "Polozka"}), QStringList({"7|1", "7|2"}));
    EXPECT_EQ(Radky("CPOKL.DB", {"Text"}), QStringList());
}

// The office list copies from "KDATA/S"; a table the module lacks is announced and passed over.
TEST_F(TableListsTest, TheOfficeListOfVersion21CopiesFromItsOwnFolder) {
    // Office tables aren't part of SetUp, so they are created here and go into a list of their
    // own, separate from cile.
    create("KAUTA.DB", {{"Auto", ftInteger}, {"SPZ", ftString, 10}}, "Auto");
    create("KJIZDY.DB", {{"Auto", ftInteger}, {"Jizda", ftInteger}, {"Ucel", ftString, 30}}, "Auto;Jizda");
    QList<TFTable *> kancelar;
    // KJIZDY is second in this list but belongs to the third step, so targets can't be matched to
    // steps by position.
    for (const char *nazev : {"KAUTA.DB", "KJIZDY.DB"}) {
        vlastni.push_back(std::make_unique<TFTable>());
        vlastni.back()->SetDatabaseName(folder());
        vlastni.back()->SetTableName(nazev);
        kancelar << vlastni.back().get();
    }
    const QString stara = folder() + "/stara/KDATA/S";
    QDir().mkpath(stara);
    px::TableDef auta;
    auta.fields = {{"Auto", FieldType::Long}, {"SPZ", FieldType::Alpha, 10}};
    StaraTabulka852(stara + "/KAUTA.DB", auta, {{1, "1A2 3456"}});
    px::TableDef jizdy;
    jizdy.fields = {{"Auto", FieldType::Long}, {"Jizda", FieldType::Long}, {"Ucel", FieldType::Alpha, 30}};
    StaraTabulka852(stara + "/KJIZDY.DB", jizdy, {{1, 1, "Cesta do Čáslavi"}, {1, 2, "Zpět"}});
    QStringList kroky;
    TPrevodSeznamu prevod;
    // Names the old unit's folder only; the KDATA/S part is added by the conversion.
    prevod.StaraFirma = folder() + "/stara";
    prevod.Kroky = [&kroky](int, int, const QString &popis, bool) { kroky << popis; };
    PrevedKancelarV21(prevod, kancelar);
    // Five steps are announced for two targets, so the step texts don't depend on which tables the
    // module has.
    EXPECT_EQ(kroky, QStringList({"Kancelář - Auta", "Kancelář - Cesty", "Kancelář - Jízdy",
                                  "Kancelář - Seznam spotřeb", "Kancelář - Spotřeby"}));
    EXPECT_EQ(Radky("KAUTA.DB", {"Auto", "SPZ"}), QStringList({"1|1A2 3456"}));
    EXPECT_EQ(Radky("KJIZDY.DB", {"Jizda", "Ucel"}), QStringList({"1|Cesta do Čáslavi", "2|Zpět"}));
}
