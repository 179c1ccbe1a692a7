// The tree of report groups: which groups and definitions a unit sees, the scan of a folder
// (any letter case, hidden files, the order, the default), the default of a group, the names of
// a copy, and the provider that the main window calls.

#include "ReportsFixture.h"

#include "forms/FormMain.h"
#include "forms/FormsProviders.h"
#include "reports/FormSestavy.h"
#include "reports/ReportsSetup.h"
#include "tests/support/LogCapture.h"
#include "ui_FormSestavy.h"

#include <QtCore/QFileInfo>

namespace {

QStringList Names(const TReportGroup &group) {
    QStringList names;
    for (const auto &rec : group.Definitions())
        names << QFileInfo(rec->FileName()).fileName();
    return names;
}

// The lines of definitions of exactly that name ("Kniha", not "Kniha jízd").
QStringList WithName(const QStringList &lines, const QString &name) {
    QStringList found;
    for (const QString &line : lines)
        if (line.endsWith(QStringLiteral(": ") + name))
            found << line;
    return found;
}

// A file in a folder that two groups share is listed once, under the group of the unit's type.
TEST_F(ReportsTest, SharedFolderListsItsDefinitionUnderTheGroupOfTheUnit) {
    Definition(QStringLiteral("Ucetnictvi/Pokladna/05SK@Kniha.txt"));
    const struct {
        const char *typ;
        QStringList listed;
    } cases[] = {
        {"H", {QStringLiteral("Účetnictví/Hotovost: Kniha")}},
        {"J", {QStringLiteral("Účetnictví/Pokladna: Kniha")}},
        {"P", {QStringLiteral("Účetnictví/Pokladna: Kniha")}},
        {"", {}},
    };
    for (const auto &c : cases) {
        OpenUnit(QLatin1String(c.typ));
        EXPECT_EQ(WithName(Listed(Tree()), QStringLiteral("Kniha")), c.listed) << c.typ;
    }
}

TEST_F(ReportsTest, WithoutUnitOnlyTheAlwaysListedGroupAndLetterGShow) {
    Definition(QStringLiteral("GSeznamy/01SS@Seznam.txt"));
    Definition(QStringLiteral("GSeznamy/02SS@G@Vždy.txt"));
    Definition(QStringLiteral("Kancelar/Kalendar/01SS@G@Kalendář.txt"));
    OpenUnit(QString());
    EXPECT_EQ(Listed(Tree()), QStringList{QStringLiteral("Seznamy: Vždy")});
    OpenUnit(QStringLiteral("H"));
    RefreshReportGroups();
    const QStringList listed = Listed(*ReportGroups());
    EXPECT_TRUE(listed.contains(QStringLiteral("Seznamy: Seznam")));
    EXPECT_TRUE(listed.contains(QStringLiteral("Kancelář/Kalendář: Kalendář")));
}

TEST_F(ReportsTest, FixedTreeGivesPathsAndFindsGroupsByFolder) {
    TReportGroup &root = Tree();
    const struct {
        const char *folder, *path, *caption;
    } cases[] = {
        {"Adresar", "Kancelar/Adresar", "Adresář"},
        {"Pokladna", "Ucetnictvi/Pokladna", "Pokladna"},
        {"Denik", "Ucetnictvi/Denik", "Peněžní deník"},
        {"Nevyrovnane", "Ucetnictvi/Denik/Saldokonto/Nevyrovnane", "Nevyrovnané"},
        {"GSeznamy", "GSeznamy", "Seznamy"},
        {"KnihaJizd", "Kancelar/KnihaJizd", "Kniha jízd"},
    };
    for (const auto &c : cases) {
        const TReportGroup *group = root.FindGroup(QLatin1String(c.folder));
        ASSERT_TRUE(group) << c.folder;
        EXPECT_EQ(group->Path(), QString::fromUtf8(c.path)) << c.folder;
        EXPECT_EQ(group->Caption(), QString::fromUtf8(c.caption)) << c.folder;
        EXPECT_TRUE(QFileInfo(group->FolderPath()).isDir()) << c.folder;
    }
    EXPECT_EQ(root.FindGroup(QStringLiteral("adresar")), nullptr);
    EXPECT_EQ(root.FindGroup(QStringLiteral("Neni")), nullptr);
    EXPECT_EQ(root.Path(), QString());
    EXPECT_EQ(root.FolderPath(), Root(QStringLiteral("Sestavy")));
}

// Folders and files in any letter case, hidden ones too, ordered by full path in Czech order
// (case-sensitive); the last default in that order wins; a name without "@" is left out.
TEST_F(ReportsTest, ScanReadsEveryDefinitionOfTheFolderInCzechOrder) {
    TReportGroup &root = Tree();
    ASSERT_TRUE(QDir(Root(QStringLiteral("Sestavy/Ucetnictvi")))
                    .rename(QStringLiteral("Banka"), QStringLiteral("BANKA")));
    for (const char *name :
         {"hSS@Hrad.txt", "chSS@Chata.txt", "cSS@15@Cesta.txt", "čSS@15@Čep.txt", "ASS@Velké.TXT",
          "aSS@Malé.txt", ".01SS@Skrytá.txt", "readme.txt", "01SS@Jiné.ini"})
        Definition(QStringLiteral("Ucetnictvi/BANKA/") + QString::fromUtf8(name));
    OpenUnit(QStringLiteral("J"));
    LogCapture log;
    RefreshReportGroups();
    TReportGroup *banka = root.FindGroup(QStringLiteral("Banka"));
    QStringList names = Names(*banka);
    // The shipped definitions of the group, all named with a numbered prefix.
    names.removeIf([](const QString &name) { return name.front().isDigit(); });
    EXPECT_EQ(names, (QStringList{".01SS@Skrytá.txt", "aSS@Malé.txt", "ASS@Velké.TXT", "cSS@15@Cesta.txt",
                                  "čSS@15@Čep.txt", "hSS@Hrad.txt", "chSS@Chata.txt"}));
    ASSERT_TRUE(banka->DefaultDefinition());
    EXPECT_EQ(banka->DefaultDefinition()->GetNazev(), QStringLiteral("Čep"));
    EXPECT_TRUE(log.has(QStringLiteral("varnel.reports"), QStringLiteral("readme.txt")));

    // A group whose folder is gone is empty.
    ASSERT_TRUE(QDir(Root(QStringLiteral("Sestavy/Ucetnictvi/BANKA"))).removeRecursively());
    RefreshReportGroups();
    EXPECT_TRUE(banka->Definitions().empty());
    EXPECT_EQ(banka->DefaultDefinition(), nullptr);
}

TEST_F(ReportsTest, DefaultOfAGroupComesFromItselfOrItsSubGroups) {
    Definition(QStringLiteral("Kancelar/Adresar/Stitky/01SS@15@Štítky.txt"));
    OpenUnit(QStringLiteral("P"));
    TReportGroup &root = Tree();
    // The address book's own folder holds none: the first found depth-first is the list.
    TReportGroup *adresar = root.FindGroup(QStringLiteral("Adresar"));
    ASSERT_TRUE(adresar && adresar->DefaultDefinition());
    EXPECT_EQ(adresar->DefaultDefinition()->GetNazev(), QStringLiteral("Seznam adres"));
    Definition(QStringLiteral("Kancelar/Adresar/01SS@4@Vlastní.txt"));
    RefreshReportGroups();
    EXPECT_EQ(adresar->DefaultDefinition()->GetNazev(), QStringLiteral("Vlastní"));
    // The manager may set one.
    TReportRec *stitky = root.FindGroup(QStringLiteral("Stitky"))->Definitions().front().get();
    adresar->SetDefaultDefinition(stitky);
    EXPECT_EQ(adresar->DefaultDefinition(), stitky);
    EXPECT_EQ(root.FindGroup(QStringLiteral("KSeznamy"))->DefaultDefinition(), nullptr);
}

// A household's money journal, then a double-entry unit's accounting journal, from the same
// folder once the unit changes.
TEST_F(ReportsTest, UnitChangeTurnsTheJournalDefault) {
    OpenUnit(QStringLiteral("H"));
    TReportGroup *denik = Tree().FindGroup(QStringLiteral("Denik"));
    ASSERT_TRUE(denik && denik->DefaultDefinition());
    EXPECT_EQ(denik->DefaultDefinition()->GetNazev(), QStringLiteral("Peněžní deník"));
    OpenUnit(QStringLiteral("P"));
    RefreshReportGroups();
    ASSERT_TRUE(denik->DefaultDefinition());
    EXPECT_EQ(denik->DefaultDefinition()->GetNazev(), QStringLiteral("Účetní deník"));
}

TEST_F(ReportsTest, CopyNamesTakeTheNextFreePrefixAndName) {
    OpenUnit(QStringLiteral("J"));
    TReportGroup &root = Tree();
    TReportGroup *group = root.FindGroup(QStringLiteral("GSeznamy"));
    Definition(QStringLiteral("GSeznamy/01SS@Kniha.txt"));
    RefreshReportGroups();
    EXPECT_EQ(group->CopyNames(QStringLiteral("01"), QStringLiteral("Kniha")),
              std::make_pair(QStringLiteral("02"), QStringLiteral("Kopie Kniha")));
    Definition(QStringLiteral("GSeznamy/02SK@Kopie Kniha.txt"));
    RefreshReportGroups();
    EXPECT_EQ(group->CopyNames(QStringLiteral("01"), QStringLiteral("Kniha")),
              std::make_pair(QStringLiteral("01ZB"), QStringLiteral("Kopie(2) Kniha")));
    Definition(QStringLiteral("GSeznamy/01ZBSK@Kopie(2) Kniha.txt"));
    RefreshReportGroups();
    EXPECT_EQ(group->CopyNames(QStringLiteral("01"), QStringLiteral("Kniha")),
              std::make_pair(QStringLiteral("01ZAZB"), QStringLiteral("Kopie(3) Kniha")));
    // Names are compared exactly.
    EXPECT_EQ(group->CopyNames(QStringLiteral("01"), QStringLiteral("kniha")).second,
              QStringLiteral("Kopie kniha"));
}

// The tree goes and comes back whole: the manager is told before the definitions go and after
// they are read again; a refresh before the tree exists does nothing.
TEST_F(ReportsTest, RefreshRescansTheTreeAndTellsTheManager) {
    RefreshReportGroups();
    EXPECT_EQ(ReportGroups(), nullptr);
    int clearing = 0, rescanned = 0;
    bool treeWhole = true;
    QObject::connect(&ReportGroupsNotifier(), &TReportGroupsNotifier::GroupsClearing, [&] { ++clearing; });
    QObject::connect(&ReportGroupsNotifier(), &TReportGroupsNotifier::GroupsRescanned, [&] {
        ++rescanned;
        treeWhole = treeWhole && ReportGroups() && ReportGroups()->FindGroup(QStringLiteral("GSeznamy"));
    });
    OpenUnit(QStringLiteral("J"));
    TReportGroup &root = Tree();
    EXPECT_EQ(clearing, 1);
    EXPECT_EQ(rescanned, 1);
    const int before = int(root.FindGroup(QStringLiteral("GSeznamy"))->Definitions().size());
    Definition(QStringLiteral("GSeznamy/09SS@Nová.txt"));
    RefreshReportGroups();
    EXPECT_EQ(clearing, 2);
    EXPECT_EQ(rescanned, 2);
    EXPECT_EQ(int(root.FindGroup(QStringLiteral("GSeznamy"))->Definitions().size()), before + 1);
    EXPECT_TRUE(treeWhole);
}

// The program's provider: the tree is built when the main window is made and read again when
// the unit changes, and tells which groups have a default report; the report manager says it is
// not available.
TEST_F(ReportsTest, ProviderKeepsTheTreeOfTheMainWindow) {
    InstallGlobalData();
    RegisterReports();
    OpenUnit(QStringLiteral("H"));
    std::unique_ptr<TfmMain> main(CreateForm<TfmMain>());
    ASSERT_TRUE(ReportGroups());
    TReportGroup *denik = ReportGroups()->FindGroup(QStringLiteral("Denik"));
    ASSERT_TRUE(denik->DefaultDefinition());
    EXPECT_EQ(denik->DefaultDefinition()->GetNazev(), QStringLiteral("Peněžní deník"));
    OpenUnit(QStringLiteral("R"));
    main->CompanyChanged();
    ASSERT_TRUE(denik->DefaultDefinition());
    EXPECT_EQ(denik->DefaultDefinition()->GetNazev(), QStringLiteral("Účetní deník"));

    TReportsProvider &reports = FormsProviders().Reports();
    // The report manager opens on the group listed for the unit.
    reports.OpenReportManager(QStringLiteral("Denik"));
    ASSERT_TRUE(fmSestavy());
    ASSERT_TRUE(fmSestavy()->ui()->TreeView1->currentItem());
    EXPECT_EQ(fmSestavy()->ui()->TreeView1->currentItem()->text(0), QStringLiteral("Účetní deník"));
    fmSestavy()->CloseForm();
    EXPECT_TRUE(reports.JeZakladniSestava(QStringLiteral("Denik")));
    EXPECT_FALSE(reports.JeZakladniSestava(QStringLiteral("Vykazy")));
    EXPECT_FALSE(reports.JeZakladniSestava(QStringLiteral("NeniTakovaSkupina")));
}

} // namespace
