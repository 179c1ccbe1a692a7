// The conversion of a DOS installation's tables into a unit with a real module L: the global
// module's metadata give the layouts, the installation's catalog finds the files, the reader
// reads them, and the chart of accounts reaches LROZVRH.DB with its amounts; a stop between two
// records leaves what was written and nothing half-made; the server folder comes from GPAR.

#include "tests/importexport/KelmFiles.h"

#include "importexport/ImportExportProviders.h"
#include "importexport/ImportKelm.h"
#include "lib/MarkedRows.h"
#include "platform/core/Cp1250.h"
#include "registers/OlderImport.h"
#include "system/CreateTables.h"
#include "system/FolderLayout.h"
#include "tests/registers/DmLFixture.h"

#include <QtCore/QFile>

namespace {

using namespace kelm;

// The fixture lays out an installation under "dos" with its catalog in the root, a DATAPRG folder
// and the company's data in FIRMA1. The metadata rows written here describe the tables for the
// program Varnel6; a test that converts another version adds its own rows and data files first.
class KelmImportTest : public DmLTest {
protected:
    void SetUp() override {
        DmLTest::SetUp();
        CreateMissingInstalledTables(TableLevel::GL, Param().GetGDataLDir());
        CreateMissingInstalledTables(TableLevel::GS, Param().GetGDataSDir());
        // The global tables are created above before the metadata tables are opened. PopisTabulky
        // and PopisPole write into the opened tables further down, so a failure here ends the
        // set-up at once.
        ASSERT_TRUE(g->OtevriIETabulky());
        instalace = Root(QStringLiteral("dos"));
        data1 = Root(QStringLiteral("dos/FIRMA1"));
        QDir().mkpath(data1);
        QDir().mkpath(instalace + QStringLiteral("/DATAPRG"));
        // Two entries carry a bare file name and GPAR a whole DOS path. The drive and folder in
        // that path exist nowhere in the test: the file is looked for under this installation's
        // own DATAPRG. The record length of the catalog is 107 bytes.
        Zapis(instalace + QStringLiteral("/S.CAT"),
              Soubor({Katalog("UCTO", "GROZVRH", "01", "GROZVRH.001"),
                      Katalog("UCTO", "GDOKLADY", "01", "GDOKLADY.001"),
                      Katalog("PRG", "GPAR", "09", "C:\\VARNEL\\DATAPRG\\GPAR.000")},
                     107));
        Tabulka("Varnel6", "GROZVRH", true);
        Tabulka("Varnel6", "GDOKLADY", false);
        // The field rows must add up to the record length that Rozvrh() writes into the file
        // header, 64 bytes, because a file whose header gives another length is refused as a
        // different structure.
        for (const PoleKelm &p : kRozvrh)
            Radek("Varnel6", p);
        // GDOKLADY has a table row in the metadata but no field rows. One record of 5 bytes is
        // enough for the import to open it, count it and report 0/1 and 1/1.
        Zapis(data1 + QStringLiteral("/GDOKLADY.001"), Soubor({Text("FAV", 5)}, 5));
        // The log goes to the work folder, and a log left by an earlier run is deleted, because
        // the tests compare the text from its very first line.
        QDir().mkpath(GetWrkDir());
        SetLogFile(QStringLiteral("LogImport.txt"));
        QFile::remove(GetLogFile());
        l->taRozvrh->Open();
    }
    // The provider is registered globally by one of the tests, so it is taken back here; otherwise
    // the registration would outlive the fixture that used it.
    void TearDown() override {
        ClearLogFile();
        RegisterImportTabulekProvider(nullptr);
        DmLTest::TearDown();
    }
    // The indexed flag tells the reader that the first byte of a record is a deletion mark and
    // that marked records are to be skipped. GROZVRH has such a mark, GDOKLADY and GPAR do not.
    void Tabulka(const char *program, const char *tabulka, bool indexed) {
        PopisTabulky(*g, program, tabulka, indexed);
    }
    void Radek(const char *program, const PoleKelm &p) { PopisPole(*g, program, p); }
    // The chart: two accounts, one deleted, a second 311000 that the chart refuses, one more.
    void Rozvrh() {
        // The texts are bytes of code page 852: D8 is ě, 82 is é and A7 is ž. The literal of the
        // second account is split after A7 because a hexadecimal escape takes in each hexadecimal
        // digit that follows, and the b of "by" would become part of it. The first argument is the
        // deletion mark.
        Zapis(data1 + QStringLiteral("/GROZVRH.001"),
              Soubor({Ucet(0, "311000", "Odb\xD8ratel\x82", "A", 1500.5, 0, 20000, 18499.5, 1, 0),
                      Ucet(0, "602000",
                           "Tr\xA7"
                           "by",
                           " ", 0, 0, 0, 31250.75, 0, 1),
                      Ucet(1, "999999", "Smazan\xEC", "P", 1, 1, 1, 1, 0, 0),
                      Ucet(0, "311000", "Znovu", "A", 0, 0, 0, 0, 0, 0),
                      Ucet(0, "221000", "Banka", "A", 0.01, 0, 1e9, 0, 0, 0)},
                     64));
    }
    // The rows are read through a separate cursor, so the position and state of l->taRozvrh stay
    // as the import left them for the checks that follow. They come in the order of the account
    // number, not in the order of the source file.
    QStringList Ucty() {
        QStringList radky;
        TTable t;
        t.SetDatabaseName(l->taRozvrh->DatabaseName());
        t.SetTableName(QStringLiteral("LROZVRH.DB"));
        t.Open();
        for (t.First(); !t.Eof(); t.Next())
            radky << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                         .arg(t.FieldByName("Ucet")->AsString(), t.FieldByName("Nazev")->AsString(),
                              t.FieldByName("TypUctu")->AsString(), t.FieldByName("PSMD")->AsString(),
                              t.FieldByName("PSD")->AsString(), t.FieldByName("ObratMD")->AsString(),
                              t.FieldByName("ObratD")->AsString(), t.FieldByName("Saldokontni")->AsString(),
                              t.FieldByName("Danovy")->AsString());
        return radky;
    }
    void Vyprazdni() {
        TTable t;
        t.SetDatabaseName(l->taRozvrh->DatabaseName());
        t.SetTableName(QStringLiteral("LROZVRH.DB"));
        t.Open();
        t.First();
        // There is no Next in the loop: a deletion leaves the cursor on the following record, and
        // stepping on as well would skip every second account.
        while (!t.Eof())
            t.Delete();
    }
    // A log that can't be opened reads as an empty text, so the comparison in the test fails with
    // a readable message.
    QString Log() const {
        QFile file(GetLogFile());
        return file.open(QIODevice::ReadOnly) ? cp1250::decode(file.readAll())
                                              : QString(); // the log is in 1250
    }
    // Calls the conversion of a single table directly, without the provider, so that a test can
    // hand in a callback that answers true or false. The result is false when the run was stopped
    // or refused. The catalog is opened anew for each call, so one run can't influence the next
    // through it.
    bool ImportRozvrhuZ(const TKelmProgress &progress) {
        TVarnel5xCatalog katalog(instalace, 6);
        // The three folders are the installation, the first data folder and the second one, which
        // this installation doesn't have.
        return ImportTabulky(
            &katalog, 6, {instalace, data1, {}}, QStringLiteral("GROZVRH"),
            [this](TKelmData &d, int krok, TImportSouhrn &s, const TKelmProgress &p) {
                return ImportRozvrhu(d, krok, s, p, *l->taRozvrh, *l->taDoklRady);
            },
            progress);
    }

    // The root of the installation, and the company folder below it where the data files lie.
    QString instalace, data1;
};

TEST_F(KelmImportTest, TheChartOfAccountsOfADosInstallationReachesModuleL) {
    Rozvrh();
    RegisterImportExportProviders(); // as the program registers its import at start-up
    QStringList hlaseni;
    // This callback returns nothing, unlike TKelmProgress, whose answer false stops the run.
    const TImportProgress progress = [&](int n, int celkem, const QString &soubor) {
        hlaseni << QStringLiteral("%1/%2 %3").arg(n).arg(celkem).arg(QFileInfo(soubor).fileName());
    };
    // The first 0/5 comes when the file is opened, before the routine starts. The routine then
    // reports 0, 1, 2 and 3 ahead of the four records it visits, the deleted one not being among
    // them, and the end of the table is reported as 5/5. That is why 4/5 is missing. GDOKLADY has
    // no record loop, so it gives just its opening and its end.
    l->ImportGROZVRH(instalace, 6, progress, {data1, {}});

    // Records are counted from the header (the deleted one too); the step is 1.
    EXPECT_EQ(hlaseni,
              (QStringList{"0/5 GROZVRH.001", "0/5 GROZVRH.001", "1/5 GROZVRH.001", "2/5 GROZVRH.001",
                           "3/5 GROZVRH.001", "5/5 GROZVRH.001", "0/1 GDOKLADY.001", "1/1 GDOKLADY.001"}));
    // The accounts come back sorted by number although 221000 was last in the file. A blank
    // account type is stored as O, and the last two flags of the source become Saldokontni and
    // Danovy. The repeated 311000 did not overwrite the first one, whose name is still Odběratelé.
    EXPECT_EQ(Ucty(), (QStringList{"221000|Banka|A|0,01|0|1000000000|0|False|False",
                                   "311000|Odběratelé|A|1500,5|0|20000|18499,5|True|False",
                                   "602000|Tržby|O|0|0|0|31250,75|False|True"}));
    const QString log = Log();
    // The wording of the error between the start and the end of the log is left open. The refused
    // account is counted both as an error and as not transferred; the deleted record is counted
    // nowhere, so 3 and 1 make 4 of the 5 records.
    EXPECT_TRUE(log.startsWith(QStringLiteral("Import účetního rozvrhu\r\n311000 Znovu\r\n  chyba: ")))
        << log.toStdString();
    EXPECT_TRUE(log.endsWith(QStringLiteral("přeneseno záznamů: 3\r\nchyb: 1\r\nnepřeneseno: 1\r\n\r\n")))
        << log.toStdString();
    EXPECT_EQ(l->taRozvrh->MarkedRows()->Count(), 3); // the user sees what the import brought
    EXPECT_FALSE(l->taRozvrh->Exclusive());           // batch work ended
}

TEST_F(KelmImportTest, AStopBetweenRecordsKeepsWhatWasWrittenAndNothingHalfMade) {
    Rozvrh();
    // A callback that answers false, and one that raises as the conversion's stop does.
    for (const bool vyjimka : {false, true}) {
        // The calls with 0, 0 and 1 let the run go on. The call with 2 comes before the third
        // visited record, so exactly the two accounts already posted remain.
        const TKelmProgress stop = [vyjimka](int n, int, const QString &) {
            if (n < 2)
                return true;
            if (vyjimka)
                throw EAbort();
            return false;
        };
        // Both ways of stopping must look the same to the caller: the EAbort does not get out of
        // ImportTabulky, it turns into the result false.
        EXPECT_FALSE(ImportRozvrhuZ(stop)) << vyjimka;
        EXPECT_EQ(Ucty(), (QStringList{"311000|Odběratelé|A|1500,5|0|20000|18499,5|True|False",
                                       "602000|Tržby|O|0|0|0|31250,75|False|True"}))
            << vyjimka;
        // A state other than browse would mean that a record was begun and neither posted nor
        // cancelled.
        EXPECT_EQ(l->taRozvrh->State(), dsBrowse);
        EXPECT_FALSE(l->taRozvrh->Exclusive());
        // The next run of the same table meets no lock and no pending record.
        Vyprazdni();
    }
    // An empty callback counts as consent to go on. The complete run after two broken ones brings
    // the three accounts, which shows that nothing of those runs was left behind.
    EXPECT_TRUE(ImportRozvrhuZ({}));
    EXPECT_EQ(Ucty().size(), 3);
}

TEST_F(KelmImportTest, TablesThatCannotBeReadAreRefused) {
    Rozvrh();
    int volani = 0;
    // The comma operator counts the call and then gives the answer, so both callbacks count and
    // differ just in what they answer.
    const TKelmProgress pocitej = [&volani](int, int, const QString &) { return ++volani, true; };
    const TKelmProgress odmitni = [&volani](int, int, const QString &) { return ++volani, false; };
    TVarnel5xCatalog katalog(instalace, 6);
    const TKelmSlozky slozky{instalace, data1, {}};

    // Missing data file: no progress at all.
    EXPECT_FALSE(ImportTabulky(&katalog, 6, {instalace, Root("jinde"), {}}, "GROZVRH", {}, pocitej));
    EXPECT_EQ(volani, 0);
    // Refused before the first record: the routine is not called.
    bool zavolana = false;
    // The assignment is also the result, so this routine notes that it was called and reports
    // success.
    const TKelmRutina rutina = [&zavolana](TKelmData &, int, TImportSouhrn &, const TKelmProgress &) {
        return zavolana = true;
    };
    EXPECT_FALSE(ImportTabulky(&katalog, 6, slozky, "GROZVRH", rutina, odmitni));
    // The single call is the announcement at the opening of the file; its refusal ends the run
    // before the routine gets its turn.
    EXPECT_EQ(volani, 1);
    EXPECT_FALSE(zavolana);
    // No routine: opened, counted and closed.
    volani = 0;
    // The file is opened and both reports are made, at the start and at the end, yet the result is
    // false because there was nothing to convert the records with. The next call differs just in
    // having a routine, and succeeds.
    EXPECT_FALSE(ImportTabulky(&katalog, 6, slozky, "GDOKLADY", {}, pocitej));
    EXPECT_EQ(volani, 2);
    EXPECT_TRUE(ImportTabulky(&katalog, 6, slozky, "GDOKLADY", rutina, pocitej));

    // A layout without a required field: the table is refused, nothing written, batch ended.
    ASSERT_TRUE(g->taIeTables->FindKey({QStringLiteral("Varnel6"), QStringLiteral("GROZVRH")}));
    g->taIeFields->First();
    while (!g->taIeFields->Eof() && g->taIeFields->FieldByName("Field")->AsString() != u"Sald")
        g->taIeFields->Next();
    g->taIeFields->Delete();
    EXPECT_FALSE(ImportRozvrhuZ({}));
    EXPECT_EQ(Ucty(), QStringList());
    EXPECT_FALSE(l->taRozvrh->Exclusive());

    // A catalog without the entry, and a version 7 table without its layout; a table whose file
    // is not there is passed over without a word.
    m_boxes.push(IDOK);
    // Two answers are enough for the three calls that follow, because the first DAVDR call finds
    // no file and shows no box.
    m_boxes.push(IDOK);
    EXPECT_FALSE(ImportTabulky(&katalog, 6, slozky, "DAVPZ", rutina, pocitej));
    // Without a catalog the file name is made from the table's name with the extension 000.
    EXPECT_FALSE(ImportTabulky(nullptr, 8, slozky, "DAVDR", rutina, pocitej));
    // Once the file exists, even without records, the table is no longer passed over and the lack
    // of its layout is reported.
    Zapis(data1 + QStringLiteral("/DAVDR.000"), Soubor({}, 5));
    EXPECT_FALSE(ImportTabulky(nullptr, 8, slozky, "DAVDR", rutina, pocitej));
    // The first message has nothing before its full stop: without a catalog entry no file name is
    // known. The second one can name DAVDR.000.
    EXPECT_EQ(m_boxes.texts().mid(m_boxes.texts().size() - 2),
              (QStringList{"Chyba při převodu dat z .\nChybí záznam o DAVPZ v katalogu.",
                           "Chyba při převodu dat z DAVDR.000.\nChybí popis struktury v metadatech."}));
}

TEST_F(KelmImportTest, ReceivablesOfADosBatchBecomeDocumentsOfTheirSeries) {
    Tabulka("Varnel8", "DAVPZ", true);
    for (const PoleKelm &p : kPohledavky)
        Radek("Varnel8", p);
    // The receivable with the company code ABC takes its name, surname and identification number
    // from this row; the records without a code leave those fields empty.
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LADRESY.DB"),
         {"Firma", "Nazev", "ICO", "Stat", "Prijmeni"}, {{"ABC", "Alfa", "12345678", "CZ", "Novák"}});
    {
        TTable meny;
        // The table lives in its own block, so this cursor is gone before the import works with
        // l->taMeny.
        meny.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
        meny.SetTableName(QStringLiteral("LMENY.DB"));
        meny.Open();
        ASSERT_TRUE(meny.Locate(QStringLiteral("Mena"), QStringLiteral("CZK")));
        meny.Edit();
        meny.FieldByName(QStringLiteral("Mnozstvi"))->SetAsFloat(1);
        meny.Post();
    }
    QDir().mkpath(unit + QStringLiteral("/CDATA/S"));
    CreateCSTables(unit + QStringLiteral("/CDATA/S"));
    // The target table belongs to another module than L, so the test creates it and opens it
    // itself. The same object is later read back and asked for its marked rows.
    TFTable pz;
    pz.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
    pz.SetTableName(QStringLiteral("CPZ.DB"));
    pz.Open();
    const double brezen = TDateTime::encodeDate(2003, 3, 5);
    // Each record shows another path. In the first the symbols v12345,k0308 split into the
    // variable symbol 12345 and the constant symbol 0308, while a plain 778899 is the variable
    // symbol as a whole. The second has no series for XYZ. The third has a foreign amount of 500
    // beside 12500 in crowns, and the fourth has none, so its 1000 serves as both totals. The
    // letter Z turns the direction of payment to V.
    Zapis(
        data1 + QStringLiteral("/DAVPZ.000"),
        Soubor({Zaznam({"FAV123", "v12345,k0308", brezen, brezen, "ABC", "P", "CZK", 12100, 2100, 10000, 0}),
                Zaznam({"XYZ7", "", brezen, 0, "", "P", "CZK", 5, 0, 0, 0}),
                Zaznam({"FAV9", "778899", brezen, 0, "", "Z", "", 12500, 0, 0, 500}),
                Zaznam({"FAV10", "", brezen, 0, "", "Z", "", 1000, 0, 0, 0})},
               189));

    QStringList hlaseni;
    const TKelmProgress progress = [&hlaseni](int n, int celkem, const QString &) {
        hlaseni << QStringLiteral("%1/%2").arg(n).arg(celkem);
        return true;
    };
    // The routine below captures this structure by reference, so it has to live until
    // ImportTabulky returns.
    const TCilePohledavek cile{*l, pz, *l->taMeny, *l->taAdresy, QStringLiteral("CZK"), Root("utils")};
    EXPECT_TRUE(ImportTabulky(
        nullptr, 8, {instalace, data1, {}}, QStringLiteral("DAVPZ"),
        [&cile](TKelmData &d, int, TImportSouhrn &s, const TKelmProgress &p) {
            return ImportPohledavek(d, 8, s, p, cile);
        },
        progress));
    // The refused XYZ7 still counts as a visited record, so the progress has no gap.
    EXPECT_EQ(hlaseni, (QStringList{"0/4", "0/4", "1/4", "2/4", "3/4", "4/4"}));

    QStringList radky;
    for (pz.First(); !pz.Eof(); pz.Next()) {
        QStringList hodnoty;
        for (const char *pole :
             {"DokladS",        "DoklSRada",    "DoklSCislo",    "KdyVystaveno", "DatumSpl", "VarSym",
              "KonSym",         "Celkem",       "CelkemVlastni", "Mena",         "KurzMn",   "SmerPlatby",
              "Druh",           "ZpracovatDPH", "DatumDPH",      "DPHz",         "ZaklDPHz", "FirmaNazev",
              "FirmaJmeno",     "FirmaICO",     "DovozVyvoz",    "Text",         "Poznamka", "Agenda",
              "ZpusobUctovani", "Uctovano",     "Stredisko",     "ParZnak"})
            hodnoty << pz.FieldByName(QLatin1String(pole))->AsString();
        radky << hodnoty.join(u'|');
    }
    // Documents get new numbers within their series and the old number is kept in the note: FAV123
    // becomes FAV0001. The refused XYZ7 uses up no number, so FAV9 follows as FAV0002.
    EXPECT_EQ(radky, (QStringList{
                         "FAV0001|FAV|0001|5.3.2003|19.3.2003|12345|0308|12100|12100|CZK|1|P|P|True|5.3.2003|"
                         "2100|10000|Alfa|Novák|12345678|True|Zboží|pozn.(FAV123)|PZ|?|N|S1|P1",
                         "FAV0002|FAV|0002|5.3.2003|19.3.2003|778899||500|12500||1|V|V|False||0|0||||False|"
                         "Zboží|pozn.(FAV9)|PZ|?|N|S1|P1",
                         // A blank currency without a foreign amount: the amount in crowns.
                         "FAV0003|FAV|0003|5.3.2003|19.3.2003|||1000|1000||1|V|V|False||0|0||||False|"
                         "Zboží|pozn.(FAV10)|PZ|?|N|S1|P1"}));
    // A missing series is a record passed over, not an error: the log names the document and has
    // no line with the number of errors, unlike the log of the chart with its refused account.
    EXPECT_EQ(Log(), QStringLiteral("Import pohledávek a závazků\r\n"
                                    "Doklad XYZ7 nemá v dokladových řadách odpovídající řadu.\r\n"
                                    "přeneseno záznamů: 3\r\nnepřeneseno: 1\r\n\r\n"));
    EXPECT_EQ(pz.MarkedRows()->Count(), 3);
}

TEST_F(KelmImportTest, TheServerFolderComesFromTheParameterTable) {
    Tabulka("Varnel6", "GPAR", false);
    Radek("Varnel6", {"GPAR", 0, "A", "CestaNaServer", 40, 0, 0});
    // The layout of version 7 has a field of another name, so the lookup of CestaNaServer fails
    // although the table itself is described.
    Tabulka("Varnel7", "GPAR", false);
    Radek("Varnel7", {"GPAR", 0, "A", "JinaCesta", 40, 0, 0});
    const struct {
        int verze;
        QByteArray soubor; // null: no file
        bool ok;
        const char *cesta;
        const char *box;
    } cases[] = {
        {6, Soubor({Text(" F:\\VARNEL ", 40)}, 40), true, "F:\\VARNEL\\", nullptr},
        {6, Soubor({Text("F:\\VARNEL\\", 40)}, 40), true, "F:\\VARNEL\\", nullptr},
        {6, Soubor({Text("", 40)}, 40), true, "", nullptr},
        {6, Soubor({}, 40), true, "", nullptr},
        {7, Soubor({Text("F:\\", 40)}, 40), false, "", "Nenalezeny definice údajů tabulky GPar."},
        {6, QByteArray(), false, "", "Nelze otevřít GPAR.000."},
        {6, Soubor({Text("F:\\", 40)}, 40) + "x", false, "", "Nelze otevřít GPAR.000."},
    };
    // The path is trimmed and ends with exactly one backslash: " F:\VARNEL " gains one,
    // "F:\VARNEL\" gets no second. An empty path stays empty, and a file without records also
    // succeeds with an empty path. One byte too many after the record is enough for the file to be
    // refused.
    for (const auto &c : cases) {
        const QString gpar = instalace + QStringLiteral("/DATAPRG/GPAR.000");
        // The file of the previous round has to go, otherwise the case without a file would find
        // it.
        QFile::remove(gpar);
        if (!c.soubor.isNull())
            Zapis(gpar, c.soubor);
        if (c.box)
            m_boxes.push(IDOK);
        TVarnel5xCatalog katalog(instalace, c.verze);
        // The old value shows that the function empties the result also when it fails, so a caller
        // can't go on with a stale path.
        QString cesta = QStringLiteral("stará");
        EXPECT_EQ(ZjistiCestuNaServer(katalog, c.verze, data1, cesta), c.ok) << c.cesta;
        EXPECT_EQ(cesta, QString::fromUtf8(c.cesta));
        if (c.box) {
            EXPECT_EQ(m_boxes.texts().last(), QString::fromUtf8(c.box));
        }
    }
}

} // namespace
