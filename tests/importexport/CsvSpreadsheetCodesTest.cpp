// The codes and postcodes of a file that a spreadsheet saved, which writes every cell of digits
// without its leading zeros, imported into the unit's tables past their windows: every text field
// of every table's key names the stored row written with its zeros, whichever table (found from
// the tables as defined, not from a list); a postcode takes the five digits of its record's state;
// a key that may name two rows is refused naming both; and what was read of a register belongs to
// the unit's file it was read from, so another unit opened in the same run reads its own.

#include "CsvUnitFixture.h"

#include "importexport/CsvImport.h"
#include "importexport/CsvSoubor.h"
#include "lib/DataSetUtils.h"
#include "lib/RecordKeys.h"
#include "office/DmK.h"
#include "platform/paradox/LockFile.h"
#include "platform/paradox/Table.h"
#include "system/RightsCatalogue.h"
#include "tests/support/ChildProcess.h"

#include <QtCore/QRegularExpression>

namespace {

class CsvSpreadsheetCodesTest : public CsvJednotkaTest {
protected:
    // The unit of the kind with its office module, a user with every right of its agendas.
    void Jednotka(const QString &kind) {
        OtevriSCsv(kind, true,
                   {EntitaImport,
                    EntitaPokladna,
                    EntitaBankovniVypisy,
                    EntitaPrikazyKUhrade,
                    EntitaInterniDoklady,
                    EntitaPohledavkyAZavazky,
                    EntitaDenik,
                    EntitaDruhyUctovani,
                    EntitaUctovyRozvrh,
                    EntitaUctoveTridy,
                    EntitaAlgoritmyVykazu,
                    EntitaSkupinyZaznamniPovinnostiDPH,
                    EntitaUzaverkoveOperace,
                    EntitaSloupcePeneznihoDeniku,
                    EntitaAdresar,
                    EntitaKnihaJizd,
                    EntitaSpotreby,
                    EntitaKalendar,
                    EntitaVozidla,
                    EntitaOpakovaneCesty,
                    EntitaTypySpotreb,
                    EntitaNastaveniFirmy,
                    EntitaDokladoveRady,
                    EntitaMeny,
                    EntitaStrediska,
                    EntitaVykony,
                    EntitaZakazky,
                    EntitaTexty,
                    EntitaBanky,
                    EntitaObce,
                    EntitaPravniFormy},
                   {12, 13, 14, 15, 16, 17, RightImport, RightExport});
    }

    // The modules whose tables a file's line may fill.
    std::vector<TdmAbs *> Moduly() const {
        std::vector<TdmAbs *> moduly{g, l, c};
        if (k())
            moduly.push_back(k());
        return moduly;
    }

    // The fields of the table whose codes a spreadsheet may shorten: the text fields of its key
    // and its postcodes.
    static std::vector<TField *> Kodova(TTable *t) {
        std::vector<TField *> klic, kodova;
        GetPrimaryKeyFields(t, klic);
        for (TField *field : t->Fields())
            if (field->FieldKind() == fkData && field->DataType() == ftString &&
                (TdmAbs::PostcodeField(field) || std::find(klic.begin(), klic.end(), field) != klic.end()))
                kodova.push_back(field);
        return kodova;
    }

    // Every stored row of the table, each field as text.
    static QStringList Ulozene(const TTable *t) {
        std::unique_ptr<TTable> kurzor = CreateTableLike(t);
        kurzor->Open();
        QStringList radky;
        for (kurzor->First(); !kurzor->Eof(); kurzor->Next()) {
            QStringList hodnoty;
            for (const TField *field : kurzor->Fields())
                hodnoty << field->AsString();
            radky << hodnoty.join(u'|');
        }
        return radky;
    }

    // The table's rows exported with every stored field, the file saved by a spreadsheet.
    static QString Export(TTable *t, const QString &path) {
        std::vector<TField *> pole;
        for (TField *field : t->Fields())
            if (field->FieldKind() == fkData)
                pole.push_back(field);
        QString error;
        csv::TExportVolby volby;
        volby.Zaznamy = csv::TZaznamy::Vsechny;
        volby.OdpojitMaster = true;
        EXPECT_TRUE(csv::ExportujDataSet(t, pole, path, volby, error)) << error.toStdString();
        EXPECT_TRUE(UlozJakoTabulka(path));
        return path;
    }

    // The file imported into the module's table past its window (its master link off): the list
    // of the lines refused or noted.
    static QStringList Import(TdmAbs &modul, TTable *t, const QString &path,
                              csv::TKolize kolize = csv::TKolize::Prepsat) {
        QString text, error;
        EXPECT_TRUE(csv::NactiText(path, text, error)) << error.toStdString();
        TDataSource *master = t->MasterSource();
        t->SetMasterSource(nullptr);
        csv::TCsvImport import(t);
        import.SetText(text);
        import.SetFormat(u';', u'"');
        const csv::TVysledekImportu r = import.Importuj(modul, import.PocetDatovychRadku(), kolize, false);
        t->SetMasterSource(master);
        return r.Chyby;
    }

    // A table's file: its rows of the test in place of those stored, each field of codes holding
    // digits led by zeros ("07", "008" … as the field and the unit's widths allow; a code of a
    // fixed width, a bank's, of its width), a key's other fields the row's number. Then a row of
    // codes of zeros alone ("000"), and for a key of several text fields a row for each of them
    // but the first with that field empty and the others led by zeros (a further account without
    // a specific symbol, a person without a first name).
    static void RadkySNulami(const TdmAbs &modul, TTable *t, const std::vector<TField *> &kodova,
                             const QString &sirky) {
        std::unique_ptr<TTable> kurzor = CreateTableLike(t);
        kurzor->Open();
        while (!kurzor->IsEmpty()) {
            kurzor->First();
            kurzor->Delete();
        }
        std::vector<TField *> klic;
        GetPrimaryKeyFields(kurzor.get(), klic);
        std::vector<const TField *> textyKlice;
        for (const TField *field : klic)
            if (field->DataType() == ftString)
                textyKlice.push_back(field);
        const auto zapis = [&](int radek, int cislo, int nul, const TField *prazdne) {
            kurzor->Append();
            for (const TField *field : klic)
                if (field->DataType() != ftString)
                    kurzor->FieldByName(field->FieldName())
                        ->SetAsString(field->DataType() == ftDate ? QStringLiteral("%1.1.2025").arg(radek)
                                                                  : QString::number(radek));
            for (const TField *field : kodova) {
                if (prazdne && field->FieldName() == prazdne->FieldName())
                    continue;
                const int sirka = modul.FixedCodeWidth(t, field);
                kurzor->FieldByName(field->FieldName())
                    ->SetAsString((cislo ? QString::number(cislo) : QString())
                                      .rightJustified(sirka ? sirka : std::min(field->Size(), nul + 1), u'0')
                                      .right(field->Size()));
            }
            kurzor->Post();
        };
        for (int radek = 1; radek <= 2; ++radek)
            zapis(radek, radek + 6, sirky.at(radek - 1).digitValue(), nullptr);
        zapis(3, 0, sirky.at(1).digitValue(), nullptr);
        for (std::size_t i = 1; i < textyKlice.size(); ++i)
            zapis(int(i) + 3, int(i) + 8, sirky.at(1).digitValue() + 1, textyKlice[i]);
    }
};

// Every table of every module whose key holds a text field or which holds a postcode, its rows'
// codes and postcodes digits led by zeros, of zeros alone, and with a text of the key empty,
// exported, saved by a spreadsheet and imported back with "přepsat", no line refused or noted, and
// with "ponechat": no table changes. Then the same in
// a second unit of the kind opened next in the same run, whose codes are of other widths ("0008"
// where the first has "008"): each line names its own unit's row.
class CsvSpreadsheetTablesTest : public CsvSpreadsheetCodesTest,
                                 public testing::WithParamInterface<const char *> {};

TEST_P(CsvSpreadsheetTablesTest, EveryTablesCodesComeBackAsStoredInEveryUnitOfARun) {
    Jednotka(QLatin1String(GetParam()));
    ASSERT_FALSE(HasFatalFailure());
    const int prvni = firmaId;
    const int druha = DruhaDomacnost(Root(QStringLiteral("DATA/Novak2025")));
    ASSERT_GT(druha, 0);
    QStringList tabulky;
    for (const auto &[id, sirky] : {std::pair{prvni, "12"}, std::pair{druha, "23"}}) {
        Prepni(id);
        ASSERT_FALSE(HasFatalFailure());
        for (TdmAbs *modul : Moduly())
            for (TFTable *t : modul->findChildren<TFTable *>(Qt::FindDirectChildrenOnly)) {
                if (!t->Exists())
                    continue;
                t->Open();
                std::vector<TField *> klic;
                GetPrimaryKeyFields(t, klic);
                const std::vector<TField *> kodova = Kodova(t);
                if (klic.empty() || kodova.empty())
                    continue;
                SCOPED_TRACE(t->TableName().toStdString());
                RadkySNulami(*modul, t, kodova, QLatin1String(sirky));
                t->Refresh();
                const QStringList pred = Ulozene(t);
                const QString path = Export(t, unit + QStringLiteral("/kody.csv"));
                EXPECT_EQ(Import(*modul, t, path), QStringList());
                EXPECT_EQ(Ulozene(t), pred);
                // "ponechat" keeps every stored row and adds none.
                Import(*modul, t, path, csv::TKolize::PonechatPuvodni);
                EXPECT_EQ(Ulozene(t), pred);
                tabulky << t->TableName();
            }
    }
    // The address book, its persons and accounts, the municipalities, the documents that hold a
    // partner's postcode, the vehicles … of both units.
    EXPECT_GT(tabulky.size(), 30) << tabulky.join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Units, CsvSpreadsheetTablesTest, testing::Values("H", "J", "P"),
                         [](const testing::TestParamInfo<const char *> &kind) {
                             return std::string(kind.param);
                         });

// Lines of files a spreadsheet saved, each against the rows it must name or make, imported with
// "přepsat" past the windows: a place of the municipalities' list and a partner's further account
// (keys of several fields, one of them led by zeros) take the file's changes into their stored
// rows and add none; a key that may name two accounts is refused naming both; a partner a line
// adds with its zeros is the one a later line names without them (not one as wide as the address
// book's other codes); a new place's postcode and a new cash document's partner's postcode take
// the five digits of their state (as the record gives it, home when none), another state's
// postcode stays as written, also where the file has no column of the state and the record's
// partner brings it; a cost centre of zeros alone written "0" is the one stored "000", and
// a performance "0" that may be "00" or "000" is refused naming both.
TEST_F(CsvSpreadsheetCodesTest, AShortenedCodeOfAnyKeyFieldNamesItsStoredRow) {
    Jednotka(QStringLiteral("H"));
    ASSERT_FALSE(HasFatalFailure());
    Banka("0800");
    for (const char *firma : {"ZETA", "ALFA", "0007"})
        Zapis("LADRESY.DB", {{"Firma", firma}, {"Nazev", firma}});
    Zapis("LADRESY.DB",
          {{"Firma", "RAK"}, {"Nazev", "Wien"}, {"PSC", "1010"}, {"Misto", "Wien"}, {"Stat", "AT"}});
    {
        TTable ucty;
        ucty.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
        ucty.SetTableName(QStringLiteral("LADRUCT.DB"));
        ucty.Open();
        for (const auto &[firma, ucet, symbol, nazev] :
             {std::tuple{"ZETA", "0000123457", "0099", "A"}, std::tuple{"ALFA", "2000145399", "099", "B"},
              std::tuple{"ALFA", "2000145399", "0099", "B"}}) {
            ucty.Append();
            for (const auto &[pole, hodnota] :
                 {std::pair{"Firma", firma}, std::pair{"BaUcet", ucet}, std::pair{"KodBanky", "0800"},
                  std::pair{"SpecSym", symbol}, std::pair{"Nazev", nazev}})
                ucty.FieldByName(QLatin1String(pole))->SetAsString(QLatin1String(hodnota));
            ucty.Post();
        }
    }
    {
        TTable obce;
        obce.SetTableName(Param().GetGDataLDir() + QStringLiteral("/GOBCE.DB"));
        obce.Open();
        for (const auto &[psc, obec] : {std::pair{"08001", "Prešov"}, std::pair{"02601", "Dolný Kubín"}}) {
            obce.Append();
            obce.FieldByName(QStringLiteral("PSC"))->SetAsString(QLatin1String(psc));
            obce.FieldByName(QStringLiteral("Obec"))->SetAsString(QString::fromUtf8(obec));
            obce.Post();
        }
    }
    // A cash series of digits led by a zero, two documents in it.
    Zapis("LDOKLADY.DB", {{"Rada", "01"}, {"Nazev", "Hotovost"}, {"Agenda", "P"}, {"PristiCislo", "0003"}});
    for (const char *cislo : {"0001", "0002"})
        RowsC(QStringLiteral("CPOKL.DB"),
              {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "KdyUcPripad", "Druh", "SmerPlatby",
               "Sloupec", "Castka", "Kurz", "KurzMn", "CastkaVlastni", "Text", "ZpusobUctovani", "Uctovano"},
              {{"01", cislo, (QByteArray("01") + cislo).constData(), "6.1.2025", "6.1.2025", "VYD", "V", "02",
                "100", "1", "1", "100", "Nákup", "A", "N"}});
    // Cost centres and performances numbered from zeros alone, the performances twice.
    for (const char *stredisko : {"000", "DOMOV"})
        Zapis("LSTRED.DB", {{"Stredisko", stredisko}, {"Nazev", stredisko}});
    for (const char *vykon : {"00", "000"})
        Zapis("LVYKONY.DB", {{"Vykon", vykon}, {"Nazev", vykon}});
    for (TTable *t : std::initializer_list<TTable *>{g->taObce, l->taAdresy, l->taAdrUct, l->taStred,
                                                     l->taVykony, l->taDoklRady, c->taPokladna})
        if (t->Active())
            t->Refresh();
    const QString nazevUctu = NazevProZpravu(l->taAdrUct);
    struct TPripad {
        const char *nazev;
        TdmAbs *modul;
        TTable *tabulka;
        std::vector<const char *> pole;
        std::vector<std::vector<const char *>> radky;
        QStringList chyby;
        const char *slozka, *soubor;
        std::initializer_list<const char *> ulozenaPole;
        QStringList ulozene;
    };
    const TPripad pripady[] = {
        {"places of the municipalities' list, and a new one",
         g,
         g->taObce,
         {"PSC", "Obec", "Okres"},
         {{"8001", "Prešov", "Prešov"}, {"2601", "Dolný Kubín", "Dolný Kubín"}, {"4001", "Košice", "Košice"}},
         {},
         nullptr,
         "GOBCE.DB",
         {"PSC", "Obec", "Okres"},
         {"02601|Dolný Kubín|Dolný Kubín", "04001|Košice|Košice", "08001|Prešov|Prešov"}},
        {"a partner's further account, its number and its specific symbol led by zeros",
         l,
         l->taAdrUct,
         {"Firma", "BaUcet", "KodBanky", "SpecSym", "Nazev"},
         {{"ZETA", "123457", "800", "99", "Provozní"}},
         {},
         "/LDATA/S",
         "LADRUCT.DB",
         {"Firma", "BaUcet", "KodBanky", "SpecSym", "Nazev"},
         {"ALFA|2000145399|0800|0099|B", "ALFA|2000145399|0800|099|B", "ZETA|0000123457|0800|0099|Provozní"}},
        {"a specific symbol that may name two accounts",
         l,
         l->taAdrUct,
         {"Firma", "BaUcet", "KodBanky", "SpecSym", "Nazev"},
         {{"ALFA", "2000145399", "800", "99", "Jiný"}},
         {QStringLiteral("Řádek nebyl importován \"ALFA;2000145399;800;99;Jiný\""),
          QStringLiteral("- Kód ALFA 2000145399 0800 99 může v seznamu %1 označovat záznamy ALFA 2000145399 "
                         "0800 099, ALFA 2000145399 0800 0099. Zapište v souboru kód celý, i s úvodními "
                         "nulami.")
              .arg(nazevUctu)},
         "/LDATA/S",
         "LADRUCT.DB",
         {"Firma", "BaUcet", "KodBanky", "SpecSym", "Nazev"},
         {"ALFA|2000145399|0800|0099|B", "ALFA|2000145399|0800|099|B", "ZETA|0000123457|0800|0099|Provozní"}},
        {"a partner the file adds with its zeros, then names without them",
         l,
         l->taAdresy,
         {"Firma", "Nazev"},
         {{"7", "Sedm"}, {"042", "Nová"}, {"42", "Změněná"}},
         {},
         "/LDATA/S",
         "LADRESY.DB",
         {"Firma", "Nazev"},
         {"0007|Sedm", "042|Změněná", "ALFA|ALFA", "RAK|Wien", "ZETA|ZETA"}},
        {"new cash documents' partners' postcodes",
         c,
         c->taPokladna,
         {"DoklRada", "DoklCislo", "KdyVystaveno", "Druh", "Sloupec", "CastkaVlastni", "Text", "FirmaPSC",
          "FirmaStat"},
         {{"PK", "5", "3.1.2025", "VYD", "2", "100", "Slovensko", "4001", "SK"},
          {"PK", "6", "3.1.2025", "VYD", "2", "100", "Domov", "8001", ""},
          {"PK", "7", "3.1.2025", "VYD", "2", "100", "Rakousko", "1010", "AT"}},
         {},
         "/CDATA/S",
         "CPOKL.DB",
         {"DoklCislo", "FirmaPSC", "FirmaStat"},
         {"0005|04001|SK", "0006|08001|", "0007|1010|AT"}},
        {"a new cash document's cost centre of zeros alone, and a performance that may name two",
         c,
         c->taPokladna,
         {"DoklRada", "DoklCislo", "KdyVystaveno", "Druh", "Sloupec", "CastkaVlastni", "Text", "Stredisko",
          "Vykon"},
         {{"PK", "8", "3.1.2025", "VYD", "2", "100", "Obecné", "0", ""},
          {"PK", "9", "3.1.2025", "VYD", "2", "100", "Obecné", "0", "0"}},
         {QStringLiteral("Řádek nebyl importován \"PK;9;3.1.2025;VYD;2;100;Obecné;0;0\""),
          QStringLiteral(
              "- Kód 0 může v seznamu %1 označovat záznamy 00, 000. Zapište v souboru kód celý, i s "
              "úvodními nulami.")
              .arg(NazevProZpravu(l->taVykony))},
         "/CDATA/S",
         "CPOKL.DB",
         {"DoklCislo", "Stredisko", "Vykon"},
         {"0008|000|"}},
        {"a new cash document's Austrian partner in a file without the state's column",
         c,
         c->taPokladna,
         {"DoklRada", "DoklCislo", "KdyVystaveno", "Druh", "Sloupec", "CastkaVlastni", "Text", "Firma",
          "FirmaPSC"},
         {{"PK", "10", "3.1.2025", "VYD", "2", "100", "Rakousko", "RAK", "1010"}},
         {},
         "/CDATA/S",
         "CPOKL.DB",
         {"DoklCislo", "FirmaPSC", "FirmaStat", "FirmaMisto"},
         {"0010|1010|AT|Wien"}},
        {"a new cash document of a series of digits led by a zero",
         c,
         c->taPokladna,
         {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "Druh", "Sloupec", "CastkaVlastni", "Text"},
         {{"1", "3", "10003", "7.1.2025", "VYD", "2", "100", "Nákup"}},
         {},
         "/CDATA/S",
         "CPOKL.DB",
         {"DoklCislo", "DoklRada", "Doklad"},
         {"0003|01|010003"}},
    };
    for (const TPripad &p : pripady) {
        SCOPED_TRACE(p.nazev);
        p.tabulka->Open();
        EXPECT_EQ(Import(*p.modul, p.tabulka, Soubor(p.tabulka, p.pole, p.radky)), p.chyby);
        QStringList ulozene = Radky(p.slozka ? unit + QLatin1String(p.slozka) : Param().GetGDataLDir(),
                                    p.soubor, p.ulozenaPole);
        // The documents the case's lines name.
        if (p.tabulka == c->taPokladna) {
            QStringList cisla;
            for (const std::vector<const char *> &radek : p.radky)
                cisla << QString::fromLatin1(radek[1]).rightJustified(4, u'0');
            ulozene = ulozene.filter(QRegularExpression(QStringLiteral("^(%1)\\|").arg(cisla.join(u'|'))));
        }
        EXPECT_EQ(ulozene, p.ulozene);
    }
}

// One run of the program, two households: the first holds partners "00042", "043" and "0043", the
// second "042" and "043". A cash file naming partners "42" and "43" imported into the first, then
// into the second: the first stores "00042" and refuses "43" naming both of its partners; the
// second stores its own "042" and "043", as it does alone.
TEST_F(CsvSpreadsheetCodesTest, ACodesRowIsSoughtInTheUnitTheFileIsImportedInto) {
    Jednotka(QStringLiteral("H"));
    ASSERT_FALSE(HasFatalFailure());
    for (const char *firma : {"00042", "043", "0043"})
        Zapis("LADRESY.DB", {{"Firma", firma}, {"Nazev", firma}});
    const int prvni = firmaId;
    const QString slozka = Root(QStringLiteral("DATA/Novak2025"));
    const int druha = DruhaDomacnost(slozka);
    ASSERT_GT(druha, 0);
    {
        TTable adresy;
        adresy.SetDatabaseName(slozka + QStringLiteral("/LDATA/S"));
        adresy.SetTableName(QStringLiteral("LADRESY.DB"));
        adresy.Open();
        ASSERT_TRUE(adresy.Locate(QStringLiteral("Firma"), QStringLiteral("00042")));
        adresy.Edit();
        adresy.FieldByName(QStringLiteral("Firma"))->SetAsString(QStringLiteral("042"));
        adresy.Post();
        ASSERT_TRUE(adresy.Locate(QStringLiteral("Firma"), QStringLiteral("0043")));
        adresy.Delete();
    }
    const auto importuj = [&](int id, const QString &slozkaJednotky) {
        Prepni(id);
        c->taPokladna->Open();
        const QStringList chyby =
            Import(*c, c->taPokladna,
                   Soubor(c->taPokladna,
                          {"DoklRada", "DoklCislo", "KdyVystaveno", "Druh", "Sloupec", "CastkaVlastni",
                           "Text", "Firma"},
                          {{"PK", "5", "3.1.2025", "VYD", "02", "100", "Nákup", "42"},
                           {"PK", "6", "3.1.2025", "VYD", "02", "100", "Nákup", "43"}}));
        QStringList doklady =
            Radky(slozkaJednotky + QStringLiteral("/CDATA/S"), "CPOKL.DB", {"DoklCislo", "Firma"});
        return std::pair{chyby, doklady.filter(QRegularExpression(QStringLiteral("^000[56]\\|")))};
    };
    const auto [chybyPrvni, prvniDoklady] = importuj(prvni, unit);
    EXPECT_EQ(prvniDoklady, QStringList{"0005|00042"});
    EXPECT_EQ(chybyPrvni.value(1),
              QStringLiteral("- Kód 43 může v seznamu %1 označovat záznamy 043, 0043. Zapište v souboru kód "
                             "celý, i s úvodními nulami.")
                  .arg(NazevProZpravu(l->taAdresy)));
    const auto [chybyDruhe, druheDoklady] = importuj(druha, slozka);
    EXPECT_EQ(chybyDruhe, QStringList());
    EXPECT_EQ(druheDoklady, (QStringList{"0005|042", "0006|043"}));
}

// What a run read of a register holds for the state it was read from. A cash file names partner
// "42", stored "00042"; another station adds partner "042", and the same file's "42" in the next
// run is refused naming both. An address book file whose first line's "42" is refused so adds
// partner "0042" by its second line, and its third line's "42" names all three.
TEST_F(CsvSpreadsheetCodesTest, ACodeNamesTheRowsStoredWhenItsLineIsRead) {
    Jednotka(QStringLiteral("H"));
    ASSERT_FALSE(HasFatalFailure());
    Zapis("LADRESY.DB", {{"Firma", "00042"}, {"Nazev", "Novák"}});
    const auto duvody = [](const QStringList &chyby) {
        return chyby.filter(QRegularExpression(QStringLiteral("^- ")));
    };
    const QString nelze = QStringLiteral("- Kód 42 může v seznamu %1 označovat záznamy %2. Zapište v souboru "
                                         "kód celý, i s úvodními nulami.")
                              .arg(NazevProZpravu(l->taAdresy), QStringLiteral("%1"));
    c->taPokladna->Open();
    const auto pokladna = [&](const char *cislo) {
        return duvody(Import(*c, c->taPokladna,
                             Soubor(c->taPokladna,
                                    {"DoklRada", "DoklCislo", "KdyVystaveno", "Druh", "Sloupec",
                                     "CastkaVlastni", "Text", "Firma"},
                                    {{"PK", cislo, "3.1.2025", "VYD", "02", "100", "Nákup", "42"}})));
    };
    EXPECT_EQ(pokladna("5"), QStringList());
    ChildProcess stanice([&](const ChildProcess::Link &) {
        px::lock::setUserName(QStringLiteral("petr"));
        auto adresy = px::Table::open(unit + QStringLiteral("/LDATA/S/LADRESY.DB"));
        px::Record radek = adresy->newRecord();
        radek.setValue(adresy->fieldIndex(QStringLiteral("Firma")), QStringLiteral("042"));
        adresy->insert(radek);
        return 0;
    });
    ASSERT_EQ(stanice.wait(), 0);
    EXPECT_EQ(pokladna("6"), QStringList{nelze.arg(QStringLiteral("042, 00042"))});
    EXPECT_EQ(Radky(unit + QStringLiteral("/CDATA/S"), "CPOKL.DB", {"DoklCislo", "Firma"})
                  .filter(QRegularExpression(QStringLiteral("^000[56]\\|"))),
              QStringList{"0005|00042"});

    l->taAdresy->Open();
    EXPECT_EQ(duvody(Import(*l, l->taAdresy,
                            Soubor(l->taAdresy, {"Firma", "Nazev"},
                                   {{"42", "Nová"}, {"0042", "Svoboda"}, {"42", "Nová"}}))),
              (QStringList{nelze.arg(QStringLiteral("042, 00042")),
                           nelze.arg(QStringLiteral("042, 0042, 00042"))}));
}

} // namespace
