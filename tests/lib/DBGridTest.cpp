// The data grid over a real table: it follows the current record both ways, walks tab-stop
// columns with Enter, marks with Shift+arrows and the indicator, and sorts by a title click.

#include "DataFormFixture.h"

#include "lib/FDBGrid.h"
#include "lib/FieldsInfo.h"
#include "lib/MarkedRows.h"

#include <QtWidgets/QHeaderView>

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

} // namespace
