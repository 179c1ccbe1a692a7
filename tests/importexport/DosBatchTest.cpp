// The import of DOS posting batches: the batch files found and deleted whatever their letter
// case, the source version and data subfolder of an installation, and the run of the phases under
// its window, started once the window shows: a Storno clicked in its second phase is heard between
// two records and ends it at the next one with the first phase marked done; a phase that fails
// shows its error once and starts no further phase. The payroll frame ends its empty transfer as
// imported.

#include "importexport/DosZdroj.h"
#include "importexport/FormPrgsImpDavky.h"
#include "importexport/FormPrgsImportV58.h"
#include "importexport/ImportDavky.h"
#include "platform/core/Exceptions.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/WidgetApp.h"

#include "ui_FormPrgsImpDavky.h"
#include "ui_FormPrgsImportV58.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

void SouborDavky(const QString &cesta, const QByteArray &obsah = QByteArray("x")) {
    QDir().mkpath(QFileInfo(cesta).path());
    QFile f(cesta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(obsah);
}

// The units of a run over the folder, each ended after the result as the phases end them (here
// without the unit's databases: only the mark's own transaction).
QStringList Uklid(const QString &slozka, TVysledekDavky vysledek, const QDateTime &kdy) {
    for (const std::vector<int> &skupiny :
         {std::vector<int>{SkupinaPZ}, std::vector<int>{SkupinaDen, SkupinaDen1}}) {
        TPrenosDavky prenos(slozka, skupiny, kdy);
        if (!prenos.MaSoubory())
            continue;
        prenos.Zacni({});
        prenos.Dokonci(vysledek);
    }
    return RadkyDavky(slozka, vysledek);
}

// Lets the window's thread work until the condition holds (at most a few seconds).
template <class F> bool Dokud(F podminka) {
    QDeadlineTimer limit(10000);
    while (!podminka() && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return podminka();
}

TEST(DosBatchTest, BatchFilesAreFoundAndDeletedWhateverTheirCase) {
    QTemporaryDir dir;
    const QString s = dir.path();
    EXPECT_FALSE(JeDavka(s));
    // Only the journal's batch: still a batch.
    SouborDavky(s + "/davden.000");
    SouborDavky(s + "/DAVDEN1.X00");
    SouborDavky(s + "/DAVPZ.t00");
    SouborDavky(s + "/GROZVRH.000");
    EXPECT_TRUE(JeDavka(s));
    TVysledekDavky vse;
    for (TImportSouhrn *t : {&vse.PZ, &vse.Den, &vse.Den1})
        t->Otevrena = t->Dokoncena = true;
    EXPECT_EQ(Uklid(s, vse, QDateTime::currentDateTime()), QStringList());
    EXPECT_FALSE(JeDavka(s));
    EXPECT_EQ(QDir(s).entryList(QDir::Files), QStringList{"GROZVRH.000"});
}

// What the run made of each table decides what happens to its files: all transferred deleted,
// nothing written kept, partly written moved aside (DAVDEN1 together with DAVDEN).
TEST(DosBatchTest, ABatchFileGoesOnlyOnceAllItsRecordsAreInTheUnit) {
    const TImportSouhrn vse{true, true, 3, 0, 0};     // all transferred
    const TImportSouhrn prazdna{true, true, 0, 0, 0}; // an empty table read to its end
    const TImportSouhrn nic{};                        // not opened, or the phase never ran
    const TImportSouhrn odmitnuta{true, false, 0, 0, 0};
    const TImportSouhrn bezRady{true, true, 2, 1, 0}; // one record without its series
    const TImportSouhrn zastavena{true, false, 2, 0, 0};
    const TImportSouhrn nicNeproslo{true, true, 0, 2, 2};
    const QDateTime kdy(QDate(2024, 3, 5), QTime(14, 7, 9));
    const QString aside = QStringLiteral("Neprenesene/2024-03-05_140709/");
    struct Case {
        const char *popis;
        TVysledekDavky vysledek;
        QStringList zustava; // files left in the folder and under it
        QStringList radky;   // the first words of each line of the box
    };
    const Case cases[] = {
        {"all imported", {vse, vse, vse}, {}, {}},
        {"empty tables are imported whole", {prazdna, prazdna, prazdna}, {}, {}},
        {"a DAVPZ record without a series",
         {bezRady, vse, vse},
         {aside + "DAVPZ.000", aside + "DAVPZ.t00", aside + "DAVPZ.x00"},
         {"DAVPZ: soubory byly přesunuty do složky Neprenesene/2024-03-05_140709, nebyly přeneseny všechny "
          "záznamy (přeneseno: 2, nepřeneseno: 1, chyb: 0)."}},
        {"stopped in phase 1",
         {zastavena, nic, nic},
         {aside + "DAVPZ.000", aside + "DAVPZ.t00", aside + "DAVPZ.x00", "DAVDEN.000", "DAVDEN.t00",
          "DAVDEN.x00", "DAVDEN1.000", "DAVDEN1.x00"},
         {"DAVPZ: soubory byly přesunuty do složky Neprenesene/2024-03-05_140709, import tabulky nedoběhl do "
          "konce "
          "(přeneseno: 2).",
          "DAVDEN: soubory zůstaly ve složce dávky, tabulka nebyla načtena.",
          "DAVDEN1: soubory zůstaly ve složce dávky spolu s dávkou DAVDEN."}},
        {"DAVDEN refused",
         {vse, odmitnuta, nicNeproslo},
         {"DAVDEN.000", "DAVDEN.t00", "DAVDEN.x00", "DAVDEN1.000", "DAVDEN1.x00"},
         {"DAVDEN: soubory zůstaly ve složce dávky, nebyl zapsán žádný záznam.",
          "DAVDEN1: soubory zůstaly ve složce dávky spolu s dávkou DAVDEN."}},
        {"DAVDEN partly, DAVDEN1 matched whole",
         {vse, bezRady, vse},
         {aside + "DAVDEN.000", aside + "DAVDEN.t00", aside + "DAVDEN.x00"},
         {"DAVDEN: soubory byly přesunuty"}},
        {"DAVDEN partly, DAVDEN1 partly",
         {vse, bezRady, nicNeproslo},
         {aside + "DAVDEN.000", aside + "DAVDEN.t00", aside + "DAVDEN.x00", aside + "DAVDEN1.000",
          aside + "DAVDEN1.x00"},
         {"DAVDEN: soubory byly přesunuty", "DAVDEN1: soubory byly přesunuty"}},
        {"DAVDEN whole, DAVDEN1 of which nothing matched",
         {vse, vse, nicNeproslo},
         {aside + "DAVDEN1.000", aside + "DAVDEN1.x00"},
         {"DAVDEN1: soubory byly přesunuty"}},
        // Documents of the journal whose distribution was not read to its end are not kept.
        {"DAVDEN written, DAVDEN1 stopped",
         {vse, vse, zastavena},
         {"DAVDEN.000", "DAVDEN.t00", "DAVDEN.x00", "DAVDEN1.000", "DAVDEN1.x00"},
         {"DAVDEN: import nedoběhl do konce, z dávky nebylo nic zapsáno (načteno záznamů: 3); soubory "
          "zůstaly "
          "ve složce dávky.",
          "DAVDEN1: soubory zůstaly ve složce dávky spolu s dávkou DAVDEN."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.popis);
        QTemporaryDir dir;
        for (const char *f : {"DAVPZ.000", "DAVPZ.t00", "DAVPZ.x00", "DAVDEN.000", "DAVDEN.t00", "DAVDEN.x00",
                              "DAVDEN1.000", "DAVDEN1.x00"})
            SouborDavky(dir.path() + u'/' + QLatin1String(f));
        SouborDavky(dir.path() + "/GROZVRH.000");
        const QStringList radky = Uklid(dir.path(), c.vysledek, kdy);
        QStringList zustava;
        QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            zustava << QDir(dir.path()).relativeFilePath(it.next());
        zustava.sort();
        QStringList ocekavane = c.zustava + QStringList{"GROZVRH.000"};
        ocekavane.sort();
        EXPECT_EQ(zustava, ocekavane);
        ASSERT_EQ(radky.size(), c.radky.size()) << radky.join(u'\n').toStdString();
        for (qsizetype i = 0; i < radky.size(); ++i)
            EXPECT_TRUE(radky[i].startsWith(c.radky[i])) << radky[i].toStdString();
    }
}

TEST(DosBatchTest, ABatchFolderThatCannotBeWrittenIsLeftAsItIs) {
    QTemporaryDir dir;
    SouborDavky(dir.path() + "/DAVPZ.000");
    SouborDavky(dir.path() + "/DAVDEN.000");
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    if (QFileInfo(dir.path()).isWritable())
        GTEST_SKIP() << "the user may write into any folder";
    // Nothing is read into the unit from a batch whose files could not go after it.
    TPrenosDavky prenos(dir.path(), {SkupinaPZ}, QDateTime::currentDateTime());
    QString chyba;
    try {
        prenos.Zacni({});
    } catch (const Exception &e) {
        chyba = e.Message();
    }
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(chyba.startsWith("Do složky dávky ")) << chyba.toStdString();
    EXPECT_TRUE(chyba.endsWith(" nelze zapisovat: dávka nebyla převedena.")) << chyba.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{"DAVDEN.000", "DAVPZ.000"}));
}

TEST(DosBatchTest, SourceVersionAndDataSubfolderOfTheInstallation) {
    struct Case {
        qint64 trg;   // size of the version's marker file
        int verze;    // the source version
        QString data; // the data subfolder
    };
    for (const Case &c : {Case{560, 5, "FIRMA"}, Case{1601, 5, "V58DATA"}, Case{561, 6, "FIRMA"},
                          Case{424, 7, "FIRMA"}, Case{516, 8, "FIRMA"}, Case{526, 8, "FIRMA"}}) {
        QTemporaryDir dir;
        SouborDavky(dir.path() + "/v.rdb");
        SouborDavky(dir.path() + "/varnel0.trg", QByteArray(c.trg, 'x'));
        SouborDavky(dir.path() + "/VARNEL.INI", "[RunAs]\r\nV58LDIR=V58DATA\r\n");
        EXPECT_EQ(VerzeZdrojeDavky(dir.path()), c.verze) << c.trg;
        EXPECT_EQ(DatovaPodslozka(dir.path(), "FIRMA"), c.data) << c.trg;
    }
}

class DosBatchWindowTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(widgetApp()); }
    static bool Tucne(QLabel *l) { return l->font().bold(); }
    ScriptedResponder m_boxes;
};

TEST_F(DosBatchWindowTest, StornoInTheSecondPhaseStopsTheRunAtItsNextRecord) {
    TfmPrgsImpDavky *w = CreateForm<TfmPrgsImpDavky>();
    Ui::fmPrgsImpDavky &ui = w->Controls();
    bool tretiFaze = false;
    int zaznamy = 0;                   // records of DAVPZ after the click was queued
    std::optional<bool> tucnePriKliku; // the phase's label when the click came
    w->Spust({[](const TImportProgress &p) {
                  p(0, 2, "GDOKLADY");
                  p(1, 2, "GDOKLADY");
                  p(2, 2, "GDOKLADY");
              },
              [&](const TImportProgress &p) {
                  p(0, 100, "DAVPZ");
                  // The user's click, queued as a real one is: heard only between two records.
                  QTimer::singleShot(0, ui.btStorno, [&] {
                      tucnePriKliku = Tucne(ui.laPZ) && ui.laPZ->text() == "Pohledávky a závazky ...";
                      ui.btStorno->click();
                  });
                  for (int i = 1; i < 100; ++i) {
                      p(i, 100, "DAVPZ");
                      ++zaznamy;
                  }
              },
              [&](const TImportProgress &) { tretiFaze = true; }});
    EXPECT_FALSE(ui.btOK->isEnabled());
    EXPECT_FALSE(w->Vlakno()->Spusteno()); // not before the window shows
    w->show();
    ASSERT_TRUE(Dokud([&] { return w->Vlakno()->Skonceno() && ui.btOK->isEnabled(); }));
    EXPECT_EQ(tucnePriKliku, true);
    // The click came with the report of record 1: that record was written, the next report stopped.
    EXPECT_EQ(zaznamy, 1);
    EXPECT_EQ(w->Vlakno()->Zaznam(), 1);
    EXPECT_FALSE(ui.imDR->isHidden());
    EXPECT_TRUE(ui.imPZ->isHidden());
    EXPECT_TRUE(ui.imUD->isHidden());
    EXPECT_FALSE(Tucne(ui.laUD));
    EXPECT_FALSE(tretiFaze);
    EXPECT_FALSE(w->Vlakno()->Chyba());
    EXPECT_EQ(ui.laTable->text(), "Import byl přerušen.");
    EXPECT_FALSE(ui.btStorno->isEnabled());
    w->CloseForm();
}

TEST_F(DosBatchWindowTest, FailingPhaseShowsItsErrorOnceAndStartsNoFurtherPhase) {
    m_boxes.push(IDOK);
    TfmPrgsImpDavky *w = CreateForm<TfmPrgsImpDavky>();
    Ui::fmPrgsImpDavky &ui = w->Controls();
    bool tretiFaze = false;
    w->Spust({[](const TImportProgress &) {},
              [](const TImportProgress &) { throw Exception("Dávka je porušena."); },
              [&](const TImportProgress &) { tretiFaze = true; }});
    w->show();
    ASSERT_TRUE(Dokud([&] { return ui.btOK->isEnabled(); }));
    EXPECT_EQ(m_boxes.texts(), QStringList{"Dávka je porušena."});
    EXPECT_TRUE(w->Vlakno()->Chyba());
    EXPECT_FALSE(tretiFaze);
    EXPECT_EQ(ui.laTable->text(), "Import skončil s chybou.");
    EXPECT_FALSE(ui.imDR->isHidden());
    EXPECT_TRUE(ui.imPZ->isHidden());
    w->CloseForm();
}

TEST_F(DosBatchWindowTest, CompletedBatchIsReportedAsTransferred) {
    TfmPrgsImpDavky *w = CreateForm<TfmPrgsImpDavky>();
    Ui::fmPrgsImpDavky &ui = w->Controls();
    int prvniFaze = 0;
    w->Spust({[&](const TImportProgress &p) {
                  ++prvniFaze;
                  // Shown again and started again from within the run: it still runs once.
                  w->hide();
                  w->show();
                  w->Vlakno()->Execute();
                  p(0, 250, "DAVDR");
              },
              [](const TImportProgress &) {},
              [](const TImportProgress &p) {
                  p(0, 250, "DAVDEN");
                  p(240, 250, "DAVDEN");
                  p(250, 250, "DAVDEN");
              }});
    w->show();
    ASSERT_TRUE(Dokud([&] { return ui.btOK->isEnabled(); }));
    EXPECT_EQ(prvniFaze, 1);
    EXPECT_EQ(ui.laTable->text(), "Dávka byla přenesena");
    EXPECT_EQ(ui.laRecNo->text(), "250/250");
    EXPECT_EQ(ui.pbRecNo->value(), 250);
    EXPECT_FALSE(ui.imUD->isHidden());
    w->CloseForm();
}

TEST_F(DosBatchWindowTest, PayrollFrameEndsItsEmptyTransferAsImportedOrStopped) {
    for (const bool storno : {false, true}) {
        TfmPrgsImportV58 *w = CreateForm<TfmPrgsImportV58>();
        w->Nastav(TZdrojDavky{});
        EXPECT_FALSE(w->Controls().btOK->isEnabled());
        if (storno)
            w->btStornoClick();
        w->Prenos();
        EXPECT_EQ(w->Controls().laTable->text(), storno ? "Import byl přerušen." : "Data byla naimportována");
        EXPECT_TRUE(w->Controls().btOK->isEnabled());
        EXPECT_FALSE(w->Controls().btStorno->isEnabled());
        w->CloseForm();
    }
    // Either question answered No: no window, no import.
    for (const std::initializer_list<int> odpovedi : {std::initializer_list<int>{IDNO}, {IDYES, IDNO}}) {
        for (int o : odpovedi)
            m_boxes.push(o);
        const size_t pred = m_boxes.shown().size();
        ImportMezdV58();
        EXPECT_EQ(m_boxes.shown().size(), pred + odpovedi.size());
        EXPECT_TRUE(m_boxes.exhausted());
    }
}

} // namespace

namespace {

// A DOS-era data file: the record count, the record length and the records.
QByteArray KelmSoubor(int delka, std::initializer_list<QByteArray> zaznamy) {
    QByteArray b;
    const qint32 pocet = qint32(zaznamy.size());
    for (int i = 0; i < 4; ++i)
        b.append(char((pocet >> (8 * i)) & 0xFF));
    b.append(char(delka & 0xFF)).append(char(delka >> 8));
    for (QByteArray z : zaznamy) {
        z.resize(delka, '\0');
        b.append(z);
    }
    return b;
}

// A Zorv company: the folder (8 bytes) and the name (30 bytes, code page 852: 0xA7 "ů").
QByteArray ZorvFirma(const char *dir, const QByteArray &nazev) {
    QByteArray z(dir);
    z.resize(8, ' ');
    return z + nazev;
}

TEST(OlderSourceTest, ZorvAndDosSourcesAreReadWithTheLayoutOfTheirYearOrVersion) {
    struct Case {
        const char *popis;
        std::function<void(const QString &)> instalace;
        int druh;
        int verze;
        QStringList firmy; // folder|name
    };
    const auto soubor = [](const QString &cesta, const QByteArray &obsah) { SouborDavky(cesta, obsah); };
    const std::initializer_list<Case> pripady = {
        {"Zorv 2002: list in {GLOB}, own data first",
         [&](const QString &s) {
             soubor(s + "/zorv2002.rdb", "x");
             soubor(s + "/zorv2002.cat", "x");
             soubor(s + "/{GLOB}/FIRMY.000", KelmSoubor(47, {ZorvFirma("PEK", "Pek\x85rna")}));
             QDir().mkpath(s + "/{DATA}");
         },
         DruhZorv,
         2002,
         {"{DATA}|Vlastní firma", "PEK|Pekůrna"}},
        {"Zorv 2002 with an empty list still offers its own data",
         [&](const QString &s) {
             soubor(s + "/zorv2002.rdb", "x");
             soubor(s + "/zorv2002.cat", "x");
             soubor(s + "/{GLOB}/FIRMY.000", KelmSoubor(47, {}));
             QDir().mkpath(s + "/{DATA}");
         },
         DruhZorv,
         2002,
         {"{DATA}|Vlastní firma"}},
        {"markers of 1998 and 2001: read as 1998, list in the folder",
         [&](const QString &s) {
             soubor(s + "/zorv98.rdb", "x");
             soubor(s + "/param3.000", QByteArray(1058, 'x'));
             soubor(s + "/zorv2001.rdb", "x");
             soubor(s + "/zorv98.cat", "x");
             soubor(s + "/FIRMY.000", KelmSoubor(38, {ZorvFirma("A1", "Alfa"), ZorvFirma("B2", "Beta")}));
         },
         DruhZorv,
         1998,
         {"A1|Alfa", "B2|Beta"}},
        {"DOS 5.8: the catalog of version 5",
         [&](const QString &s) {
             soubor(s + "/v.rdb", "x");
             soubor(s + "/varnel0.trg", QByteArray(1601, 'x'));
             soubor(s + "/S.CAT", "x");
             QByteArray firma("FIRMA1  ");
             firma.append(char(0x24)).append("Truhl\xa0rna");
             soubor(s + "/DATAPRG/FIRMY.000", KelmSoubor(72, {firma}));
         },
         DruhVarnelDos,
         5,
         {"FIRMA1.24|Truhlárna"}},
    };
    for (const Case &c : pripady) {
        SCOPED_TRACE(c.popis);
        QTemporaryDir dir;
        c.instalace(dir.path());
        int verze = 0;
        QString chyba;
        ASSERT_TRUE(OtevriKatalogZdroje(c.druh, dir.path(), verze, chyba)) << chyba.toStdString();
        EXPECT_EQ(verze, c.verze);
        QStringList firmy;
        for (const TFirmaZdroje &f : NactiFirmyDos(c.druh, dir.path(), verze))
            firmy << f.Slozka + u'|' + f.Nazev;
        EXPECT_EQ(firmy, c.firmy);
    }
    // The disk search lists neither a DOS 5.8 folder nor a Zorv 1998 one.
    QTemporaryDir dir;
    SouborDavky(dir.path() + "/v.rdb");
    SouborDavky(dir.path() + "/varnel0.trg", QByteArray(1601, 'x'));
    EXPECT_TRUE(JeInstalaceZdroje(DruhVarnelDos, dir.path()));
    EXPECT_FALSE(JeNalezenaInstalace(DruhVarnelDos, dir.path()));
}

TEST(OlderSourceTest, MissingCatalogIsRefusedWithItsName) {
    QTemporaryDir dir;
    SouborDavky(dir.path() + "/v.rdb");
    SouborDavky(dir.path() + "/varnel0.trg", QByteArray(526, 'x'));
    int verze = 0;
    QString chyba;
    EXPECT_FALSE(OtevriKatalogZdroje(DruhVarnelDos, dir.path(), verze, chyba));
    EXPECT_EQ(verze, 9);
    EXPECT_TRUE(chyba.startsWith("Nelze otevřít ")) << chyba.toStdString();
    EXPECT_TRUE(chyba.endsWith("S.CAT.")) << chyba.toStdString();
}

} // namespace
