// What the report framework reads of the files and the program around them: the raw sections of
// a definition, the data-module tables by component name, what the windows answer a definition,
// and the rename that never replaces.

#include "ReportsFixture.h"

#include "accounting/DmC.h"
#include "forms/FormAbs.h"
#include "forms/FormsHost.h"
#include "forms/UserSettings.h"
#include "lib/FTable.h"
#include "lib/PrintersAndScreen.h"
#include "platform/core/Cp1250.h"
#include "registers/DmL.h"
#include "reports/ReportFiles.h"
#include "reports/ReportsSetup.h"
#include "system/DmLsys.h"
#include "system/SystemProviders.h"
#include "tests/support/ScopedProvider.h"

#include <functional>
#include <memory>

namespace {

TEST_F(ReportsTest, RawSectionRunsToAnEmptyLineTheNextSectionOrTheEnd) {
    // The file is only named here and written on the next line. The same path serves every lookup
    // in the table, so each section is read from one shared file.
    const QString file = Root(QStringLiteral("def.txt"));
    // The bytes are in code page 1250 and mix CRLF with bare LF line ends. The expected texts hold
    // only if the reader decodes the page and turns both kinds of line end into a single CR.
    Write(QStringLiteral("def.txt"),
          cp1250::encode(
              u"[Nastaveni]\r\nZdroj=q\r\n[QZDROJ]\r\nSELECT * FROM \"LDRUHY.DB\"\r\nWHERE Druh = 'Příjem' "
              u"%%Rozsah\r\n\r\nnepatří sem\r\n[Popis]\nPrvní řádek\n  druhý\n[Další]\nx=1\n"
              u"[Konec]\r\nposlední\r\nřádek"));
    // Each found section ends in another way: qZdroj at the empty line, so "nepatří sem" is left
    // out, Popis at the header [Další], and Konec at the end of the file with no CR after its last
    // line. Names match whatever their letter case, leading blanks of a line survive, and "Popis]"
    // must not match by its bracket.
    const struct {
        const char *section, *text;
    } cases[] = {
        {"qZdroj", "SELECT * FROM \"LDRUHY.DB\"\rWHERE Druh = 'Příjem' %%Rozsah"},
        {"Popis", "První řádek\r  druhý"},
        {"Konec", "poslední\rřádek"},
        {"Chybí", ""},
        {"Popis]", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReadRawSection(file, QString::fromUtf8(c.section)), QString::fromUtf8(c.text)) << c.section;
    // A missing file reads like a missing section: an empty text and no exception.
    EXPECT_EQ(ReadRawSection(Root(QStringLiteral("chybi.txt")), QStringLiteral("Popis")), QString());
}

// The data modules first, in their order, then the open windows.
TEST_F(ReportsTest, DataModuleTableIsFoundByItsComponentName) {
    InstallGlobalData();
    SystemApp().DataModules().Install(TDataModuleKind::Lsys, std::make_unique<TdmLsys>());
    SystemApp().DataModules().Install(TDataModuleKind::L, std::make_unique<TdmL>());
    SystemApp().DataModules().Install(TDataModuleKind::C, std::make_unique<TdmC>());
    std::unique_ptr<TfmAbs> form(CreateForm<TfmAbs>());
    auto *own = new TFTable(form.get());
    own->setObjectName(QStringLiteral("taVlastni"));
    // This table competes with the module's table of the same name. It has no file name set, so
    // the check for CPOKL.DB below fails if the window's table is found first.
    auto *shadow = new TFTable(form.get());
    shadow->setObjectName(QStringLiteral("taPokladna"));
    const struct {
        const char *name, *file;
    } cases[] = {
        {"taPokladna", "CPOKL.DB"}, {"taKalendar", "GKALEND.DB"}, {"taAdresy", "LADRESY.DB"},
        {"taRozvrh", "LROZVRH.DB"}, {"taDenik", "CDENIK.DB"},
    };
    // The file name is compared in upper case, so the letter case in which a module stores it does
    // not matter. The pointer is asserted first because the next line dereferences it.
    for (const auto &c : cases) {
        TFTable *table = FindDataModuleTable(QLatin1String(c.name));
        ASSERT_TRUE(table) << c.name;
        EXPECT_EQ(table->TableName().toUpper(), QLatin1String(c.file)) << c.name;
    }
    EXPECT_EQ(FindDataModuleTable(QStringLiteral("taVlastni")), own);
    // Nothing found is a null pointer, which callers have to check: for an empty name, for an
    // unknown one and for a name that belongs to no table.
    EXPECT_EQ(FindDataModuleTable(QString()), nullptr);
    EXPECT_EQ(FindDataModuleTable(QStringLiteral("taNeni")), nullptr);
    EXPECT_EQ(FindDataModuleTable(QStringLiteral("dsPokladna")), nullptr);
}

// A definition asks the windows through the application object: the program's windows answer
// with the user's printer and the tables of open windows; with none (a run without windows) the
// data modules still answer, no window's table is found and no printer is named (the printing
// takes the default one).
TEST_F(ReportsTest, TheWindowsAnswerADefinitionThroughTheirProvider) {
    InstallGlobalData();
    SystemApp().DataModules().Install(TDataModuleKind::Lsys, std::make_unique<TdmLsys>());
    SystemApp().DataModules().Install(TDataModuleKind::L, std::make_unique<TdmL>());
    std::unique_ptr<TfmAbs> form(CreateForm<TfmAbs>());
    auto *own = new TFTable(form.get());
    own->setObjectName(QStringLiteral("taVlastni"));
    // The definition is on disk before the unit opens and the tree is searched. Its name in the
    // tree is the part after the @ without the extension, here "Výpis".
    Definition(QStringLiteral("Ucetnictvi/Banka/01SS@Výpis.txt"), "[Nastaveni]\r\nTyp=16\r\n");
    OpenUnit(QStringLiteral("J"));
    // The pointer is borrowed from the tree's own entry, so it must not be used after the tree
    // drops its definitions.
    const TReportRec *vypis = nullptr;
    for (const auto &d : Tree().FindGroup(QStringLiteral("Banka"))->Definitions())
        if (d->GetNazev() == QStringLiteral("Výpis"))
            vypis = d.get();
    ASSERT_TRUE(vypis);
    // The default printer is the second one and the user's index picks the first. "Laser" can
    // therefore come only from the user's setting, not from the default.
    SetInstalledPrinters(
        TPrinterList{{QStringLiteral("Laser"), QStringLiteral("Jehličková")}, QStringLiteral("Jehličková")});
    FormsHost().Settings().SetPrinterIndex(0);

    // The table is const and a unique_ptr cannot be moved out of it, so each row holds a factory
    // that makes its provider when its turn comes.
    const struct {
        const char *provider;
        std::function<std::unique_ptr<TReportWindowsProvider>()> make;
        TFTable *windowTable;
        const char *printer;
    } cases[] = {
        {"the windows", [] { return std::make_unique<TReportWindows>(); }, own, "Laser"},
        {"none", [] { return std::make_unique<TNullReportWindows>(); }, nullptr, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.provider);
        ScopedProvider windows(SystemApp().Providers().ReportWindows, c.make());
        EXPECT_EQ(FindDataModuleTable(QStringLiteral("taVlastni")), c.windowTable);
        // This table belongs to a data module, so it has to be found under both providers.
        ASSERT_TRUE(FindDataModuleTable(QStringLiteral("taAdresy")));
        EXPECT_EQ(vypis->ReadPrintSettings().Printer, QString::fromUtf8(c.printer));
    }
    // The printer index and the printer list live outside this test's locals, so they are put back
    // for the tests that follow.
    FormsHost().Settings().SetPrinterIndex(-1);
    UseSystemPrinters();
}

TEST_F(ReportsTest, RenameNeverReplacesAFile) {
    Write(QStringLiteral("d/a.txt"), "a");
    Write(QStringLiteral("d/B.txt"), "b");
    // A target that differs from an existing file only in letter case counts as taken, just like
    // the exact name in the next call. A missing source also gives false.
    EXPECT_FALSE(RenameFileNoReplace(Root(QStringLiteral("d/a.txt")), Root(QStringLiteral("d/b.txt"))));
    EXPECT_FALSE(RenameFileNoReplace(Root(QStringLiteral("d/a.txt")), Root(QStringLiteral("d/B.txt"))));
    EXPECT_FALSE(RenameFileNoReplace(Root(QStringLiteral("d/chybi.txt")), Root(QStringLiteral("d/c.txt"))));
    // The refused renames must have left both files with their own bytes.
    EXPECT_EQ(Bytes(QStringLiteral("d/a.txt")), QByteArray("a"));
    EXPECT_EQ(Bytes(QStringLiteral("d/B.txt")), QByteArray("b"));
    EXPECT_TRUE(RenameFileNoReplace(Root(QStringLiteral("d/a.txt")), Root(QStringLiteral("d/c.txt"))));
    EXPECT_EQ(Bytes(QStringLiteral("d/c.txt")), QByteArray("a"));
    EXPECT_FALSE(QFile::exists(Root(QStringLiteral("d/a.txt"))));
    // Only the letter case of its own name changes.
    EXPECT_TRUE(RenameFileNoReplace(Root(QStringLiteral("d/c.txt")), Root(QStringLiteral("d/C.txt"))));
    // The folder listing shows the stored spelling. A plain existence check could accept either
    // letter case on a file system that ignores it.
    EXPECT_EQ(QDir(Root(QStringLiteral("d"))).entryList(QDir::Files, QDir::Name),
              (QStringList{"B.txt", "C.txt"}));
}

} // namespace
