// The reports of the windows: every shipped definition previewed as the default report of its
// group, F6 and "Opis" of the register windows, and the grid printout with marks and after an
// error.

#include "ReportRunFixture.h"

#include "forms/FormAbsDb.h"
#include "forms/GlobalRegisters.h"
#include "lib/FDBGrid.h"
#include "lib/LibReportFunctions.h"
#include "lib/MarkedRows.h"
#include "platform/db/TDataSource.h"
#include "registers/FormLAdresy.h"
#include "registers/FormLAlgoritmy.h"
#include "registers/FormLDoklRady.h"
#include "registers/FormLDruhy.h"
#include "registers/FormLRegistr.h"
#include "registers/FormLRozvrh.h"
#include "registers/LFormulare.h"
#include "reports/ReportDataProvider.h"
#include "reports/ReportFunctionsSystem.h"
#include "reports/ReportTypes.h"
#include "reports/ShippedReports.h"
#include "system/RightsCatalogue.h"

#include <QtCore/QSet>
#include <QtGui/QKeySequence>

namespace {

class ReportWindowsTest : public ReportRunTest {
protected:
    void SetUp() override {
        ReportRunTest::SetUp();
        if (HasFatalFailure())
            return;
        UserWithRights({EntitaDruhyUctovani, EntitaUctovyRozvrh, EntitaAlgoritmyVykazu,
                        EntitaSloupcePeneznihoDeniku, EntitaAdresar, EntitaKalendar, EntitaDokladoveRady,
                        EntitaStrediska, EntitaVykony, EntitaZakazky});
        main->show();
        TFormsHost &host = FormsHost();
        RegisterLRegistrForms(host);
        RegisterLAdresyForm(host);
        RegisterLRozvrhForm(host);
        RegisterLDruhyForm(host);
        RegisterLDoklRadyForm(host);
        RegisterLAlgoritmyForm(host);
        RegisterGFormulare(host);
    }
    void TearDown() override {
        for (TfmAbs *form : FormsHost().OpenForms())
            if (form != main.get())
                form->CloseForm();
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        ReportRunTest::TearDown();
    }
    // The unit becomes one of another kind, as the main window tells the modules and the tree.
    void Prepni(const char *novyTyp) {
        typ = QLatin1String(novyTyp);
        l->FirmaChanged();
        RefreshReportGroups();
    }
    // The definition of a shipped file (its path below the report folder) in the group tree.
    static TReportRec *Shipped(const QString &path, const TReportGroup *group = ReportGroups()) {
        for (const auto &rec : group->Definitions())
            if (rec->FileName().endsWith(u'/' + path))
                return rec.get();
        for (const auto &child : group->Groups())
            if (TReportRec *found = Shipped(path, child.get()))
                return found;
        return nullptr;
    }
    static TfmAbsDb *Active() {
        for (TfmAbs *form : FormsHost().OpenForms())
            if (auto *data = qobject_cast<TfmAbsDb *>(form);
                data && !data->IsDestroying() && data->isVisible())
                return data;
        return nullptr;
    }
};

// Every shipped definition is the default report of its group for a kind of unit; previewed from
// the group, it prints its title and the range it was run for, and its table keeps its filter.
TEST_F(ReportWindowsTest, EveryShippedDefinitionPreviewsAsItsGroupsDefaultReport) {
    Pokladna({{"P", "0001", "P0001", "3.1.2024", "Tržba", "100", "P"},
              {"P", "0002", "P0002", "5.2.2024", "Nákup", "40", "V"}});
    main->SaveRozsahTisku(QStringLiteral("1.1.2024"), QStringLiteral("31.12.2024"));
    const QStringList groups = {
        "Pokladna",          "Banka",     "PrevodniPrikazy", "InterniDoklady", "PohledavkyZavazky",
        "UzaverkoveOperace", "Denik",     "UctovyRozvrh",    "Druhy",          "DokladoveRady",
        "Sloupce",           "Strediska", "Vykony",          "Zakazky",        "Adresar",
        "Kalendar"};
    QSet<QString> previewed;
    for (const char *kind : {"J", "P"}) {
        Prepni(kind);
        for (const QString &group : groups) {
            SCOPED_TRACE(testing::Message() << kind << " " << group.toStdString());
            TReportRec *report = ReportGroups()->FindGroup(group)->DefaultDefinition();
            ASSERT_TRUE(report);
            TFTable *table = report->ReadPrintSettings().Table;
            ASSERT_TRUE(table);
            const QString filter = table->Filter();
            const bool filtered = table->Filtered();
            const std::size_t before = m_previews->shown.size();
            FormsProviders().Reports().TiskZakladniSestavy(group, true);
            ASSERT_EQ(m_previews->shown.size(), before + 1);
            ASSERT_GE(m_previews->shown.back()->PageCount(), 1);
            EXPECT_EQ(PreviewTexts(QStringLiteral("NazevSestavy")).value(0), report->GetNazev());
            EXPECT_TRUE(PreviewTexts(QStringLiteral("PodminkaVyberu"))
                            .value(0)
                            .startsWith(QStringLiteral("Všechny záznamy")));
            EXPECT_EQ(table->Filter(), filter);
            EXPECT_EQ(table->Filtered(), filtered);
            EXPECT_FALSE(table->ControlsDisabled());
            EXPECT_FALSE(TReportRun::Of(*report));
            previewed.insert(report->GetNazev());
        }
    }
    // A definition that is no window's default report (a statement over its own template) is
    // previewed from the report manager; templates call the system's report functions.
    RegisterLibReportFunctions();
    RegisterSystemReportFunctions();
    for (const QString &path : ShippedDefinitions()) {
        SCOPED_TRACE(path.toStdString());
        TReportRec *shipped = Shipped(path);
        ASSERT_TRUE(shipped);
        if (shipped->DefaultFlags() != 0) {
            EXPECT_TRUE(previewed.contains(shipped->GetNazev()));
            continue;
        }
        // A definition without a template of its own prints in the automatic layout of its columns.
        ASSERT_TRUE(!shipped->TemplatePath().isEmpty() ||
                    !TExIniFile(shipped->FileName())
                         .ReadString(QStringLiteral("Vzhled"), QStringLiteral("Sloupce"), QString())
                         .isEmpty());
        // The data of most report types come from the report data preparation, which is not
        // registered here: its own tests preview those definitions.
        if (const TReportType *type = ReportTypes().Find(shipped->ReportType());
            type && type->Routine == &TNullReportData::NotAvailableRoutine)
            continue;
        const std::size_t before = m_previews->shown.size();
        RunReport(*shipped, {0, QString(), 1, QStringLiteral("1.1.2024"), QStringLiteral("31.12.2024"), 0});
        ASSERT_EQ(m_previews->shown.size(), before + 1);
        EXPECT_GE(m_previews->shown.back()->PageCount(), 1);
        EXPECT_FALSE(TReportRun::Of(*shipped));
    }
    // The cash documents of the period print with their sum.
    Prepni("J");
    FormsProviders().Reports().TiskZakladniSestavy(QStringLiteral("Pokladna"), true);
    EXPECT_EQ(PreviewTexts(QStringLiteral("Doklad")), QStringList({"P0001", "P0002"}));
    EXPECT_TRUE(LeftTemplates().isEmpty());
}

// F6 and "Opis" of the register windows: the group's default report, or the grid when the group
// has none, and the grid printout of the window's columns.
TEST_F(ReportWindowsTest, F6AndOpisOfTheRegisterWindows) {
    const struct {
        const char *kind;
        bool (*zobraz)();
        const char *defaultReport; // empty: the group has none, F6 prints the grid
    } cases[] = {
        {"J", ZobrazLStred, "Seznam středisek"}, {"J", ZobrazLVykony, "Seznam výkonů"},
        {"J", ZobrazLZakazky, "Seznam zakázek"}, {"J", ZobrazLSloupce, "Seznam sloupců"},
        {"J", ZobrazLDruhy, "Seznam druhů"},     {"J", ZobrazLDoklRady, "Seznam dokladových řad"},
        {"J", ZobrazLAdresy, "Seznam adres"},    {"J", ZobrazGKalendar, "Kalendář akcí"},
        {"P", ZobrazLRozvrh, "Účtový rozvrh"},   {"P", ZobrazLAlgoritmy, ""},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.defaultReport);
        Prepni(k.kind);
        k.zobraz();
        QCoreApplication::processEvents();
        TfmAbsDb *form = Active();
        ASSERT_TRUE(form);
        TFDBGrid *grid = form->FDBGrid1();
        ASSERT_TRUE(grid);
        // The keys work in the grid, as the user presses them there.
        form->activateWindow();
        grid->setFocus();
        QCoreApplication::processEvents();
        const std::size_t before = m_previews->shown.size();
        EXPECT_TRUE(form->RunMenuShortcut(QKeySequence(QStringLiteral("F6"))));
        ASSERT_EQ(m_previews->shown.size(), before + 1);
        const QStringList f6Title = PreviewTexts(QStringLiteral("NazevSestavy"));
        ASSERT_EQ(f6Title.size(), 1);
        // "Opis" is offered beside a default report; without one F6 is the grid printout.
        const bool hasDefault = *k.defaultReport;
        EXPECT_EQ(form->RunMenuShortcut(QKeySequence(QStringLiteral("Alt+Shift+F6"))), hasDefault);
        ASSERT_EQ(m_previews->shown.size(), before + (hasDefault ? 2 : 1));
        if (hasDefault) {
            EXPECT_EQ(f6Title.front(), QString::fromUtf8(k.defaultReport));
        }
        // The grid printout: the title of the table or the window, its columns as in the grid (a
        // label may wrap within its column).
        EXPECT_FALSE(PreviewTexts(QStringLiteral("NazevSestavy")).value(0).isEmpty());
        TField *first = grid->GridModel()->ColumnField(grid->horizontalHeader()->logicalIndex(0));
        ASSERT_TRUE(first);
        EXPECT_EQ(PreviewTexts(QStringLiteral("Txt") + first->FieldName().left(1).toUpper() +
                               first->FieldName().mid(1))
                      .join(QString())
                      .remove(u'\n'),
                  first->DisplayLabel());
        EXPECT_FALSE(grid->DataSet()->ControlsDisabled());
        form->CloseForm();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(LeftTemplates().isEmpty());
}

// A grid printout with marked records prints those alone; afterwards the table shows its former
// filter, options and record. An error on the way is shown and leaves the same behind.
TEST_F(ReportWindowsTest, GridPrintoutOfMarkedRecords) {
    Pokladna({{"P", "0001", "P0001", "3.1.2024", "Tržba", "100", "P"},
              {"P", "0002", "P0002", "5.2.2024", "Nákup", "40", "V"},
              {"P", "0003", "P0003", "7.3.2024", "Tržba", "300", "P"},
              {"P", "0004", "P0004", "9.4.2024", "Služby", "20", "V"}});
    TFTable &table = *c->taPokladna;
    TDataSource source;
    source.SetDataSet(&table);
    TFDBGrid grid;
    grid.SetDataSource(&source);
    grid.SetColumns({"Doklad", "Text", "CastkaVlastni"});
    ApplyFilterText(&table, QStringLiteral("DoklCislo<>'0004'"), TFilterOptions(foCaseInsensitive));
    for (const char *doklad : {"P0001", "P0003"}) {
        ASSERT_TRUE(table.Locate(QStringLiteral("Doklad"), QString::fromUtf8(doklad)));
        table.MarkedRows()->SetCurrentMarked(true);
    }
    ASSERT_TRUE(table.Locate(QStringLiteral("Doklad"), QStringLiteral("P0002")));
    PrintGridAsReport(&grid, QStringLiteral("Pokladna"), QStringLiteral("sestava je prázdná"), true);
    ASSERT_EQ(m_previews->shown.size(), 1u);
    EXPECT_EQ(PreviewTexts(QStringLiteral("Doklad")), QStringList({"P0001", "P0003"}));
    EXPECT_EQ(PreviewTexts(QStringLiteral("PodminkaVyberu")), QStringList{"Označené záznamy"});
    EXPECT_EQ(PreviewTexts(QStringLiteral("CelkemCastkaVlastni")).size(), 1);
    EXPECT_EQ(table.Filter(), QStringLiteral("DoklCislo<>'0004'"));
    EXPECT_EQ(table.FilterOptions(), TFilterOptions(foCaseInsensitive));
    EXPECT_TRUE(table.Filtered());
    EXPECT_EQ(table.FieldByName(QStringLiteral("Doklad"))->AsString(), QStringLiteral("P0002"));
    EXPECT_FALSE(table.ControlsDisabled());
    EXPECT_TRUE(LeftTemplates().isEmpty());
    EXPECT_FALSE(TReportRun::Of(*StandAloneReport()));

    // Without marks: the filter's description.
    table.MarkedRows()->Clear();
    PrintGridAsReport(&grid, QStringLiteral("Pokladna"), QStringLiteral("sestava je prázdná"), true);
    EXPECT_EQ(PreviewTexts(QStringLiteral("Doklad")), QStringList({"P0001", "P0002", "P0003"}));
    EXPECT_TRUE(
        PreviewTexts(QStringLiteral("PodminkaVyberu")).value(0).startsWith(QStringLiteral("Podle filtru")));

    // A dataset the report cannot find by name: the error is shown, nothing stays changed.
    table.setObjectName(QString());
    m_boxes.push(IDOK);
    PrintGridAsReport(&grid, QStringLiteral("Pokladna"), QStringLiteral("sestava je prázdná"), true);
    table.setObjectName(QStringLiteral("taPokladna"));
    EXPECT_EQ(m_boxes.texts().size(), 1);
    EXPECT_EQ(table.Filter(), QStringLiteral("DoklCislo<>'0004'"));
    EXPECT_FALSE(table.ControlsDisabled());
    EXPECT_TRUE(LeftTemplates().isEmpty());
    ApplyFilterText(&table, QString(), TFilterOptions());
}

} // namespace
