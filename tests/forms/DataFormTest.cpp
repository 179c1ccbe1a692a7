// The data form: view modes and F11, the split of a first opening, the views menu, the
// calculator's rounding, Esc while editing, the layout and record restored at reopening, the
// status line and the posting table's name.

#include "FormsFixture.h"

#include "forms/FormsProviders.h"
#include "forms/Pohledy.h"
#include "forms/StatusPanels.h"
#include "lib/MarkedRows.h"
#include "platform/db/TNumericFields.h"
#include "platform/ui/FieldDataLink.h"
#include "system/AccessRights.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScopedProvider.h"
#include "tests/support/WidgetApp.h"

#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QSplitter>
#include <vector>

// The window's one binding: a sound design binds everything; a data source or a field that
// the design misspells is logged and listed, so the window's own test fails on it.
TEST_F(FormsTest, MisspeltBindingsAreLoggedAndListed) {
    TfmTestData *sound = OpenAdresar();
    EXPECT_EQ(sound->UnresolvedControls(), QStringList());
    EXPECT_EQ(sound->Edit(QStringLiteral("Nazev"))->DataLink().DataSource(), adr->source);
    Close(sound);

    const LogCapture log;
    auto *form =
        CreateForm<TfmTestAdresar>(QStringLiteral("fmAdresar"), adr.get(), QStringList{"Kod", "Nazv"});
    EXPECT_EQ(form->UnresolvedControls(), QStringList{QStringLiteral("fedNazv: dataField Nazv")});
    auto *stray = new TFDBEdit(form);
    stray->setObjectName(QStringLiteral("fedStray"));
    stray->setProperty("dataSource", QStringLiteral("dsAdresa"));
    const TDataBinding binding = BindDataControls(form, std::vector<TDataSource *>{adr->source});
    EXPECT_EQ(binding.Unmatched, QStringList{QStringLiteral("fedStray: dataSource dsAdresa")});
    EXPECT_EQ(stray->DataLink().DataSource(), nullptr);
    EXPECT_TRUE(log.has(QStringLiteral("varnel.ui"), QStringLiteral("fedNazv: dataField Nazv")));
    EXPECT_TRUE(log.has(QStringLiteral("varnel.ui"), QStringLiteral("fedStray: dataSource dsAdresa")));
    Close(form);
}

TEST_F(FormsTest, ViewModesAndF11) {
    TfmTestData *f = OpenFaktury();
    EXPECT_EQ(f->ViewMode(), 5);
    f->SetViewMode(1);
    EXPECT_TRUE(f->paTop()->isVisible());
    EXPECT_FALSE(f->paGrid()->isVisible());
    f->SetViewMode(2);
    EXPECT_FALSE(f->paTop()->isVisible());
    EXPECT_TRUE(f->paGrid()->isVisible());

    f->SetViewMode(3);
    EXPECT_TRUE(f->paTop()->isVisible() && f->paGrid()->isVisible());
    EXPECT_TRUE(f->IsDetailMaximized());
    QTest::keyClick(f, Qt::Key_F11);
    EXPECT_EQ(f->ViewMode(), 3) << "F11 does nothing in mode 3";
    f->SetViewMode(4);
    EXPECT_TRUE(f->IsGridMaximized());
    QTest::keyClick(f, Qt::Key_F11);
    EXPECT_EQ(f->ViewMode(), 5);
    EXPECT_FALSE(f->IsGridMaximized());
    QTest::keyClick(f, Qt::Key_F11);
    EXPECT_EQ(f->ViewMode(), 4);
}

TEST_F(FormsTest, F11BackToTheSplitViewKeepsTheCurrentRowInSight) {
    TfmTestData *f = OpenFaktury();
    TFTable *t = f->Table();
    for (int id = 10; id < 70; ++id) {
        t->Append();
        t->FieldByName("Id")->SetAsInteger(id);
        t->Post();
    }
    f->SetViewMode(4);
    Settle();
    t->Last();
    Settle();
    TFDBGrid *grid = f->FDBGrid1();
    ASSERT_TRUE(grid->viewport()->rect().contains(grid->visualRect(grid->currentIndex())));
    QTest::keyClick(f, Qt::Key_F11);
    Settle();
    ASSERT_EQ(f->ViewMode(), 5);
    EXPECT_TRUE(grid->viewport()->rect().contains(grid->visualRect(grid->currentIndex())));
}

TEST_F(FormsTest, FieldHintFollowsTheColumnOfTheActiveGrid) {
    host->napovedaPole = [](TField *field) { return QStringLiteral("Nápověda k ") + field->FieldName(); };
    TfmTestData *f = OpenFaktury();
    TFDBGrid *grid = f->FDBGrid1();
    grid->setFocus();
    Settle();
    ASSERT_EQ(f->GetActiveControl(), grid);
    for (int column : {1, 3, 0}) {
        grid->SetSelectedIndex(column);
        EXPECT_EQ(f->StatusPanel(2)->text(), "Nápověda k " + grid->SelectedField()->FieldName()) << column;
    }
}

TEST_F(FormsTest, StoredSplitIsUsedByTheFirstSplitOnly) {
    WriteIni("Faktury", "SplA", "77");
    TfmTestData *f = OpenFaktury();
    EXPECT_EQ(f->DetailHeight(), 77);
    f->SetViewMode(4);
    f->SetViewMode(5);
    EXPECT_NE(f->DetailHeight(), 77);
    EXPECT_TRUE(f->IsSplitDefault());
    f->SetSplitPos(120);
    f->SetViewMode(4);
    f->SetViewMode(5);
    EXPECT_EQ(f->DetailHeight(), 120);
}

TEST_F(FormsTest, ViewsMenuNumbersTwelveViewsAndNamesTheCurrentOne) {
    QStringList names;
    for (int i = 0; i < 12; ++i)
        names << QStringLiteral("Pohled %1").arg(i);
    QString current = "Pohled 3";
    struct Views : TPohledyViews {
        QStringList &names;
        QString &current;
        Views(QStringList &names, QString &current) : names(names), current(current) {}
        QStringList ViewNames(TfmAbs &) override { return names; }
        QString CurrentViewName(TfmAbs &) override { return current; }
    };
    const ScopedProvider views(FormsProviders().Views, std::make_unique<Views>(names, current));
    TfmTestData *f = OpenFaktury();
    QStringList captions;
    QStringList checked;
    for (QAction *a : f->ViewsMenu()->actions())
        if (a->data().isValid()) { // the view items, before the submenu's fixed items
            captions << a->text().section(u'.', 0, 0);
            if (a->isChecked())
                checked << a->data().toString();
        }
    EXPECT_EQ(captions,
              (QStringList{"&0", "&1", "&2", "&3", "&4", "&5", "&6", "&7", "&8", "&9", "&K", "&L"}));
    EXPECT_EQ(checked, QStringList{"Pohled 3"});
    EXPECT_EQ(f->windowTitle(), "Faktury - Pohled 3");

    names[3] = current = "ZÁKLADNÍ";
    f->BuildViewsMenu();
    EXPECT_EQ(f->windowTitle(), "Faktury");
    for (QAction *a : f->ViewsMenu()->actions())
        EXPECT_FALSE(a->isChecked()) << a->text().toStdString();
}

TEST_F(FormsTest, CalculatorRoundsToHundredthsOnlyForTwoDecimalFormats) {
    struct Case {
        const char *format;
        double result;
        double stored;
    } cases[] = {
        {"0.00", 12.346, 12.35}, {"0.00", -12.346, -12.35}, {"", 12.346, 12.346}, {"0.000", 1.2345, 1.2345}};
    struct Dialogs : TNullFormsDialogs {
        std::function<bool(double &)> calculator;
        bool Calculator(double &value) override { return calculator(value); }
    };
    auto owned = std::make_unique<Dialogs>();
    std::function<bool(double &)> &calculator = owned->calculator;
    const ScopedProvider dialogs(FormsProviders().Dialogs, std::move(owned));
    TfmTestData *f = OpenFaktury();
    TField *castka = f->Table()->FieldByName("Castka");
    for (const Case &c : cases) {
        qobject_cast<TNumericField *>(castka)->SetDisplayFormat(c.format);
        calculator = [&c](double &value) {
            value = c.result;
            return true;
        };
        f->Edit("Castka")->setFocus();
        ASSERT_TRUE(f->OpenListForActiveControl()) << "a numeric field opens the calculator";
        EXPECT_DOUBLE_EQ(castka->AsFloat(), c.stored) << c.format << " " << c.result;
        f->Table()->Cancel();
    }
    // The calculator cancelled: nothing changes.
    calculator = [](double &) { return false; };
    f->Edit("Castka")->setFocus();
    EXPECT_TRUE(f->CalcForActiveField());
    EXPECT_EQ(f->Table()->State(), dsBrowse);
    // A locked window refuses the result for its main table.
    calculator = [](double &value) {
        value = 5;
        return true;
    };
    f->LockEditors();
    boxes.push(IDOK);
    EXPECT_FALSE(f->CalcToField(castka));
    EXPECT_EQ(boxes.texts(), QStringList{"Údaj Castka nelze změnit"});
}

TEST_F(FormsTest, EscInEditStateDoesNotClose) {
    TfmTestData *f = OpenFaktury();
    f->Edit("Poznamka")->setFocus();
    f->Table()->Edit();
    EXPECT_FALSE(f->CanCloseByEsc());
    QTest::keyClick(f, Qt::Key_Escape);
    Settle();
    ASSERT_EQ(host->area->subWindowList().size(), 1);
    f->Table()->Cancel();
    EXPECT_TRUE(f->CanCloseByEsc());
    QTest::keyClick(f, Qt::Key_Escape);
    Settle();
    EXPECT_TRUE(host->area->subWindowList().isEmpty());
}

TEST_F(FormsTest, LayoutAndRecordAreRestoredAtReopening) {
    host->firmaId = 5;
    TfmTestData *f = OpenFaktury();
    f->SetViewMode(4);
    ASSERT_TRUE(f->Table()->Locate("Id", 2));
    f->FDBGrid1()->setFocus();
    f->FDBGrid1()->SetSelectedIndex(2); // Poznamka
    Close(f);
    EXPECT_EQ(IniValue("Faktury.5FAK", "PK"), "2;");
    EXPECT_EQ(IniValue("Faktury", "VM"), "4");
    EXPECT_EQ(IniValue("Faktury", "ActCtrl"), "FDBGrid1");
    EXPECT_EQ(IniValue("Faktury", "ActFld"), "Poznamka");
    fak->table->Close();

    f = OpenFaktury();
    EXPECT_EQ(f->ViewMode(), 4);
    EXPECT_EQ(f->Table()->FieldByName("Id")->AsInteger(), 2);
    EXPECT_EQ(f->FDBGrid1()->SelectedField()->FieldName(), "Poznamka");
    Close(f);
    fak->table->Close();

    // A stored key that is gone, or a damaged layout, leaves the defaults.
    WriteIni("Faktury.5FAK", "PK", "99;");
    WriteIni("Faktury", "VM", "x");
    WriteIni("Faktury", "ActCtrl", "fedNeni");
    f = OpenFaktury();
    EXPECT_EQ(f->ViewMode(), 5);
    EXPECT_EQ(f->Table()->FieldByName("Id")->AsInteger(), 1);
}

TEST_F(FormsTest, StatusLineShowsSelectionStateAndCounts) {
    TfmTestData *f = OpenFaktury();
    EXPECT_EQ(f->SelectionStateText(), "Vše");
    f->Table()->MarkedRows()->ToggleCurrent();
    f->Table()->Next();
    f->Table()->MarkedRows()->ToggleCurrent();
    f->InvalidateStatusBar();
    EXPECT_EQ(f->SelectionStateText(), "Vše (2)");
    auto *panel = qobject_cast<TSelectionPanel *>(f->StatusPanel(0));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->text(), "Vše (2)");
    EXPECT_FALSE(panel->Filtered());
    EXPECT_EQ(panel->toolTip(), "Všechny záznamy.\nKlepnutím zjistíte počet záznamů v tabulce FAK.");
    f->Table()->SetFilter("Castka > 50");
    f->Table()->SetFiltered(true);
    f->InvalidateStatusBar();
    EXPECT_EQ(f->SelectionStateText(), "Výběr (2)");
    EXPECT_EQ(panel->text(), "Výběr (2)");
    EXPECT_TRUE(panel->Filtered());
    EXPECT_EQ(panel->toolTip(), "Podmínka: Castka > 50.\nKlepnutím zjistíte počet záznamů v tabulce FAK.");

    f->StatusPanelClick(QPoint(300, 300));
    ASSERT_NE(f->HintWindow(), nullptr);
    EXPECT_EQ(f->HintWindow()->text(), "FAK\nvybraných: 2\noznačených: 2");
    f->StatusPanelClick(QPoint(300, 300)); // a second click closes it
    Settle();
    EXPECT_EQ(f->HintWindow(), nullptr);
}

TEST_F(FormsTest, PostingTableNameIsFreeInThePrivateFolder) {
    host->privateDir = folder();
    TfmTestData *f = OpenFaktury();
    EXPECT_EQ(f->GetPostingTableName(), "ZauctAgd.DB");
    QFile(folder() + "/ZAUCTAGD.DB").open(QIODevice::WriteOnly);
    EXPECT_EQ(f->GetPostingTableName(), "ZauctAgd1.DB");
}

TEST_F(FormsTest, RowsOutsideThePeriodTakeReadOnlyColours) {
    TfmTestData *f = OpenFaktury();
    TFDBGrid *grid = f->FDBGrid1();
    TFTable *table = f->Table();
    // The period test reads the record's own fields: invoices 2 and 3 lie outside.
    table->OnIsInDTInterval = [](TFTable *t, bool &isIn) { isIn = t->FieldByName("Id")->AsInteger() < 2; };
    f->PeriodChanged();
    auto background = [&](int row, bool highlighted = false) {
        // Through the grid's own colour event, which the window wires at its creation.
        QColor color(Qt::white);
        QColor font(Qt::black);
        bool highlight = highlighted;
        grid->OnCalcCellColor(grid, 0, row, QStyle::State_None, highlight, color, font, false);
        return color;
    };
    const QColor plain(Qt::white), readOnly = f->ReadOnlyColor();
    ASSERT_NE(readOnly, plain);
    table->First();
    auto colours = [&] { return std::vector<QColor>{background(0), background(1), background(2)}; };
    EXPECT_EQ(colours(), (std::vector<QColor>{plain, readOnly, readOnly}))
        << "every row, not only the current";
    EXPECT_EQ(table->FieldByName("Id")->AsInteger(), 1) << "painting does not move the current record";
    EXPECT_EQ(background(1, true), plain) << "the grid's own highlight stays";

    table->Next();
    table->Edit();
    EXPECT_EQ(colours(), (std::vector<QColor>{plain, plain, readOnly}))
        << "the edited record keeps its colours";
    table->Cancel();
    EXPECT_EQ(colours(), (std::vector<QColor>{plain, readOnly, readOnly}));

    f->SetHighlightCurrent(true);
    EXPECT_EQ(colours(), (std::vector<QColor>{plain, f->SelColor(), readOnly}));

    table->OnIsInDTInterval = [](TFTable *, bool &isIn) { isIn = true; };
    f->PeriodChanged();
    EXPECT_EQ(colours(), (std::vector<QColor>{plain, f->SelColor(), plain}))
        << "a new period is tested again";
}

TEST_F(FormsTest, EscInTheGridsCellEditorDoesNotClose) {
    TfmTestData *f = OpenFaktury();
    TFDBGrid *grid = f->FDBGrid1();
    grid->setFocus();
    grid->SetSelectedIndex(2);
    grid->edit(grid->currentIndex());
    QWidget *editor = QApplication::focusWidget();
    ASSERT_NE(editor, grid);
    ASSERT_TRUE(grid->isAncestorOf(editor));
    EXPECT_FALSE(f->CanCloseByEsc());
}

TEST_F(FormsTest, StatusLineShowsTheAccessLevelImage) {
    ASSERT_EQ(StatusImages().size(), int(siCount));
    for (const QPixmap &image : StatusImages())
        EXPECT_EQ(image.size(), QSize(14, 14));
    TAccessEntity entity(77, false, QStringLiteral("Banka"), 0x7, nullptr);
    int &level = host->rightsLevel;
    level = 0;
    TfmTestData *f = OpenFaktury();
    QLabel *panel = f->StatusPanel(1);
    EXPECT_TRUE(panel->pixmap().isNull()) << "no secured entity: no image";
    f->SetEntity(&entity);
    QList<QImage> shown;
    for (level = 0; level < RightImageNames().size(); ++level) {
        f->RefreshStatus();
        ASSERT_FALSE(panel->pixmap().isNull()) << level;
        EXPECT_EQ(panel->pixmap().toImage(), AccessLevelImage(level).toImage()) << level;
        EXPECT_FALSE(shown.contains(panel->pixmap().toImage())) << "level " << level << " looks like another";
        shown << panel->pixmap().toImage();
    }
    level = 42;
    f->RefreshStatus();
    EXPECT_TRUE(panel->pixmap().isNull()) << "an unknown level shows nothing";
    f->SetEntity(nullptr);
}

TEST_F(FormsTest, TabsShowTheirStatusImages) {
    TfmTestData *f = OpenFaktury();
    auto *tabs = qobject_cast<TTabSet *>(f->TabSet1());
    ASSERT_TRUE(tabs);
    tabs->addTab(QStringLiteral("Seznam"));
    tabs->addTab(QStringLiteral("Položky"));
    EXPECT_TRUE(tabs->tabIcon(0).isNull()) << "the base window gives no image";
    tabs->ImageIndex = [](int tab) { return tab == 1 ? int(siZalPolozkyOn) : -1; };
    tabs->RefreshImages();
    tabs->addTab(QStringLiteral("Texty"));
    EXPECT_TRUE(tabs->tabIcon(0).isNull());
    EXPECT_EQ(tabs->tabIcon(1).pixmap(14, 14).toImage(), StatusImages()[siZalPolozkyOn].toImage());
    EXPECT_TRUE(tabs->tabIcon(2).isNull());
}

// Alt with a letter that a title of the menu bar underlines opens that menu, also where a tab
// of a data window underlines the same letter ("&Soubor" and the tab "&Seznam"); the other tabs
// keep their letters.
TEST(TabSetKeys, AMenuTitleKeepsItsAltLetter) {
    if (!widgetApp())
        GTEST_SKIP() << "a non-GUI application object runs";
    QMainWindow window;
    QMenu *soubor = window.menuBar()->addMenu(QStringLiteral("&Soubor"));
    soubor->addAction(QStringLiteral("&Konec"));
    auto *tabs = new TTabSet(&window);
    window.setCentralWidget(tabs);
    tabs->addTab(QStringLiteral("&Seznam"));
    tabs->addTab(QStringLiteral("&Osoby"));
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    QTest::keyClick(&window, Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(tabs->currentIndex(), 1);
    QTest::keyClick(&window, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(tabs->currentIndex(), 1) << "the tab leaves the menu's letter to the menu";
    EXPECT_EQ(window.menuBar()->activeAction(), soubor->menuAction());
    soubor->close();
}
