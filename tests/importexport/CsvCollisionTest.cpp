// The cash desk's file imported again over the documents it came from, in a household and in a
// double-entry unit, through the wizard as a user runs it: with "keep the old record" every line
// is listed as colliding and nothing changes; with "overwrite" each document takes the file's
// values by its own save, its posting and the series' totals as they were; with "create new" each
// line becomes a new document of its own series, also from the node of every series, and the
// window's balance counts it. No collision leaves a document in edit or a journal row behind. The
// maintenance the import offers leaves the household of the import open, also when another
// household is registered.

#include "CsvUnitFixture.h"

#include "agendas/AgendasSetup.h"
#include "agendas/FormCPokladna.h"
#include "forms/FormShowRTF.h"
#include "forms/FormsProviders.h"
#include "importexport/CsvImport.h"
#include "importexport/CsvSoubor.h"
#include "importexport/ImportExportProviders.h"
#include "lib/FDBGrid.h"
#include "lib/FileUtils.h"
#include "platform/core/Cp1250.h"
#include "platform/core/Formatting.h"
#include "registers/AgendaServices.h"
#include "registers/SeriesNavigator.h"
#include "system/RightsCatalogue.h"

#include "ui_FormImportCSVPruv.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeWidget>

#include <optional>
#include <utility>

namespace {

class CsvCollisionTest : public CsvJednotkaTest {
protected:
    // The unit of the kind with three cash documents of January 2025, each posted by its save.
    void Jednotka(const QString &kind) {
        OtevriSCsv(kind, false, {EntitaImport, EntitaPokladna, EntitaBankovniVypisy, EntitaDenik});
        if (HasFatalFailure())
            return;
        RegisterCPokladnaForm(FormsHost());
        RowsC(QStringLiteral("CPOKL.DB"),
              {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "KdyUcPripad", "Druh", "SmerPlatby",
               "Sloupec", "Castka", "Kurz", "KurzMn", "CastkaVlastni", "Text", "ZpusobUctovani", "Uctovano",
               "ZpracovatDPH", "SlozenyDokl", "UcetMD", "UcetD"},
              {{"PK", "0001", "PK0001", "2.1.2025", "2.1.2025", "PRI", "P", "01", "20000", "1", "1", "20000",
                "Výplata", "A", "N", "False", "False", "211000", "602000"},
               {"PK", "0002", "PK0002", "6.1.2025", "6.1.2025", "VYD", "V", "02", "1500", "1", "1", "1500",
                "Nákup", "A", "N", "False", "False", "311000", "211000"},
               {"PK", "0003", "PK0003", "9.1.2025", "9.1.2025", "VYD", "V", "02", "99,5", "1", "1", "99,5",
                "Drobné", "A", "N", "False", "False", "311000", "211000"}});
        RowsC(QStringLiteral("CBANKA.DB"),
              {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "Kurz", "KurzMn"},
              {{"BU", "0001", "BU0001", "31.1.2025", "1", "1"}});
        RowsC(QStringLiteral("CBANKAP.DB"),
              {"DoklRada", "DoklCislo", "Klic", "KdyUcPripad", "Druh", "SmerPlatby", "Sloupec", "Castka",
               "CastkaVlastni", "Text", "ZpusobUctovani", "Uctovano", "UcetMD", "UcetD"},
              {{"BU", "0001", "1", "31.1.2025", "PRI", "P", "01", "300", "300", "Úrok", "A", "N", "221000",
                "602000"},
               {"BU", "0001", "2", "31.1.2025", "VYD", "V", "02", "45", "45", "Poplatek", "A", "N", "311000",
                "221000"}});
        CloseFirma();
        ASSERT_TRUE(SwitchFirmaByIdMsg(firmaId, false));
        c->NastavPotvrzovani(false, false);
        l->NastavPotvrzovani(false, false);
        c->taPokladna->Open();
        UlozVse(c->taPokladna);
        ASSERT_EQ(Radky(unit + QStringLiteral("/CDATA/S"), "CPOKL.DB", {"Uctovano"}),
                  QStringList(3, QStringLiteral("A")));
        ASSERT_EQ(Radky(unit + QStringLiteral("/CDATA/S"), "CDENIK.DB", {"Doklad"}).size(), 3);
    }

    // The cash window on the node of the series (PK; "*": every series) with its grid holding
    // the focus.
    TfmAbsDb *Okno(const char *rada = "PK") { return OknoSMrizkou("TfmCPokladna", c->dsPokladna, rada); }

    // Every row of module C's tables, the series' totals and the chart's turnovers.
    QMap<QString, QStringList> Stav() {
        QMap<QString, QStringList> stav = Radky(unit + QStringLiteral("/CDATA/S"), {QStringLiteral("UID")});
        stav.insert(QStringLiteral("LDOKLADY"), Radky(unit + QStringLiteral("/LDATA/S"), "LDOKLADY.DB",
                                                      {"Rada", "PS", "Prijem", "Vydej"}));
        stav.insert(QStringLiteral("LROZVRH"), Radky(unit + QStringLiteral("/LDATA/S"), "LROZVRH.DB",
                                                     {"Ucet", "PSMD", "PSD", "ObratMD", "ObratD"}));
        return stav;
    }

    // Every table of the state (Stav) holds what is expected of it.
    void OcekavejStav(const QMap<QString, QStringList> &ocekavany) {
        const QMap<QString, QStringList> po = Stav();
        for (auto it = ocekavany.cbegin(); it != ocekavany.cend(); ++it)
            EXPECT_EQ(po.value(it.key()), it.value()) << it.key().toStdString();
    }

    // The documents of the series (PK; "*": every series) exported with the fields the wizard
    // proposes.
    QString Export(const char *rada = "PK") {
        const QString path = unit + QStringLiteral("/pokladna.csv");
        TfmAbsDb *f = Okno(rada);
        EXPECT_NE(f, nullptr);
        if (f) {
            DialogDriver driver = PruvodceSNavrhem(path);
            f->RecordCommand(QStringLiteral("miDataExport"));
        }
        ZavriOkna();
        return path;
    }

    // The file imported with the collision choice from the window on the node of the series, the
    // wizard's boxes answered in turn; the error list and every box, the maintenance's question
    // answered No (or Yes, and its dialog closed with OK as it offers itself), and the window's
    // status line after the import.
    void Import(const QString &path, QRadioButton *Ui::fmImportCSVPruv::*volba,
                std::initializer_list<int> odpovedi, QStringList &chyby, QStringList &texty,
                const char *rada = "PK", QString *stav = nullptr, bool sUdrzbou = false) {
        TfmAbsDb *f = Okno(rada);
        ASSERT_NE(f, nullptr);
        ImportujSoubor(f, path, volba, odpovedi, chyby, texty, sUdrzbou);
        if (stav)
            *stav = f->StatusPanel(2)->text();
        EXPECT_EQ(c->taPokladna->State(), dsBrowse);
        EXPECT_EQ(c->taDenik->State(), dsBrowse);
        ZavriOkna();
    }

    void KeepsTheOldRecords() {
        const QString path = Export();
        const QMap<QString, QStringList> pred = Stav();
        QStringList chyby, texty;
        Import(path, &Ui::fmImportCSVPruv::rbKVKeepOld, {}, chyby, texty);
        // Each line of the file listed with its collision.
        ASSERT_EQ(chyby.size(), 6) << chyby.join(u'\n').toStdString();
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(chyby.at(2 * i).startsWith(QStringLiteral("Řádek nebyl importován \"")));
            EXPECT_TRUE(chyby.at(2 * i).contains(QStringLiteral("PK000%1").arg(i + 1)));
            EXPECT_EQ(chyby.at(2 * i + 1), QStringLiteral("- v tabulce již existuje odpovídající záznam."));
        }
        for (const QString &text : texty)
            EXPECT_FALSE(text.startsWith(QStringLiteral("Import dat nebyl proveden"))) << text.toStdString();
        OcekavejStav(pred);
    }

    void OverwritesTheRecords() {
        const QString path = Export();
        // The text of PK0002 changed in the file, quotes and a separator in it.
        QFile soubor(path);
        ASSERT_TRUE(soubor.open(QIODevice::ReadOnly));
        QByteArray obsah = soubor.readAll();
        soubor.close();
        const QByteArray stary = ";" + cp1250::encode(QStringLiteral("Nákup")) + ";";
        ASSERT_EQ(obsah.count(stary), 1) << obsah.toStdString();
        obsah.replace(stary, ";" + cp1250::encode(QStringLiteral("\"Nákup \"\"U Lípy\"\"; chléb\"")) + ";");
        ASSERT_TRUE(soubor.open(QIODevice::WriteOnly | QIODevice::Truncate));
        soubor.write(obsah);
        soubor.close();
        // What the documents' saves give: the text in the document and in its journal row, every
        // total as it was.
        QMap<QString, QStringList> ocekavany = Stav();
        for (const QString &tabulka : {QStringLiteral("CPOKL.DB"), QStringLiteral("CDENIK.DB")}) {
            ASSERT_TRUE(ocekavany.contains(tabulka));
            for (QString &radek : ocekavany[tabulka])
                radek.replace(QStringLiteral("|Nákup|"), QStringLiteral("|Nákup \"U Lípy\"; chléb|"));
        }
        QStringList chyby, texty;
        Import(path, &Ui::fmImportCSVPruv::rbKVOverwrite, {IDOK}, chyby, texty);
        EXPECT_EQ(chyby, QStringList());
        EXPECT_EQ(texty, (QStringList{QStringLiteral("Import dat byl proveden."),
                                      QStringLiteral("Doporučujeme provést údržbu dat po každém importu "
                                                     "dat.\n\nChcete provést údržbu dat?")}));
        OcekavejStav(ocekavany);
    }

    // "Create new" from the window on the node of the series: each line becomes a new document of
    // its own series under the next free number, designated by it, posted by its save; the
    // series' totals count both, and the window's balance counts the stored documents.
    void CreatesNewRecords(const char *rada) {
        const QString path = Export();
        const QStringList pred =
            Radky(unit + QStringLiteral("/LDATA/S"), "LDOKLADY.DB", {"Rada", "Prijem", "Vydej"})
                .filter(QStringLiteral("PK|"));
        QStringList chyby, texty;
        QString stav;
        Import(path, &Ui::fmImportCSVPruv::rbKVCreateNew, {IDOK}, chyby, texty, rada, &stav);
        EXPECT_EQ(chyby, QStringList());
        for (const QString &text : texty)
            EXPECT_FALSE(text.startsWith(QStringLiteral("Import dat nebyl proveden"))) << text.toStdString();
        const QString slozka = unit + QStringLiteral("/CDATA/S");
        double zustatek = 0;
        for (const QString &radek : Radky(slozka, "CPOKL.DB", {"SmerPlatby", "CastkaVlastni"})) {
            const double castka = radek.section(u'|', 1).replace(u',', u'.').toDouble();
            zustatek += radek.startsWith(u'P') ? castka : -castka;
        }
        EXPECT_DOUBLE_EQ(zustatek, 2 * (20000 - 1599.5));
        EXPECT_TRUE(stav.startsWith(QStringLiteral("Zůstatek %1 ").arg(FormatCisloN(zustatek, 9))))
            << stav.toStdString();
        const QStringList doklady =
            Radky(slozka, "CPOKL.DB", {"DoklRada", "DoklCislo", "Doklad", "Uctovano"});
        EXPECT_EQ(doklady, (QStringList{"PK|0001|PK0001|A", "PK|0002|PK0002|A", "PK|0003|PK0003|A",
                                        "PK|0004|PK0004|A", "PK|0005|PK0005|A", "PK|0006|PK0006|A"}));
        EXPECT_EQ(Radky(slozka, "CDENIK.DB", {"Doklad"}),
                  (QStringList{"PK0001", "PK0002", "PK0003", "PK0004", "PK0005", "PK0006"}));
        // The series' income and expense grow by the documents' amounts.
        const auto radaPK = [this] {
            return Radky(unit + QStringLiteral("/LDATA/S"), "LDOKLADY.DB", {"Rada", "Prijem", "Vydej"})
                .filter(QStringLiteral("PK|"));
        };
        const auto castka = [](const QString &radek, int i) {
            return radek.split(u'|').value(i).replace(u',', u'.').toDouble();
        };
        const QStringList po = radaPK();
        ASSERT_EQ(po.size(), 1);
        ASSERT_EQ(pred.size(), 1);
        EXPECT_DOUBLE_EQ(castka(po[0], 1), castka(pred[0], 1) + 20000) << po[0].toStdString();
        EXPECT_DOUBLE_EQ(castka(po[0], 2), castka(pred[0], 2) + 1599.5) << po[0].toStdString();
    }
};

TEST_F(CsvCollisionTest, AHouseholdKeepsItsDocumentsAndListsEachLine) {
    Jednotka(QStringLiteral("H"));
    ASSERT_FALSE(HasFatalFailure());
    KeepsTheOldRecords();
}

TEST_F(CsvCollisionTest, ADoubleEntryUnitKeepsItsDocumentsAndListsEachLine) {
    Jednotka(QStringLiteral("P"));
    ASSERT_FALSE(HasFatalFailure());
    KeepsTheOldRecords();
}

TEST_F(CsvCollisionTest, AHouseholdsDocumentsAreOverwrittenByTheirSaves) {
    Jednotka(QStringLiteral("H"));
    ASSERT_FALSE(HasFatalFailure());
    OverwritesTheRecords();
}

TEST_F(CsvCollisionTest, ADoubleEntryUnitsDocumentsAreOverwrittenByTheirSaves) {
    Jednotka(QStringLiteral("P"));
    ASSERT_FALSE(HasFatalFailure());
    OverwritesTheRecords();
}

// A document whose journal rows the user changed by hand, overwritten from the file with a new
// text: its save's question takes its default "Ne", the rows stay as the user left them, and the
// question is listed with the line; the other documents, which the file leaves as they are, are
// not saved again.
TEST_F(CsvCollisionTest, AnOverwrittenDocumentPostedByHandKeepsItsRowsAndListsTheQuestion) {
    Jednotka(QStringLiteral("P"));
    ASSERT_FALSE(HasFatalFailure());
    const QString path = Export();
    {
        QFile soubor(path);
        ASSERT_TRUE(soubor.open(QIODevice::ReadOnly));
        QByteArray obsah = soubor.readAll();
        soubor.close();
        const QByteArray stary = cp1250::encode(QStringLiteral(";Nákup;"));
        ASSERT_EQ(obsah.count(stary), 1) << obsah.toStdString();
        obsah.replace(stary, ";Potraviny;");
        ASSERT_TRUE(soubor.open(QIODevice::WriteOnly | QIODevice::Truncate));
        soubor.write(obsah);
    }
    {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QStringLiteral("CPOKL.DB"));
        t.Open();
        ASSERT_TRUE(t.Locate(QStringLiteral("Doklad"), QStringLiteral("PK0002")));
        t.Edit();
        t.FieldByName(QStringLiteral("Uctovano"))->SetAsString(QStringLiteral("R"));
        t.Post();
    }
    QMap<QString, QStringList> pred = Stav();
    for (QString &radek : pred[QStringLiteral("CPOKL.DB")])
        radek.replace(QStringLiteral("|Nákup|"), QStringLiteral("|Potraviny|"));
    QStringList chyby, texty;
    Import(path, &Ui::fmImportCSVPruv::rbKVOverwrite, {}, chyby, texty);
    ASSERT_EQ(chyby.size(), 2) << chyby.join(u'\n').toStdString();
    EXPECT_TRUE(chyby[0].startsWith(QStringLiteral("Řádek byl importován \"")) &&
                chyby[0].contains(QStringLiteral("PK0002")))
        << chyby[0].toStdString();
    EXPECT_EQ(chyby[1],
              QStringLiteral("- otázka „Účtování v deníku bylo ručně změněno nebo rozúčtováno, zaúčtovat "
                             "znovu?“: odpověď „Ne“, účtování změněné ručně zůstalo v deníku."));
    OcekavejStav(pred);
}

TEST_F(CsvCollisionTest, AHouseholdCreatesNewDocuments) {
    Jednotka(QStringLiteral("H"));
    ASSERT_FALSE(HasFatalFailure());
    CreatesNewRecords("PK");
}

// From the node of every series the documents keep their series; only their numbers are new.
TEST_F(CsvCollisionTest, ADoubleEntryUnitCreatesNewDocumentsFromEverySeries) {
    Jednotka(QStringLiteral("P"));
    ASSERT_FALSE(HasFatalFailure());
    CreatesNewRecords("*");
}

// Two households, this year's and the next year's: the maintenance that an import in this
// year's household offers ("Ano", "OK") leaves it open, so that a cash document typed next is
// stored in it. The maintenance of the menu run once while the household was the only one
// checks only the open unit in the later one.
TEST_F(CsvCollisionTest, TheMaintenanceAfterAnImportLeavesTheHouseholdOpenAndTheNextDocumentInIt) {
    Jednotka(QStringLiteral("H"));
    ASSERT_FALSE(HasFatalFailure());
    // The windows keep their settings for the user, as in the program.
    SystemApp().BoUser().SetPrihlasen(true);
    QFile::remove(FormsHost().UserIniFileName());
    SpustUdrzbu();
    ASSERT_EQ(SystemApp().Providers().UnitData().CurrentFirmaID(), firmaId);
    const QString dalsi = Root(QStringLiteral("DATA/Novak2025"));
    ASSERT_GT(DruhaDomacnost(dalsi), 0);
    const QMap<QString, QStringList> dalsiPred =
        Radky(dalsi + QStringLiteral("/CDATA/S"), {QStringLiteral("UID")});

    const QString path = Export();
    QStringList chyby, texty;
    Import(path, &Ui::fmImportCSVPruv::rbKVCreateNew, {IDOK}, chyby, texty, "PK", nullptr, true);
    EXPECT_EQ(chyby, QStringList());
    EXPECT_EQ(SystemApp().Providers().UnitData().CurrentFirmaID(), firmaId)
        << SystemApp().Providers().UnitData().FirmaOznaceni().toStdString();

    // A cash document of this year typed next, as the cash window saves it.
    c->NastavPotvrzovani(false, false);
    l->NastavPotvrzovani(false, false);
    ASSERT_NE(Okno(), nullptr);
    // The series' next number is past the documents the import made: it is free.
    c->taPokladna->Append();
    P("KdyVystaveno")->SetAsDateTime(TDateTime::encodeDate(2024, 12, 20));
    P("Druh")->SetAsString(QStringLiteral("PRI"));
    P("Text")->SetAsString(QStringLiteral("Vánoční prémie"));
    P("UcetMD")->SetAsString(QStringLiteral("211000"));
    P("UcetD")->SetAsString(QStringLiteral("602000"));
    P("CastkaVlastni")->SetAsFloat(800);
    c->taPokladna->Post();
    const QString doklad = P("Doklad")->AsString();
    EXPECT_EQ(doklad, QStringLiteral("PK0007"));
    ZavriOkna();
    EXPECT_TRUE(Radky(unit + QStringLiteral("/CDATA/S"), "CPOKL.DB", {"Doklad", "Text"})
                    .contains(doklad + QStringLiteral("|Vánoční prémie")));
    EXPECT_TRUE(Radky(unit + QStringLiteral("/CDATA/S"), "CDENIK.DB", {"Doklad"}).contains(doklad));
    // The next year's household has got nothing.
    EXPECT_EQ(Radky(dalsi + QStringLiteral("/CDATA/S"), {QStringLiteral("UID")}), dalsiPred);
}

// The items of a statement imported again over themselves: each collides before its save, so
// neither the statement nor the journal is touched.
TEST_F(CsvCollisionTest, BankItemsKeepTheirStatementAsItWas) {
    Jednotka(QStringLiteral("H"));
    ASSERT_FALSE(HasFatalFailure());
    TFTable *t = c->taBankaP;
    t->Open();
    TDataSource *master = t->MasterSource();
    t->SetMasterSource(nullptr);
    std::vector<TField *> pole;
    for (TField *field : t->Fields())
        if (field->FieldKind() == fkData)
            pole.push_back(field);
    const QString path = unit + QStringLiteral("/polozky.csv");
    QString error, text;
    ASSERT_TRUE(csv::ExportujDataSet(t, pole, path, {}, error)) << error.toStdString();
    t->SetMasterSource(master);
    ASSERT_TRUE(csv::NactiText(path, text, error)) << error.toStdString();
    const QMap<QString, QStringList> pred = Stav();
    csv::TCsvImport import(t);
    import.SetText(text);
    import.SetFormat(u';', u'"');
    const csv::TVysledekImportu r = import.Importuj(*c, 10, csv::TKolize::PonechatPuvodni, false);
    EXPECT_EQ(r.Importovano, 0);
    EXPECT_EQ(r.PocetChyb, 2);
    EXPECT_EQ(r.Chyby.value(1), QStringLiteral("- v tabulce již existuje odpovídající záznam."));
    EXPECT_EQ(c->taBanka->State(), dsBrowse);
    EXPECT_EQ(t->State(), dsBrowse);
    OcekavejStav(pred);
}

// Two households, the second's folder a copy of the first's: a cash document typed in the first
// in a series the second lacks, then one typed under the number 0012 of the series both have.
// After each, the second household's documents exported, deleted and imported back: no box, and
// its series keeps the next number its own documents give it (0004), whatever the first typed.
TEST_F(CsvCollisionTest, AnImportMovesOnlyTheSeriesOfItsOwnDocuments) {
    Jednotka(QStringLiteral("H"));
    ASSERT_FALSE(HasFatalFailure());
    const QString druha = Root(QStringLiteral("DATA/Novak2025"));
    const int druhaId = DruhaDomacnost(druha);
    ASSERT_GT(druhaId, 0);
    const auto rady = [&] {
        return Radky(druha + QStringLiteral("/LDATA/S"), "LDOKLADY.DB", {"Rada", "PristiCislo"});
    };
    const QStringList radyPred = rady();
    ASSERT_TRUE(radyPred.contains(QStringLiteral("PK|0004"))) << radyPred.join(u' ').toStdString();
    // The first household's second cash series, and its series PK at the number 0012.
    Zapis("LDOKLADY.DB",
          {{"Rada", "PV"}, {"Agenda", "P"}, {"PristiCislo", "0005"}, {"Mena", "CZK"}, {"Ucet", "211000"}});
    Zapis("LDOKLADY.DB", {{"Rada", "PK"}, {"PristiCislo", "0012"}});
    for (const auto &[rada, doklad] : {std::pair{"PV", "PV0005"}, std::pair{"PK", "PK0012"}}) {
        SCOPED_TRACE(rada);
        CloseFirma();
        ASSERT_TRUE(SwitchFirmaByIdMsg(firmaId, false));
        c->NastavPotvrzovani(false, false);
        l->NastavPotvrzovani(false, false);
        ASSERT_NE(Okno(rada), nullptr);
        c->taPokladna->Append();
        P("KdyVystaveno")->SetAsDateTime(TDateTime::encodeDate(2025, 1, 20));
        P("Druh")->SetAsString(QStringLiteral("PRI"));
        P("Text")->SetAsString(QStringLiteral("Prémie"));
        P("CastkaVlastni")->SetAsFloat(800);
        c->taPokladna->Post();
        EXPECT_EQ(P("Doklad")->AsString(), QLatin1String(doklad));
        ZavriOkna();

        CloseFirma();
        ASSERT_TRUE(SwitchFirmaByIdMsg(druhaId, false));
        c->NastavPotvrzovani(false, false);
        l->NastavPotvrzovani(false, false);
        const QString path = Export();
        ASSERT_NE(Okno(), nullptr);
        for (c->taPokladna->First(); !c->taPokladna->IsEmpty();)
            c->taPokladna->Delete();
        ZavriOkna();
        ASSERT_EQ(Radky(druha + QStringLiteral("/CDATA/S"), "CPOKL.DB", {"Doklad"}), QStringList());
        QStringList chyby, texty;
        Import(path, &Ui::fmImportCSVPruv::rbKVKeepOld, {IDOK}, chyby, texty);
        EXPECT_EQ(chyby, QStringList());
        EXPECT_EQ(texty, (QStringList{QStringLiteral("Import dat byl proveden."),
                                      QStringLiteral("Doporučujeme provést údržbu dat po každém importu "
                                                     "dat.\n\nChcete provést údržbu dat?")}));
        EXPECT_EQ(Radky(druha + QStringLiteral("/CDATA/S"), "CPOKL.DB", {"Doklad"}),
                  (QStringList{"PK0001", "PK0002", "PK0003"}));
        EXPECT_EQ(rady(), radyPred);
    }
}

// A file whose numbers come out of order (PK0001, PK0009, PK0006) moves the series' next number
// as saving them one by one does: past the highest, 0010, never back to 0007.
TEST_F(CsvCollisionTest, AnImportMovesItsSeriesPastItsHighestNumber) {
    Jednotka(QStringLiteral("H"));
    ASSERT_FALSE(HasFatalFailure());
    const QString path = Export();
    ASSERT_NE(Okno(), nullptr);
    for (c->taPokladna->First(); !c->taPokladna->IsEmpty();)
        c->taPokladna->Delete();
    ZavriOkna();
    {
        QFile soubor(path);
        ASSERT_TRUE(soubor.open(QIODevice::ReadOnly));
        QByteArray obsah = soubor.readAll();
        soubor.close();
        for (const auto &[z, na] : {std::pair{"\nPK;0002;PK0002;", "\nPK;0009;PK0009;"},
                                    std::pair{"\nPK;0003;PK0003;", "\nPK;0006;PK0006;"}}) {
            ASSERT_GT(obsah.indexOf(z), 0) << obsah.toStdString();
            obsah.replace(z, na);
        }
        ASSERT_TRUE(soubor.open(QIODevice::WriteOnly | QIODevice::Truncate));
        soubor.write(obsah);
    }
    QStringList chyby, texty;
    Import(path, &Ui::fmImportCSVPruv::rbKVKeepOld, {IDOK}, chyby, texty);
    EXPECT_EQ(chyby, QStringList());
    EXPECT_EQ(Radky(unit + QStringLiteral("/CDATA/S"), "CPOKL.DB", {"Doklad", "Uctovano"}),
              (QStringList{"PK0001|A", "PK0006|A", "PK0009|A"}));
    const QStringList rady = Radky(unit + QStringLiteral("/LDATA/S"), "LDOKLADY.DB", {"Rada", "PristiCislo"});
    EXPECT_TRUE(rady.contains(QStringLiteral("PK|0010"))) << rady.join(u' ').toStdString();
}

// From the node of every series, "create new" numbers each document within its own series: the
// copies of PK0001-PK0003 are PK0004-PK0006 and the copy of PV0001 is PV0002, and each series'
// next number is past its own documents.
TEST_F(CsvCollisionTest, NewDocumentsFromEverySeriesTakeTheNextNumbersOfTheirOwnSeries) {
    Jednotka(QStringLiteral("P"));
    ASSERT_FALSE(HasFatalFailure());
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
         {"Rada", "Agenda", "PristiCislo", "Mena", "Ucet"}, {{"PV", "P", "0002", "CZK", "211000"}});
    RowsC(QStringLiteral("CPOKL.DB"),
          {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "KdyUcPripad", "Druh", "SmerPlatby", "Sloupec",
           "Castka", "Kurz", "KurzMn", "CastkaVlastni", "Text", "ZpusobUctovani", "Uctovano", "ZpracovatDPH",
           "SlozenyDokl", "UcetMD", "UcetD"},
          {{"PV", "0001", "PV0001", "3.1.2025", "3.1.2025", "PRI", "P", "01", "500", "1", "1", "500", "Vklad",
            "A", "N", "False", "False", "211000", "602000"}});
    CloseFirma();
    ASSERT_TRUE(SwitchFirmaByIdMsg(firmaId, false));
    c->NastavPotvrzovani(false, false);
    l->NastavPotvrzovani(false, false);
    UlozVse(c->taPokladna);
    const QString path = Export("*");
    QStringList chyby, texty;
    Import(path, &Ui::fmImportCSVPruv::rbKVCreateNew, {IDOK}, chyby, texty, "*");
    EXPECT_EQ(chyby, QStringList());
    const QString slozka = unit + QStringLiteral("/CDATA/S");
    EXPECT_EQ(Radky(slozka, "CPOKL.DB", {"Doklad", "Uctovano"}),
              (QStringList{"PK0001|A", "PK0002|A", "PK0003|A", "PK0004|A", "PK0005|A", "PK0006|A", "PV0001|A",
                           "PV0002|A"}));
    const QStringList rady = Radky(unit + QStringLiteral("/LDATA/S"), "LDOKLADY.DB", {"Rada", "PristiCislo"});
    EXPECT_TRUE(rady.contains(QStringLiteral("PK|0007"))) << rady.join(u' ').toStdString();
    EXPECT_TRUE(rady.contains(QStringLiteral("PV|0003"))) << rady.join(u' ').toStdString();
}

// A document deleted after its number was given out leaves the number behind: "create new" gives
// the copies of the documents left what typed new documents take, the series' next number (0004)
// on, never PK0003 again.
TEST_F(CsvCollisionTest, NewDocumentsNeverTakeTheNumberOfOneJustDeleted) {
    Jednotka(QStringLiteral("H"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(Okno(), nullptr);
    ASSERT_TRUE(c->taPokladna->Locate(QStringLiteral("Doklad"), QStringLiteral("PK0003")));
    c->taPokladna->Delete();
    ZavriOkna();
    const QString path = Export();
    QStringList chyby, texty;
    Import(path, &Ui::fmImportCSVPruv::rbKVCreateNew, {IDOK}, chyby, texty);
    EXPECT_EQ(chyby, QStringList());
    EXPECT_EQ(Radky(unit + QStringLiteral("/CDATA/S"), "CPOKL.DB", {"Doklad", "Text"}),
              (QStringList{"PK0001|Výplata", "PK0002|Nákup", "PK0004|Výplata", "PK0005|Nákup"}));
    const QStringList rady = Radky(unit + QStringLiteral("/LDATA/S"), "LDOKLADY.DB", {"Rada", "PristiCislo"});
    EXPECT_TRUE(rady.contains(QStringLiteral("PK|0006"))) << rady.join(u' ').toStdString();
}

} // namespace
