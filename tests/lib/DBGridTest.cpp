// The data grid over a real table: it follows the current record both ways, walks tab-stop
// columns with Enter, marks with Shift+arrows and the indicator, and sorts by a title click.

#include "DataFormFixture.h"

#include "lib/FDBGrid.h"
#include "lib/FieldsInfo.h"
#include "lib/Glyphs.h"
#include "lib/MarkedRows.h"
#include "lib/MemoEdit.h"
#include "platform/db/TStringField.h"
#include "platform/ui/DialogService.h"
#include "tests/support/AnsweredKeys.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/OtherStationEdit.h"

#include <QtCore/QLocale>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QRadioButton>

#include <QtWidgets/QHeaderView>

#include <functional>

namespace {

class DBGridTest : public DataFormFixture {
protected:
    void SetUp() override {
        DataFormFixture::SetUp();
        if (IsSkipped())
            return;
        grid = new TFDBGrid(form.get());
        grid->setObjectName("FDBGrid1");
        grid->setGeometry(0, 0, 320, 200);
        grid->GridModel()->SetColumns({"Id", "Nazev", "Castka", "Typ"});
        grid->SetDataSource(&source);
        grid->show();
        grid->setFocus();
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(grid, key, mods); }
    QString Cell(int row, int column) const {
        return grid->GridModel()->index(row, column).data().toString();
    }
    int Marked() const { return t.MarkedRows()->Count(); }

    TFDBGrid *grid = nullptr;
};

TEST_F(DBGridTest, ShowsTheRecordsAndFollowsTheCurrentRecordBothWays) {
    ASSERT_EQ(grid->GridModel()->rowCount(), 4);
    EXPECT_EQ(Cell(2, 1), "gama");
    EXPECT_EQ(grid->GridModel()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Nazev");
    Goto(3);
    EXPECT_EQ(grid->currentIndex().row(), 2);
    grid->setCurrentIndex(grid->GridModel()->index(0, 1));
    EXPECT_EQ(Id(), 1);
    // A value typed elsewhere shows in the current row at once.
    t.Edit();
    t.FieldByName("Nazev")->SetAsString("omega");
    EXPECT_EQ(Cell(0, 1), "omega");
    EXPECT_EQ(Cell(1, 1), "beta");
}

TEST_F(DBGridTest, KeysMoveMarkAndNeverAppendAtTheEnd) {
    Key(Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(Marked(), 3);
    EXPECT_EQ(Id(), 4);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(grid->IsRowMarked(row), row < 3) << row;
    Key(Qt::Key_Up, Qt::ShiftModifier);
    Key(Qt::Key_Up, Qt::ShiftModifier);
    Key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(Marked(), 0);
    Key(Qt::Key_PageDown, Qt::ControlModifier);
    Key(Qt::Key_Down);
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_EQ(t.RecordCount(), 4);
    EXPECT_EQ(grid->currentIndex().row(), 3);
    Key(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(Id(), 1);
}

// The grid's key table, driven by real key events to the widget with the focus (the grid, or
// the cell editor that typing opened).
class DBGridKeysTest : public DBGridTest {
protected:
    void SetUp() override {
        DBGridTest::SetUp();
        if (IsSkipped())
            return;
        form->activateWindow();
        QApplication::setActiveWindow(form.get());
        grid->setFocus();
        QApplication::processEvents();
    }
    QWidget *Focus() const { return QApplication::focusWidget() ? QApplication::focusWidget() : grid; }
    void Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(Focus(), key, mods);
        QApplication::processEvents(); // the delegate commits after the key
    }
    void Type(const QString &text) {
        for (QChar c : text) {
            QTest::keyClick(Focus(), c.toLatin1());
            QApplication::processEvents();
        }
    }
};

TEST_F(DBGridKeysTest, UpAndDownKeepTheColumnWithAndWithoutShift) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int id, marked;
    };
    const Case cases[] = {
        {Qt::Key_Down, Qt::NoModifier, 3, 0},
        {Qt::Key_Up, Qt::NoModifier, 1, 0},
        {Qt::Key_Down, Qt::ShiftModifier, 3, 1},
        {Qt::Key_Up, Qt::ShiftModifier, 1, 1},
    };
    for (const Case &c : cases) {
        const std::string name = QKeySequence(c.key | c.mods).toString().toStdString();
        t.MarkedRows()->Clear();
        Goto(2);
        grid->SetSelectedIndex(2);
        Press(c.key, c.mods);
        EXPECT_EQ(Id(), c.id) << name;
        EXPECT_EQ(Marked(), c.marked) << name;
        EXPECT_EQ(grid->SelectedIndex(), 2) << name;
        EXPECT_EQ(grid->currentIndex().row(), c.id - 1) << name;
    }
}

TEST_F(DBGridKeysTest, EscAbandonsANewOrEditedRecordAndLeavesBrowsingToTheWindow) {
    struct Case {
        const char *name;
        bool insert;   // Ctrl+N first, else the current record is edited
        QString typed; // typed into the Nazev cell (opens its editor)
        int escapes;   // Esc presses that end in browse state
    };
    const Case cases[] = {
        {"untouched new record", true, "", 1},
        {"new record with typed text", true, "novy", 2},
        {"edited record", false, "omega", 2},
    };
    for (const Case &c : cases) {
        Goto(2);
        grid->setFocus();
        if (c.insert)
            Press(Qt::Key_N, Qt::ControlModifier);
        grid->SetSelectedIndex(1);
        Type(c.typed);
        for (int i = 0; i < c.escapes; ++i)
            Press(Qt::Key_Escape);
        EXPECT_EQ(t.State(), dsBrowse) << c.name;
        EXPECT_EQ(t.RecordCount(), 4) << c.name;
        EXPECT_EQ(Stored("Nazev"), QStringList({"alfa", "beta", "gama", "delta"})) << c.name;
    }
    // In browse state the key is not the grid's: the window may close by it.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(grid, &esc);
    EXPECT_FALSE(esc.isAccepted());
}

// A new record nobody touched stays while the focus goes to a control of the grid's window that
// edits the same record (a document's header over its grid); for any other control, or the same
// record's edit in another window of the workspace, it goes, and so it does on a move to another
// row.
TEST_F(DBGridKeysTest, AnUntouchedNewRecordStaysOnlyForTheControlsOfTheSameRecord) {
    TFTable other; // the same file through a dataset of its own
    other.SetDatabaseName(folder());
    other.SetTableName("ZAK.DB");
    other.Open();
    TDataSource otherSource;
    otherSource.SetDataSet(&other);
    // Gone before its data source.
    const auto jiny = std::make_unique<TFDBEdit>(form.get());
    TFDBEdit *edJinyZaznam = jiny.get();
    edJinyZaznam->setDataField("Nazev");
    edJinyZaznam->SetDataSource(&otherSource);
    edJinyZaznam->setGeometry(150, 190, 120, 24);
    edJinyZaznam->show();
    auto *edBezDat = new QLineEdit(form.get());
    edBezDat->setGeometry(10, 190, 120, 24);
    edBezDat->show();
    // A workspace whose second window shows the same record.
    QMdiArea area;
    area.resize(400, 300);
    auto *gridWindow = new QWidget;
    auto *mdiGrid = new TFDBGrid(gridWindow);
    mdiGrid->GridModel()->SetColumns({"Id", "Nazev"});
    mdiGrid->SetDataSource(&source);
    mdiGrid->setGeometry(0, 0, 200, 120);
    auto *editWindow = new QWidget;
    auto *mdiEdit = new TFDBEdit(editWindow);
    mdiEdit->setDataField("Nazev");
    mdiEdit->SetDataSource(&source);
    mdiEdit->setGeometry(0, 0, 120, 24);
    area.addSubWindow(gridWindow)->resize(220, 160);
    area.addSubWindow(editWindow)->resize(160, 80);
    area.show();

    struct Case {
        const char *name;
        QWidget *grid, *target;
        bool kept;
    };
    const Case cases[] = {
        {"an edit of the same record", grid, edNazev, true},
        {"a radio button of the same record's group", grid, rgTyp->findChild<QRadioButton *>(), true},
        {"an edit of another dataset", grid, edJinyZaznam, false},
        {"an edit without data", grid, edBezDat, false},
        {"the same record's edit in another window", mdiGrid, mdiEdit, false},
    };
    for (const Case &c : cases) {
        ASSERT_NE(c.target, nullptr) << c.name;
        QApplication::setActiveWindow(c.grid->window());
        Goto(2);
        c.grid->setFocus();
        QApplication::processEvents();
        QTest::keyClick(c.grid, Qt::Key_N, Qt::ControlModifier);
        ASSERT_EQ(t.State(), dsInsert) << c.name;
        c.target->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        EXPECT_EQ(t.State(), c.kept ? dsInsert : dsBrowse) << c.name;
        // Back in the grid, a move to another row drops what was kept.
        c.grid->setFocus();
        QApplication::processEvents();
        QTest::keyClick(c.grid, Qt::Key_Up);
        EXPECT_EQ(t.State(), dsBrowse) << c.name;
        EXPECT_EQ(Stored("Nazev"), QStringList({"alfa", "beta", "gama", "delta"})) << c.name;
    }
}

TEST_F(DBGridKeysTest, TextTypedIntoANewRowStaysInItsCellsAndEnterWalksOn) {
    Press(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(t.State(), dsInsert);
    ASSERT_EQ(grid->SelectedIndex(), 0);
    Type("9");
    Press(Qt::Key_Return);
    EXPECT_EQ(grid->SelectedIndex(), 1);
    Type("s.r.o.");
    Press(Qt::Key_Return);
    EXPECT_EQ(t.FieldByName("Id")->AsInteger(), 9);
    EXPECT_EQ(t.FieldByName("Nazev")->AsString(), "s.r.o.");
    EXPECT_EQ(grid->SelectedIndex(), 2);
    Type("12,5");
    Press(Qt::Key_Return);
    EXPECT_EQ(grid->SelectedIndex(), 3);
    EXPECT_EQ(t.FieldByName("Nazev")->AsString(), "s.r.o.");
    Type("A");
    Press(Qt::Key_Return); // the end of the row posts
    EXPECT_EQ(t.State(), dsBrowse);
    ASSERT_TRUE(t.Locate("Id", 9));
    EXPECT_EQ(t.FieldByName("Nazev")->AsString(), "s.r.o.");
    EXPECT_DOUBLE_EQ(t.FieldByName("Castka")->AsFloat(), 12.5);
    EXPECT_EQ(t.FieldByName("Typ")->AsString(), "A");
}

// Keys typed faster than the cell editor opens are all queued for the grid before the first
// of them opens it: every one of them reaches the editor, in order.
TEST_F(DBGridKeysTest, KeysTypedAheadOfTheCellEditorAllReachIt) {
    grid->GridModel()->SetColumns({"Nazev", "Typ"});
    const auto post = [this](int key, Qt::KeyboardModifiers mods, const QString &text) {
        QCoreApplication::postEvent(grid, new QKeyEvent(QEvent::KeyPress, key, mods, text));
        QCoreApplication::postEvent(grid, new QKeyEvent(QEvent::KeyRelease, key, mods, text));
    };
    post(Qt::Key_Insert, Qt::ControlModifier, QString());
    for (const QChar c : QStringLiteral("USD Kč"))
        post(c == u'č' ? int(Qt::Key_unknown) : int(c.toUpper().unicode()),
             c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
    QApplication::processEvents();
    ASSERT_EQ(t.State(), dsInsert);
    Press(Qt::Key_Return);
    EXPECT_EQ(t.FieldByName("Nazev")->AsString(), QStringLiteral("USD Kč"));
}

TEST_F(DBGridKeysTest, TextLongerThanItsFieldStopsAtTheFieldsLengthAndEnterWalksOn) {
    // A short key column before a name, as in the legal forms register: the typing goes on
    // into the next cell without a message in between.
    grid->GridModel()->SetColumns({"Id", "Typ", "Nazev"});
    Press(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(t.State(), dsInsert);
    Type("9");
    Press(Qt::Key_Return);
    ASSERT_EQ(grid->SelectedIndex(), 1);
    Type("s.r.o.");
    Press(Qt::Key_Return);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(t.FieldByName("Typ")->AsString(), "s");
    EXPECT_EQ(grid->SelectedIndex(), 2);
    Type("Spolecnost s r. o.");
    EXPECT_EQ(t.FieldByName("Typ")->AsString(), "s");
    Press(Qt::Key_Return); // the end of the row posts
    EXPECT_EQ(t.State(), dsBrowse);
    ASSERT_TRUE(t.Locate("Id", 9));
    EXPECT_EQ(t.FieldByName("Typ")->AsString(), "s");
    EXPECT_EQ(t.FieldByName("Nazev")->AsString(), "Spolecnost s r. o.");
}

TEST_F(DBGridTest, EnterWalksTheColumnsAndTheEndOfTheRowPostsOrMovesOn) {
    grid->SetSelectedIndex(0);
    for (int column = 1; column < 4; ++column) {
        Key(Qt::Key_Return);
        EXPECT_EQ(grid->SelectedIndex(), column);
    }
    Key(Qt::Key_Return); // browse state: the next record, first column
    EXPECT_EQ(Id(), 2);
    EXPECT_EQ(grid->SelectedIndex(), 0);

    Key(Qt::Key_Insert, Qt::ControlModifier);
    ASSERT_EQ(t.State(), dsInsert);
    EXPECT_EQ(grid->GridModel()->rowCount(), 5);
    EXPECT_EQ(grid->currentIndex().row(), 4);
    t.FieldByName("Id")->SetAsInteger(9);
    t.FieldByName("Nazev")->SetAsString("nový");
    EXPECT_EQ(Cell(4, 1), "nový");
    for (int i = 0; i < 4; ++i)
        Key(Qt::Key_Return);
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_EQ(Stored("Nazev").size(), 5);
    EXPECT_EQ(grid->SelectedIndex(), 0);
}

TEST_F(DBGridTest, PhysicalTabLeavesTheGrid) {
    QLineEdit *after = edNazev;
    QWidget::setTabOrder(grid, after);
    Key(Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), grid);
}

TEST_F(DBGridTest, IndicatorClicksMarkLikeAListBox) {
    auto press = [&](int row, Qt::KeyboardModifiers mods) {
        QHeaderView *indicator = grid->verticalHeader();
        QTest::mouseClick(indicator->viewport(), Qt::LeftButton, mods,
                          QPoint(indicator->width() / 2, indicator->sectionViewportPosition(row) + 3));
    };
    press(0, Qt::NoModifier);
    EXPECT_EQ(Marked(), 1);
    press(3, Qt::ShiftModifier);
    EXPECT_EQ(Marked(), 4);
    press(1, Qt::ControlModifier);
    EXPECT_EQ(Marked(), 3);
    press(2, Qt::NoModifier);
    EXPECT_EQ(Marked(), 1);
    EXPECT_EQ(Id(), 3);
}

TEST_F(DBGridTest, TitleClicksCycleTheSortAndShiftAddsAField) {
    TFFieldsInfo hub;
    hub.SetDataSource(&source);
    grid->SetFieldsInfo(&hub);
    hub.ClearSort();
    auto click = [&](int column, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QHeaderView *titles = grid->horizontalHeader();
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, mods,
                          QPoint(titles->sectionViewportPosition(column) + 5, titles->height() / 2));
    };
    int pos = 0;
    click(1);
    EXPECT_EQ(hub.FindSortPos("Nazev", pos), ssAscending);
    EXPECT_EQ(Cell(0, 1), "alfa");
    EXPECT_EQ(Cell(3, 1), "gama");
    click(1);
    EXPECT_EQ(hub.FindSortPos("Nazev", pos), ssDescending);
    EXPECT_EQ(Cell(0, 1), "gama");
    click(1);
    EXPECT_EQ(hub.FindSortPos("Nazev", pos), ssNotSorted);
    click(1);
    EXPECT_EQ(hub.FindSortPos("Nazev", pos), ssAscending);
    click(3, Qt::ShiftModifier);
    EXPECT_EQ(hub.FindSortPos("Typ", pos), ssAscending);
    EXPECT_EQ(hub.SortCount(), 2);
    grid->SetFieldsInfo(nullptr);
}

} // namespace

namespace {

// The decimal separator is the program's comma whatever the machine's locale says: a point or a
// comma typed into a number cell becomes it.
TEST_F(DBGridTest, ThePointTypedInANumberCellIsTheProgramsDecimalComma) {
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    grid->setCurrentIndex(grid->GridModel()->index(0, 2)); // Castka
    grid->edit(grid->currentIndex());
    QPointer<QLineEdit> editor = grid->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->clear();
    QTest::keyClicks(editor, "3.25");
    EXPECT_EQ(editor->text(), "3,25");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the delegate commits after the key
    QLocale::setDefault(previous);
    EXPECT_DOUBLE_EQ(t.FieldByName("Castka")->AsFloat(), 3.25);
}

TEST_F(DBGridTest, ARefusedValueKeepsTheCellEditorOpenWithTheTypedText) {
    grid->setCurrentIndex(grid->GridModel()->index(0, 2)); // Castka
    grid->edit(grid->currentIndex());
    QPointer<QLineEdit> editor = grid->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->setText("12x");
    boxes.push(IDOK);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the delegate commits after the key
    ASSERT_EQ(boxes.shown().size(), 1u);
    ASSERT_TRUE(editor && editor->isVisible());
    EXPECT_EQ(editor->text(), "12x");
    editor->setText("7,5");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the delegate commits after the key
    EXPECT_TRUE(!editor || !editor->isVisible());
    EXPECT_DOUBLE_EQ(t.FieldByName("Castka")->AsFloat(), 7.5);
}

// The keys of an open cell editor that save or move on, with the save question of the table
// answered in a box that takes the focus from the editor (the editor closes meanwhile): the
// record is saved with the typed text or stays in edit with it, and the grid goes on working.
TEST_F(DBGridKeysTest, SavingKeysOfTheCellEditorSaveOrKeepTheTypedTextAfterTheQuestion) {
    // By the shared keys' order: what each leaves stored and the table's state after it
    // (Ctrl+Insert goes on to a new record once saved).
    const struct {
        const char *stored;
        TDataSetState state;
    } expected[] = {
        {"novy", dsBrowse}, {"beta", dsEdit}, // F9 Ano, Ne
        {"novy", dsBrowse}, {"beta", dsEdit}, // Ctrl+Return Ano, Ne
        {"novy", dsInsert}, {"beta", dsEdit}, // Ctrl+Insert Ano, Ne
        {"beta", dsBrowse},                   // Esc
    };
    static_assert(std::size(expected) == std::size(kSavingKeys));
    for (size_t i = 0; i < std::size(kSavingKeys); ++i) {
        const SavingKey &c = kSavingKeys[i];
        SCOPED_TRACE(SavingKeyName(c));
        t.SetConfirmUsrPost(false);
        Goto(2);
        t.Edit();
        t.FieldByName("Nazev")->SetAsString("beta");
        t.Post();
        t.SetConfirmUsrPost(true);
        grid->setFocus();
        grid->SetSelectedIndex(1);
        Press(Qt::Key_Insert); // the cell editor
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("novy"));
        PressAnswered(editor, c.key, c.mods, c.answer);
        EXPECT_EQ(Stored("Nazev").value(1), QString::fromUtf8(expected[i].stored));
        EXPECT_EQ(t.State(), expected[i].state);
        if (expected[i].state == dsEdit) {
            EXPECT_EQ(t.FieldByName("Nazev")->AsString(), QStringLiteral("novy")) << "kept as typed";
        }
        // The grid goes on: the edit given up, the next record reached by the keyboard.
        if (auto *open = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
            QTest::keyClick(open, Qt::Key_Escape);
        if (t.State() != dsBrowse)
            t.Cancel();
        Goto(2);
        grid->setFocus();
        Press(Qt::Key_Down);
        EXPECT_EQ(Id(), 3);
    }
    t.SetConfirmUsrPost(false);
}

TEST_F(DBGridTest, F7DropsTheLookupListAndAChoiceWritesTheKey) {
    TStringField *typeName = AddTypeLookup();
    TTable *types = qobject_cast<TTable *>(typeName->LookupDataSet());
    ASSERT_NE(types, nullptr);
    grid->GridModel()->SetColumns({"Id", "Nazev", "TypPopis"});
    Goto(2);
    EXPECT_EQ(Cell(1, 2), "Běžná");

    grid->SetSelectedIndex(1);
    Key(Qt::Key_F7); // not a lookup column: nothing opens
    EXPECT_EQ(grid->viewport()->findChild<QComboBox *>(), nullptr);

    grid->SetSelectedIndex(2);
    Key(Qt::Key_F7);
    QPointer<QComboBox> combo = grid->viewport()->findChild<QComboBox *>();
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->view()->isVisible()); // the list is down
    EXPECT_EQ(combo->currentText(), "Běžná");
    ASSERT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->itemText(0), ""); // blank clears the key
    EXPECT_EQ(combo->itemText(3), "Celek");
    EXPECT_EQ(types->FieldByName("Kod")->AsString(), "A"); // listing did not move the lookup table
    combo->hidePopup();
    combo->setCurrentIndex(3);
    QTest::keyClick(combo, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(t.FieldByName("Typ")->AsString(), "C");
    EXPECT_EQ(typeName->AsString(), "Celek");
    EXPECT_EQ(t.State(), dsBrowse); // Enter in the last column posted the record
    EXPECT_EQ(Stored("Typ"), (QStringList{"A", "C", "A", "C"}));

    // A text no lookup record shows is refused with a message and writes nothing.
    boxes.push(IDOK);
    EXPECT_FALSE(grid->GridModel()->setData(grid->GridModel()->index(1, 2), "Neznámý", Qt::EditRole));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.texts().at(0).contains("není v seznamu")) << boxes.texts().at(0).toStdString();
    EXPECT_EQ(t.FieldByName("Typ")->AsString(), "C");
    t.Close();
    delete typeName;
}

TEST(TitleLayout, GlyphsGiveWayToTheCaptionAndTheRowFollowsTheTallestTitle) {
    // The glyphs are drawn at the sizes the arithmetic assumes.
    EXPECT_EQ(LoadGlyph("ascorder").size(), QSize(12, 13));
    EXPECT_EQ(LoadGlyph("tabdupl").size(), QSize(9, 14));
    EXPECT_EQ(LoadGlyph("arrow").size(), QSize(9, 11));
    EXPECT_EQ(LoadGlyph("checkboxtbw").size(), QSize(11, 12));
    struct Case {
        int cell, sort, mark;
        TTitleGlyphPlan plan;
    };
    const Case cases[] = {
        {38, 12, 9, {29, false, true}},  // a 40-pixel cell less its lines: the mark only
        {18, 12, 9, {18, false, false}}, // a 20-pixel cell: no glyph
        {80, 12, 9, {59, true, true}},   {80, 0, 9, {71, false, true}}, {30, 12, 0, {30, false, false}},
    };
    for (const Case &c : cases) {
        const TTitleGlyphPlan plan = PlanTitleGlyphs(c.cell, c.sort, c.mark);
        EXPECT_EQ(plan.textWidth, c.plan.textWidth) << c.cell;
        EXPECT_EQ(plan.sort, c.plan.sort) << c.cell;
        EXPECT_EQ(plan.mark, c.plan.mark) << c.cell;
    }
    EXPECT_EQ(TitleRowHeight(3 * 13, true), 43);
    EXPECT_EQ(TitleRowHeight(14, true), 17);
    EXPECT_EQ(TitleRowHeight(3 * 13, false), 42);
    EXPECT_EQ(TitleTextWidth(40, true, 12, 9), 28);
    EXPECT_EQ(TitleTextWidth(100, true, 12, 9), 76);
}

TEST(MemoEditorPlace, BelowOrAboveTheCellAndInsideTheScreen) {
    const QRect screen(0, 0, 800, 600);
    EXPECT_EQ(PlaceMemoEditor(QRect(100, 100, 50, 20), screen, 120, 45), QRect(100, 120, 120, 45));
    // No room below: above the cell.
    EXPECT_EQ(PlaceMemoEditor(QRect(100, 570, 50, 20), screen, 120, 45), QRect(100, 525, 120, 45));
    // No room to the right: ending at the cell's right edge.
    EXPECT_EQ(PlaceMemoEditor(QRect(740, 100, 50, 20), screen, 120, 45), QRect(670, 120, 120, 45));
}

namespace {

class DBGridFormTest : public DBGridTest {
protected:
    void SetUp() override {
        DBGridTest::SetUp();
        if (IsSkipped())
            return;
        grid->SetColumns({"Id", "Nazev", "Ok", "Typ"});
        hub.SetDataSource(&source);
        grid->SetFieldsInfo(&hub);
        hub.ClearSort();
        form->installEventFilter(&notify);
    }
    void TearDown() override {
        grid->SetFieldsInfo(nullptr);
        DBGridTest::TearDown();
    }
    TFFieldsInfo hub;
};

TEST_F(DBGridFormTest, TitlesShowSortAndMarkGlyphsAndGrowWithLongCaptions) {
    EXPECT_TRUE(grid->SortGlyph(1).isNull());
    hub.SetSortField("Nazev", ssDescending, false);
    hub.SetTabStop("Typ", true);
    hub.SetDuplicate("Typ", true);
    EXPECT_EQ(grid->SortGlyph(1).toImage(), LoadGlyph("descorder").toImage());
    EXPECT_EQ(grid->MarkGlyph(3).toImage(), LoadGlyph("tabdupl").toImage());
    const int oneLine = grid->TitleHeight();
    t.FieldByName("Nazev")->SetDisplayLabel("Název zakázky pro odběratele ve třech řádcích");
    grid->horizontalHeader()->resizeSection(1, 60);
    grid->LayoutTitles();
    EXPECT_GT(grid->TitleHeight(), oneLine + grid->fontMetrics().height());
    grid->SetMultiLineHeader(false);
    EXPECT_EQ(grid->TitleHeight(), oneLine);
    // A lookup title (a field with a tag) takes the lookup colour for its first letter.
    EXPECT_FALSE(grid->IsLookupColumn(1));
    t.FieldByName("Nazev")->SetTag(1);
    EXPECT_TRUE(grid->IsLookupColumn(1));
}

TEST_F(DBGridFormTest, TheWheelMarksWithShiftAndCtrlOnlyAddsMarks) {
    auto roll = [&](int steps, Qt::KeyboardModifiers mods) {
        const QPoint at = grid->viewport()->rect().center();
        QWheelEvent wheel(at, grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120 * steps),
                          Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid->viewport(), &wheel);
    };
    Goto(2);
    t.MarkedRows()->ToggleCurrent();
    Goto(1);
    roll(3, Qt::ControlModifier); // over 1, 2 (marked), 3
    EXPECT_EQ(Id(), 4);
    EXPECT_EQ(Marked(), 3);
    roll(-3, Qt::ShiftModifier); // back: 3, 2, 1 toggled
    EXPECT_EQ(Id(), 1);
    EXPECT_EQ(Marked(), 0);
    roll(1, Qt::NoModifier);
    EXPECT_EQ(Id(), 2);
    EXPECT_EQ(Marked(), 0);
}

TEST_F(DBGridFormTest, TheCheckBoxInvertsRestoresAndCancelsByItsKeys) {
    Goto(2); // Ok is false
    grid->SelectColumnFrom(2);
    TFInplaceCkBox *box = grid->InplaceCheckBox();
    ASSERT_TRUE(box->Attached());
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_TRUE(box->Selected());
    Press(Qt::Key_Space);
    EXPECT_TRUE(box->Value());
    EXPECT_FALSE(box->Selected());
    EXPECT_EQ(t.State(), dsEdit);
    Press(Qt::Key_Escape); // the entry value again
    EXPECT_FALSE(box->Value());
    EXPECT_TRUE(box->Selected());
    Press(Qt::Key_Escape); // the record's edit is cancelled; the box starts afresh
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_FALSE(box->Value());
    EXPECT_TRUE(box->Selected());
    ASSERT_EQ(QApplication::focusWidget(), box);
    Press(Qt::Key_T);
    Press(Qt::Key_Down); // ends the edit, writes the field, moves on
    EXPECT_EQ(Id(), 3);
    EXPECT_EQ(Stored("Ok").value(1), "True");
    // The box follows to the next record's cell.
    EXPECT_TRUE(box->Attached());
    EXPECT_EQ(QApplication::focusWidget(), box);
    Press(Qt::Key_N);
    Press(Qt::Key_Return); // ends the edit, then Enter moves on to the next column
    EXPECT_EQ(grid->SelectedIndex(), 3);
    EXPECT_FALSE(t.FieldByName("Ok")->AsBoolean());
}

TEST_F(DBGridFormTest, AToggleCancelledOutsideTheBoxIsNotWrittenWhenTheBoxCloses) {
    Goto(2); // Ok is false
    grid->SelectColumnFrom(2);
    TFInplaceCkBox *box = grid->InplaceCheckBox();
    ASSERT_TRUE(box->Attached());
    Press(Qt::Key_Space);
    ASSERT_EQ(t.State(), dsEdit);
    t.Cancel(); // by a command of the window, not by the box
    box->EndEdit();
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_FALSE(t.FieldByName("Ok")->AsBoolean());
    EXPECT_EQ(Stored("Ok").value(1), "False");
}

TEST_F(DBGridFormTest, ANewRecordTakesTheMarkedFieldsOfThePreviousOneAndKeepsItsDefaults) {
    hub.SetDuplicate("Typ", true);
    hub.SetTabStop("Nazev", true);
    t.OnNewRecord = [](TDataSet *ds) { ds->FieldByName("Nazev")->SetAsString("nový"); };
    Goto(3);
    Press(Qt::Key_Insert, Qt::ControlModifier); // append after the last record (Typ "C")
    ASSERT_EQ(t.State(), dsInsert);
    EXPECT_EQ(t.FieldByName("Typ")->AsString(), "C");
    EXPECT_EQ(t.FieldByName("Nazev")->AsString(), "nový");
    EXPECT_EQ(grid->SelectedIndex(), 1);
    t.Cancel();
    Goto(2);
    Press(Qt::Key_N, Qt::ControlModifier); // insert before record 2: duplicates record 1 (Typ "A")
    ASSERT_EQ(t.State(), dsInsert);
    EXPECT_EQ(t.FieldByName("Typ")->AsString(), "A");
    EXPECT_EQ(t.FieldByName("Nazev")->AsString(), "nový");
    t.Cancel();
}

TEST_F(DBGridFormTest, FunctionKeysDuplicateSaveEnterContinuousEntryAndMoveToTheFirstColumn) {
    Goto(2);
    grid->SetSelectedIndex(3);
    Press(Qt::Key_F4); // Typ of record 1 into record 2
    EXPECT_EQ(t.FieldByName("Typ")->AsString(), "A");
    EXPECT_EQ(t.State(), dsEdit);
    Press(Qt::Key_F9);
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_EQ(Stored("Typ").value(1), "A");

    notify.count = 0;
    grid->SetSelectedIndex(1);
    Press(Qt::Key_Return);
    EXPECT_EQ(notify.count, 1);
    EXPECT_EQ(notify.lastControl, grid);

    grid->SetSelectedIndex(3);
    Press(Qt::Key_Backslash, Qt::ControlModifier);
    EXPECT_EQ(Id(), 3);
    EXPECT_EQ(grid->SelectedIndex(), 0);

    Press(Qt::Key_F2); // continuous entry on, the indicator shows it
    EXPECT_TRUE(t.AppendMode());
    Press(Qt::Key_F2);
    EXPECT_FALSE(t.AppendMode());

    // Ctrl+Enter saves the record being edited.
    t.Edit();
    t.FieldByName("Nazev")->SetAsString("uloženo");
    Press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_TRUE(Stored("Nazev").contains("uloženo"));
}

TEST_F(DBGridFormTest, InsertEditsTheCellFromItsStartAndAltVTypesAnAt) {
    grid->SetSelectedIndex(1);
    Press(Qt::Key_Insert);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "alfa");
    EXPECT_EQ(editor->cursorPosition(), 0);
    QTest::keyClick(editor, Qt::Key_V, Qt::AltModifier);
    EXPECT_EQ(editor->text(), "@alfa");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(t.FieldByName("Nazev")->AsString(), "@alfa");
    EXPECT_EQ(grid->SelectedIndex(), 2); // Enter went on to the next column
    grid->SetSelectedIndex(1);
    Press(Qt::Key_Space); // the editor with its text selected, the space itself swallowed
    editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->selectedText(), "@alfa");
}

TEST_F(DBGridFormTest, InsertInsideTheCellEditorPostsTheTextAndInsertsARecord) {
    grid->OnDefaultDBValue = [](QObject *, TDataSet *, TField *field) { field->SetAsInteger(99); };
    Goto(2);
    grid->SetSelectedIndex(1);
    Press(Qt::Key_Insert); // the cell editor, caret at the start
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_X);
    ASSERT_EQ(t.State(), dsBrowse); // the typed text is still only in the editor
    QTest::keyClick(editor, Qt::Key_Insert);
    EXPECT_EQ(t.State(), dsInsert);
    EXPECT_EQ(grid->SelectedIndex(), 0);
    EXPECT_EQ(t.FieldByName("Id")->AsInteger(), 99); // the default of the first column
    EXPECT_EQ(grid->currentIndex().row(), 1);        // the new record stands where record 2 stood
    EXPECT_TRUE(Stored("Nazev").contains("xbeta"));  // the edit was posted first
    // Inside the new record Insert stays the editor's own key: no second record.
    grid->SetSelectedIndex(1);
    Press(Qt::Key_Insert);
    editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Insert);
    EXPECT_EQ(t.State(), dsInsert);
    EXPECT_EQ(grid->GridModel()->rowCount(), 5);
    t.Cancel();
}

TEST_F(DBGridFormTest, TheGridIsBoundByTheDataSourceNamedInItsForm) {
    QObject dataModule;
    TDataSource dsZak(&dataModule);
    dsZak.setObjectName("dsZak");
    dsZak.SetDataSet(&t);
    auto *other = new TFDBGrid(form.get());
    other->setProperty("dataSource", "dsZak");
    EXPECT_GE(BindDataControls(form.get(), &dataModule), 1);
    EXPECT_EQ(other->DataSource(), &dsZak);
    EXPECT_EQ(other->GridModel()->rowCount(), 4);
    delete other;
}

} // namespace

// A grid over a table of memos: "první\nřádek" and "druhá".
class DBGridMemoTest : public dbtest::DbTest {
protected:
    void SetUp() override {
        if (!widgetApp())
            GTEST_SKIP() << "no widget application";
        create("POZN.DB", {{"Id", ftInteger}, {"Text", ftMemo, 10}}, "Id");
        TTable *plain = table("POZN.DB");
        plain->Open();
        fill(*plain, {{1, "první\nřádek"}, {2, "druhá"}});
        plain->Close();
        t.SetDatabaseName(folder());
        t.SetTableName("POZN.DB");
        t.SetConfirmUsrPost(false);
        t.Open();
        source.SetDataSet(&t);
        grid.resize(300, 200);
        grid.SetDataSource(&source);
        grid.show();
        grid.SetSelectedIndex(1);
    }
    // The memo editor opened by Insert in the grid, worked by `edit`.
    void EditMemo(const std::function<void(TMemoEdit &)> &edit) {
        const auto previous = DialogService::setHandler([&](QWidget &dialog) {
            edit(static_cast<TMemoEdit &>(dialog));
            return int(QDialog::Accepted);
        });
        grid.setFocus();
        QTest::keyClick(&grid, Qt::Key_Insert);
        DialogService::setHandler(previous);
    }

    TFTable t;
    TDataSource source;
    TFDBGrid grid;
};

TEST_F(DBGridMemoTest, AMemoCellIsEditedInTheMemoEditor) {
    EXPECT_EQ(grid.GridModel()->index(0, 1).data().toString(), "první\nřádek");
    QString shown;
    EditMemo([&](TMemoEdit &memo) {
        shown = memo.RichEdit1()->toPlainText();
        memo.RichEdit1()->selectAll();
        memo.RichEdit1()->insertPlainText("nový text");
    });
    EXPECT_EQ(shown, "první\nřádek");
    EXPECT_EQ(t.FieldByName("Text")->AsString(), "nový text");
    t.Post();
}

// A text edited over a memo another station changed while the editor was open is not written:
// the user is told, and the memo keeps the other station's text.
TEST_F(DBGridMemoTest, AMemoEditedOverAMemoAnotherStationChangedIsNotWritten) {
    ScriptedResponder boxes{IDOK};
    ASSERT_TRUE(t.Locate("Id", 2));
    const QString dir = folder();
    EditMemo([&](TMemoEdit &memo) {
        EXPECT_EQ(OtherStationStores("petr", Path("pri-petr"), dir, "POZN.DB", "Id", 2,
                                     {{"Text", QStringLiteral("druhá, jak ji změnil jiný")}}),
                  0);
        memo.RichEdit1()->moveCursor(QTextCursor::End);
        memo.RichEdit1()->insertPlainText(" a třetí");
    });
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().front().startsWith("Záznam mezitím změnil jiný uživatel: údaj 'Text'"))
        << boxes.texts().front().toStdString();
    EXPECT_EQ(t.FieldByName("Text")->AsString(), "druhá, jak ji změnil jiný");
    t.Cancel();
    TTable *stored = table("POZN.DB");
    stored->Open();
    EXPECT_EQ(column(*stored, "Text"), (QStringList{"první\nřádek", "druhá, jak ji změnil jiný"}));
}

TEST_F(DBGridFormTest, DeletingMarkedRecordsAtAnotherStationsLockDeletesNone) {
    const QString dir = folder();
    ChildProcess station([dir](const ChildProcess::Link &link) {
        TTable other;
        other.SetDatabaseName(dir);
        other.SetTableName("ZAK.DB");
        other.Open();
        other.Locate("Id", 2);
        other.Edit(); // holds the record lock of record 2
        link.tell('L');
        link.await();
        other.Cancel();
        return 0;
    });
    ASSERT_EQ(station.await(), 'L');
    t.SetConfirmUsrDelete(true);
    for (int id : {1, 2, 3}) { // 3 goes first, then 2 is refused: 3 comes back
        Goto(id);
        t.MarkedRows()->ToggleCurrent();
    }
    boxes.push(IDYES); // "Smazat označené záznamy?"
    boxes.push(IDOK);  // the lock message
    Press(Qt::Key_Delete, Qt::ControlModifier);
    station.tell('Q');
    EXPECT_EQ(station.wait(), 0);
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_TRUE(boxes.texts().at(1).contains("je uzamčen")) << boxes.texts().at(1).toStdString();
    EXPECT_TRUE(boxes.texts().at(1).contains("uživatel")) << boxes.texts().at(1).toStdString();
    EXPECT_EQ(Stored("Id"), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(Marked(), 3); // nothing was deleted: every mark stays
}

} // namespace
