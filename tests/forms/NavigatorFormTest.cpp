// The navigator window: the tree panel's width across settings and size commands, the keys of
// the tree, the refused node change, the locking of the tree, the node objects and the refresh
// of every open navigator window.

#include "FormsFixture.h"

#include "forms/FormAbsDbNvg.h"
#include "forms/FormAbsPruv.h"
#include "lib/MarkedRows.h"
#include "tests/support/LogCapture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTreeWidget>

namespace {

// Takes the keys a widget is sent, so that they do nothing there.
struct KeySpy : QObject {
    std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        keys.emplace_back(key->key(), key->modifiers());
        return true;
    }
};

// Counts the node objects alive.
struct CountedNode : TNavigNodeData {
    explicit CountedNode(int &alive) : alive(alive) { ++alive; }
    ~CountedNode() override { --alive; }
    int &alive;
};

class TfmTestNvg : public TfmAbsDbNvg {
public:
    explicit TfmTestNvg(TestModule *module) : m_module(module) { setObjectName(QStringLiteral("fmFaktury")); }
    std::function<bool(QTreeWidgetItem *)> changing;
    std::vector<QTreeWidgetItem *> changed;
    std::vector<TDataSet *> refreshed;
    int navigatorActions = 0;

    bool twNavigChanging(QTreeWidgetItem *node) override { return !changing || changing(node); }
    void twNavigChange(QTreeWidgetItem *node) override { changed.push_back(node); }
    void RefreshNavigator(TDataSet *table) override { refreshed.push_back(table); }
    void NavigatorAction() override { ++navigatorActions; }

protected:
    void SetupDesign() override {
        TfmAbsDbNvg::SetupDesign();
        resize(560, 380);
    }
    void SetupDetail(QWidget *contents) override {
        auto *edit = new TFDBEdit(contents);
        edit->setObjectName(QStringLiteral("fedPoznamka"));
        edit->setProperty("dataSource", m_module->source->objectName());
        edit->setDataField(QStringLiteral("Poznamka"));
        edit->setGeometry(8, 8, 160, 24);
    }
    void FormCreate() override {
        AddDataSource(m_module->source);
        TfmAbsDbNvg::FormCreate();
    }

private:
    TestModule *m_module;
};

class NavigatorFormTest : public FormsTest {
protected:
    TfmTestNvg *Open() {
        auto *f = CreateForm<TfmTestNvg>(fak.get());
        Settle();
        return f;
    }
    // The root "Vše" and two series below it.
    void Fill(TfmTestNvg *f) {
        QTreeWidgetItem *root = f->AddNavigNode(nullptr, QStringLiteral("Vše"));
        f->AddNavigNode(root, QStringLiteral("FV ... Faktury"), std::make_unique<CountedNode>(alive));
        f->AddNavigNode(root, QStringLiteral("PR ... Prodej"), std::make_unique<CountedNode>(alive));
        f->twNavig()->expandAll();
    }
    // The node objects alive; they may outlive a test's body with its window.
    int alive = 0;
};

} // namespace

TEST_F(NavigatorFormTest, TreeWidthFollowsSettingsAndSizeCommands) {
    WriteIni("Faktury", "NvgW", "90");
    TfmTestNvg *f = Open();
    ASSERT_EQ(f->ViewMode(), 5);
    EXPECT_EQ(f->NavigWidth(), 90) << "the stored width waits for the first view mode";
    const int design = f->DesignNavigWidth();
    ASSERT_NE(design, 90);

    f->RestoreDefaultSize(); // "Základní velikost"
    EXPECT_EQ(f->NavigWidth(), design);
    f->RestoreFirstSize();
    EXPECT_EQ(f->NavigWidth(), 90);

    // With the grid maximal the size commands leave the tree alone.
    f->SetViewMode(4);
    f->SetNavigWidth(70);
    f->RestoreDefaultSize();
    EXPECT_EQ(f->NavigWidth(), 70);
    f->RestoreFirstSize();
    EXPECT_EQ(f->NavigWidth(), 70);

    f->SetNavigWidth(110);
    Close(f);
    EXPECT_EQ(IniValue("Faktury", "NvgW"), "110");
}

TEST_F(NavigatorFormTest, KeysOfTheTreeActOnTheGrid) {
    TfmTestNvg *f = Open();
    Fill(f);
    QTreeWidget *tree = f->twNavig();
    TFTable *t = fak->table;
    t->First();

    struct Route {
        int key;
        Qt::KeyboardModifiers mods;
        bool toGrid, gridFocused;
    };
    const Route routes[] = {
        {Qt::Key_Insert, Qt::ShiftModifier, true, true}, {Qt::Key_F2, Qt::NoModifier, true, true},
        {Qt::Key_F4, Qt::ShiftModifier, true, true},     {Qt::Key_Return, Qt::ControlModifier, true, true},
        {Qt::Key_F8, Qt::ControlModifier, true, true},   {Qt::Key_Delete, Qt::ControlModifier, true, true},
        {Qt::Key_F8, Qt::AltModifier, true, false},      {Qt::Key_Delete, Qt::NoModifier, false, false},
    };
    {
        KeySpy spy;
        f->FDBGrid1()->installEventFilter(&spy);
        for (const Route &r : routes) {
            spy.keys.clear();
            tree->setFocus();
            QTest::keyClick(tree, Qt::Key(r.key), r.mods);
            Settle();
            const bool toGrid =
                spy.keys.size() == 1 && spy.keys[0].first == r.key && spy.keys[0].second == r.mods;
            EXPECT_EQ(toGrid, r.toGrid) << r.key << " " << r.mods.toInt();
            EXPECT_EQ(f->FDBGrid1()->hasFocus(), r.gridFocused) << r.key << " " << r.mods.toInt();
        }
        f->FDBGrid1()->removeEventFilter(&spy);
    }

    // F8 marks the grid's record and leaves the focus there.
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_F8);
    Settle();
    EXPECT_EQ(t->MarkedRows()->Count(), 1);
    EXPECT_TRUE(f->FDBGrid1()->hasFocus());

    // Esc moves to the grid and the window stays open.
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Escape);
    Settle();
    EXPECT_TRUE(f->FDBGrid1()->hasFocus());
    EXPECT_EQ(host->OpenForms().size(), 1u);

    // Enter goes to the first detail control.
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Return);
    Settle();
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "fedPoznamka");

    // Without a grid to go to, F12 opens the tree's register.
    f->SetViewMode(1);
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_F12);
    Settle();
    EXPECT_EQ(f->navigatorActions, 1);
}

TEST_F(NavigatorFormTest, RefusedChangeKeepsTheNode) {
    TfmTestNvg *f = Open();
    Fill(f);
    QTreeWidget *tree = f->twNavig();
    tree->setCurrentItem(f->NodeAt(0));
    EXPECT_FALSE(f->IsNodeSelected());

    QTreeWidgetItem *asked = nullptr;
    QTreeWidgetItem *currentWhenAsked = nullptr;
    f->changing = [&](QTreeWidgetItem *node) {
        asked = node;
        currentWhenAsked = tree->currentItem();
        return false;
    };
    f->changed.clear();
    tree->setCurrentItem(f->NodeAt(2));
    EXPECT_EQ(asked, f->NodeAt(2));
    EXPECT_EQ(currentWhenAsked, f->NodeAt(0)) << "asked with the previous node current";
    EXPECT_EQ(tree->currentItem(), f->NodeAt(0));
    EXPECT_TRUE(f->changed.empty());

    f->changing = nullptr;
    tree->setCurrentItem(f->NodeAt(2));
    EXPECT_EQ(tree->currentItem(), f->NodeAt(2));
    EXPECT_EQ(f->changed, std::vector<QTreeWidgetItem *>{f->NodeAt(2)});
    EXPECT_TRUE(f->IsNodeSelected());

    // No node collapses.
    tree->collapseItem(f->NodeAt(0));
    Settle();
    EXPECT_TRUE(f->NodeAt(0)->isExpanded());
}

TEST_F(NavigatorFormTest, LockingDisablesTheTree) {
    TfmTestNvg *f = Open();
    f->LockEditors();
    EXPECT_FALSE(f->twNavig()->isEnabled());
    f->UnlockControls();
    EXPECT_TRUE(f->twNavig()->isEnabled());
}

TEST_F(NavigatorFormTest, NodeObjectsAreFreedAndEveryNavigatorHearsOfAChangedRegister) {
    TfmTestNvg *f = Open();
    Fill(f);
    EXPECT_EQ(alive, 2);
    EXPECT_EQ(TfmAbsDbNvg::NodeData(f->NodeAt(0)), nullptr);
    EXPECT_NE(TfmAbsDbNvg::NodeData(f->NodeAt(1)), nullptr);
    f->ClearNavig();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(f->twNavig()->topLevelItemCount(), 0);

    // A window closed with nodes frees them too.
    Fill(f);
    TfmTestData *other = OpenAdresar();
    NotifyNavigatorForms(rady->table);
    EXPECT_EQ(f->refreshed, std::vector<TDataSet *>{rady->table});
    Close(other);
    Close(f);
    EXPECT_EQ(alive, 0);
}

// The hooks the document windows build their posting page on: the hidden page panel in the grid
// part, the grid the focus goes to, the record shown in its grid, a data source taken back out
// of the list and a page that follows the window's colours.
TEST_F(NavigatorFormTest, ThePostingPageHasAPanelAndTheHooksOfTheFamily) {
    TfmTestNvg *f = Open();
    QWidget *panel = f->paZauctovani();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->objectName(), QStringLiteral("paZauctovani"));
    EXPECT_TRUE(f->paGrid()->isAncestorOf(panel));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(f->GridToFocus(), f->FDBGrid1());

    TFTable *t = fak->table;
    t->First();
    t->Next();
    const TBookmark second = t->GetBookmark();
    t->First();
    EXPECT_TRUE(f->FocusRecordInGrid(t, second));
    EXPECT_EQ(t->GetBookmark(), second);
    TTable other;
    EXPECT_FALSE(f->FocusRecordInGrid(&other, second)) << "no grid of the window shows it";

    TDataSource extra;
    f->AddDataSource(&extra);
    ASSERT_EQ(f->DataSources().size(), 2u);
    f->RemoveDataSource(&extra);
    EXPECT_EQ(f->DataSources().size(), 1u);

    auto *page = CreateForm<TfmAbsPage>();
    f->SetGridColor(QColor(Qt::darkCyan));
    f->EmbedPage(page);
    EXPECT_EQ(page->GridColor(), QColor(Qt::darkCyan)) << "embedding passes the present colours";
    f->SetGridColor(QColor(Qt::lightGray));
    f->SetSelColor(QColor(Qt::darkRed));
    f->SetInterfaceMode(1);
    EXPECT_EQ(page->GridColor(), QColor(Qt::lightGray));
    EXPECT_EQ(page->SelColor(), QColor(Qt::darkRed));
    EXPECT_EQ(page->InterfaceMode(), 1);
    f->ReleasePage(page);
    f->SetGridColor(QColor(Qt::white));
    EXPECT_EQ(page->GridColor(), QColor(Qt::lightGray));
    delete page;
}

// A window whose series table is the master of its module's items, closed while the user's
// settings file is a folder: the close fails at its first step (the record's position), the
// failure is logged and the rest of the close still runs, so the master is closed and the items
// let go of its range before the window is destroyed; the window then goes and the items stay
// open with every row.
TEST_F(NavigatorFormTest, AWindowWhoseCloseFailsLetsItsTablesGoBeforeItIsDestroyed) {
    create("POL.DB", {{"Rada", ftString, 4}, {"Cislo", ftInteger}, {"Text", ftString, 20}}, "Rada;Cislo");
    FormsTest::Fill("POL.DB", {{"FV", 1, "a"}, {"FV", 2, "b"}, {"PR", 1, "c"}});
    TestModule polozky(folder(), "POL.DB", "dsPolozky");
    QPointer<TfmTestNvg> f = CreateForm<TfmTestNvg>(&polozky);
    Settle();
    QPointer<TTable> rady = f->NavigTable();
    rady->SetDatabaseName(folder());
    rady->SetTableName("RADY.DB");
    rady->Open();
    polozky.table->SetMasterSource(f->NavigSource());
    polozky.table->SetMasterFields("Rada");
    polozky.table->Open();
    ASSERT_EQ(column(*polozky.table, "Text"), (QStringList{"a", "b"}));

    ASSERT_TRUE(QFile::remove(iniFile) || !QFile::exists(iniFile));
    ASSERT_TRUE(QDir().mkpath(iniFile));
    LogCapture log;
    f->CloseForm();
    EXPECT_FALSE(log.warnings().isEmpty());
    ASSERT_TRUE(f);
    EXPECT_TRUE(!rady || !rady->Active());
    ASSERT_TRUE(polozky.table->Active());
    EXPECT_EQ(column(*polozky.table, "Text"), (QStringList{"a", "b", "c"}));
    Settle();
    EXPECT_FALSE(f);
    EXPECT_FALSE(rady);
    polozky.table->Close();
}
