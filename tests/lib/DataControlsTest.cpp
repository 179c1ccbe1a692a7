// The data controls on a small form over a real table: focus navigation, the key tables of
// the edit, check box and radio group, duplication, default values, continuous entry, and
// what happens to input the field refuses.

#include "DataFormFixture.h"

#include "lib/DataSetUtils.h"
#include "lib/FieldsInfo.h"
#include "lib/FocusNavigation.h"
#include "lib/MarkedRows.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTableView>

using namespace dbtest;

namespace {

class DataControlsTest : public DataFormFixture {};

TEST_F(DataControlsTest, FindNextControlFollowsTabOrderAndPositionAndSkipsButtons) {
    struct Case {
        const char *from;
        int direction;
        const char *expected;
    };
    const Case cases[] = {
        {"edNazev", fdFirst, "edNazev"},
        {"edCastka", fdLast, "edDatum"},
        {"edNazev", fdNext, "edCastka"},
        {"edCastka", fdNext, "cbOk"},
        {"edDatum", fdNext, "edDatum"}, // the last stop: no wrap-around, the
                                        // button is skipped
        {"edNazev", fdPrior, "edNazev"},
        {"cbOk", fdPrior, "edCastka"},
        {"cbOk", fdAbove, "edNazev"},
        {"edNazev", fdBelow, "cbOk"},
        {"edDatum", fdAbove, "cbOk"},
        {"rgTyp", fdAbove, "edCastka"},
        {"edCastka", fdBelow, "rgTyp"},
        {"edNazev", 6, "edNazev"},
        {"edNazev", -1, "edNazev"},
    };
    for (const Case &c : cases) {
        QWidget *from = form->findChild<QWidget *>(c.from);
        QWidget *found = FindNextControl(from, c.direction);
        EXPECT_EQ(found->objectName().toStdString(), c.expected) << c.from << " direction " << c.direction;
    }
    // A grid is never chosen, disabled or hidden controls neither.
    auto *grid = new QTableView(form.get());
    grid->setGeometry(10, 190, 100, 20);
    grid->show();
    edDatum->setEnabled(false);
    EXPECT_EQ(FindNextControl(cbOk, fdLast), rgTyp);
    EXPECT_EQ(FindNextControl(rgTyp, fdNext), rgTyp);
}

TEST_F(DataControlsTest, TabMarksLimitTheStopsOfMarkedEdits) {
    TFFieldsInfo hub;
    hub.SetDataSource(&source);
    for (TFDBEdit *e : {edNazev, edCastka, edDatum})
        e->SetFieldsInfo(&hub);
    hub.SetTabStop("Nazev", true);
    hub.SetTabStop("Datum", true);
    EXPECT_EQ(FindNextControl(edNazev, fdNext), edDatum);
    EXPECT_EQ(FindNextControl(edDatum, fdPrior), edNazev);
    // Without marks every control with tab focus counts again.
    hub.SetTabStop("Nazev", false);
    hub.SetTabStop("Datum", false);
    EXPECT_EQ(FindNextControl(edNazev, fdNext), edCastka);
}

TEST_F(DataControlsTest, DuplicationTakesThePreviousRecordsValue) {
    TField *nazev = t.FieldByName("Nazev");
    // The first record has nothing before it.
    t.First();
    EXPECT_FALSE(DuplicateFieldValue(&t, nazev, {}));
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_EQ(nazev->AsString(), "alfa");

    // A browsed record is edited.
    Goto(3);
    EXPECT_TRUE(DuplicateFieldValue(&t, nazev, {}));
    EXPECT_EQ(t.State(), dsEdit);
    EXPECT_EQ(Id(), 3);
    EXPECT_EQ(nazev->AsString(), "beta");
    t.Cancel();

    // The form's veto keeps the present value and sees both values.
    Goto(2);
    QString present, offered;
    EXPECT_FALSE(DuplicateFieldValue(&t, nazev, [&](TField *f, const QVariant &v, bool &accept) {
        present = f->AsString();
        offered = v.toString();
        accept = false;
    }));
    EXPECT_EQ(present, "beta");
    EXPECT_EQ(offered, "alfa");
    t.Cancel();

    // An appended record takes the last record's value and keeps what was typed.
    t.Append();
    t.FieldByName("Id")->SetAsInteger(9);
    EXPECT_TRUE(DuplicateFieldValue(&t, t.FieldByName("Castka"), {}));
    EXPECT_EQ(t.State(), dsInsert);
    EXPECT_EQ(t.FieldByName("Id")->AsInteger(), 9);
    EXPECT_DOUBLE_EQ(t.FieldByName("Castka")->AsFloat(), 40.0);
    t.Post();
    EXPECT_EQ(column(t, "Id"), QStringList({"1", "2", "3", "4", "9"}));
}

TEST_F(DataControlsTest, FramedEditKeysMoveBetweenControlsAndRecords) {
    struct Case {
        const char *name;
        int startId;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int expectedId;
        const char *expectedFocus;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
    const Case cases[] = {
        {"PgDn", 2, Qt::Key_PageDown, none, 3, "edCastka"},
        {"PgUp", 2, Qt::Key_PageUp, none, 1, "edCastka"},
        {"Ctrl+PgDn", 2, Qt::Key_PageDown, ctrl, 4, "edCastka"},
        {"Ctrl+PgUp", 3, Qt::Key_PageUp, ctrl, 1, "edCastka"},
        {"Ctrl+Home", 3, Qt::Key_Home, ctrl, 2, "edCastka"},
        {"Ctrl+End", 2, Qt::Key_End, ctrl, 3, "edCastka"},
        {"Home", 2, Qt::Key_Home, none, 2, "edNazev"},
        {"End", 2, Qt::Key_End, none, 2, "edDatum"},
        {"Left", 2, Qt::Key_Left, none, 2, "edNazev"},
        {"Right", 2, Qt::Key_Right, none, 2, "cbOk"},
        {"Ctrl+Left", 2, Qt::Key_Left, ctrl, 2, "edNazev"},
        {"Ctrl+Right", 2, Qt::Key_Right, ctrl, 2, "edDatum"},
        {"Down", 2, Qt::Key_Down, none, 2, "rgTyp"},
        {"Up", 2, Qt::Key_Up, none, 2, "edCastka"}, // nothing above: stays
        {"Ctrl+\\", 2, Qt::Key_Backslash, ctrl, 3, "edNazev"},
    };
    for (const Case &c : cases) {
        Goto(c.startId);
        edCastka->setFocus();
        ASSERT_TRUE(edCastka->Frame()) << c.name;
        Press(c.key, c.mods);
        EXPECT_EQ(Id(), c.expectedId) << c.name;
        EXPECT_EQ(Focused().toStdString(), c.expectedFocus) << c.name;
        EXPECT_EQ(t.State(), dsBrowse) << c.name;
    }
    // Shift+Left keeps the frame state; Shift+Right leaves it and extends the selection.
    edCastka->setFocus();
    Press(Qt::Key_Left, shift);
    EXPECT_TRUE(edCastka->Frame());
    Press(Qt::Key_Right, shift);
    EXPECT_FALSE(edCastka->Frame());
    EXPECT_EQ(Focused(), "edCastka");
}

TEST_F(DataControlsTest, FramedEditKeysEditTheRecord) {
    // Typing replaces the whole value; Esc in the text state undoes the typing, Esc in the
    // frame state cancels the record.
    Goto(2);
    edNazev->setFocus();
    Type("zeta");
    EXPECT_FALSE(edNazev->Frame());
    EXPECT_EQ(edNazev->text(), "zeta");
    EXPECT_EQ(t.State(), dsEdit);
    Press(Qt::Key_Escape);
    EXPECT_TRUE(edNazev->Frame());
    EXPECT_EQ(edNazev->text(), "beta");
    Press(Qt::Key_Escape);
    EXPECT_EQ(t.State(), dsBrowse);

    // Insert leaves the frame with the caret at the start, F2 in the new variant at the end.
    Press(Qt::Key_Insert);
    EXPECT_FALSE(edNazev->Frame());
    EXPECT_EQ(edNazev->cursorPosition(), 0);
    Press(Qt::Key_Escape);
    edNazev->SetInterfaceMode(imNew);
    Press(Qt::Key_F2);
    EXPECT_FALSE(edNazev->Frame());
    EXPECT_EQ(edNazev->cursorPosition(), 4);
    EXPECT_FALSE(t.AppendMode());

    // Ctrl+Insert appends a record at the first control; Ctrl+N inserts one.
    edCastka->setFocus();
    Press(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(t.State(), dsInsert);
    EXPECT_EQ(Focused(), "edNazev");
    Press(Qt::Key_Escape);
    EXPECT_EQ(t.State(), dsBrowse);

    // F9 saves the typed text.
    Goto(4);
    edNazev->setFocus();
    Type("omega");
    Press(Qt::Key_Return); // to the next control, the text goes to the field
    EXPECT_EQ(t.State(), dsEdit);
    Press(Qt::Key_F9);
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_EQ(column(t, "Nazev"), QStringList({"alfa", "beta", "gama", "omega"}));
}

TEST_F(DataControlsTest, MarksAndDeletionFromTheKeyboard) {
    t.First();
    edNazev->setFocus();
    Press(Qt::Key_F8); // marks record 1 and moves on, then types over
    EXPECT_FALSE(edNazev->Frame());
    Press(Qt::Key_F8); // the text state leaves F8 alone
    EXPECT_EQ(t.MarkedRows()->Count(), 1);
    Press(Qt::Key_Escape);
    Press(Qt::Key_F8); // marks record 2
    EXPECT_EQ(Id(), 3);
    EXPECT_EQ(t.MarkedRows()->Count(), 2);
    // Ctrl+Delete with marks deletes the marked records, not the current one.
    edCastka->setFocus();
    Press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(column(t, "Id"), QStringList({"3", "4"}));
    // Without marks the current record goes.
    t.First();
    edCastka->setFocus();
    Press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(column(t, "Id"), QStringList({"4"}));
    // Shift+F8 clears the marks.
    Press(Qt::Key_F8);
    EXPECT_EQ(t.MarkedRows()->Count(), 1);
    Press(Qt::Key_Escape); // back to the frame state
    Press(Qt::Key_F8, Qt::ShiftModifier);
    EXPECT_EQ(t.MarkedRows()->Count(), 0);
}

TEST_F(DataControlsTest, EnterMovesOnAndWrapsToTheNextRecordAtTheLastStop) {
    // Enter goes to the next control and tells the form.
    Goto(2);
    edNazev->setFocus();
    Press(Qt::Key_Return);
    EXPECT_EQ(Focused(), "edCastka");
    EXPECT_EQ(notify.count, 1);
    EXPECT_EQ(notify.lastControl, edNazev);
    // The form may send the focus elsewhere.
    edNazev->OnKeyEnterPress = [this](QWidget *, QWidget *&next) { next = edDatum; };
    edNazev->setFocus();
    Press(Qt::Key_Return);
    EXPECT_EQ(Focused(), "edDatum");
    // From the last stop: the first control and the next record.
    Press(Qt::Key_Return);
    EXPECT_EQ(Focused(), "edNazev");
    EXPECT_EQ(Id(), 3);
    // At the last record nothing moves but the focus.
    t.Last();
    edDatum->setFocus();
    Press(Qt::Key_Return);
    EXPECT_EQ(Focused(), "edNazev");
    EXPECT_EQ(Id(), 4);
    EXPECT_EQ(t.State(), dsBrowse);
}

TEST_F(DataControlsTest, ContinuousEntryPostsAtTheLastStopAndStartsTheNextRecord) {
    // The control where F2 is pressed fills the first control's field.
    edCastka->OnDefaultDBValue = [](QObject *, TDataSet *, TField *field) {
        if (field->FieldName() == "Nazev")
            field->SetAsString("nový");
    };
    edCastka->setFocus();
    Press(Qt::Key_F2); // imOld: continuous entry
    EXPECT_TRUE(t.AppendMode());
    EXPECT_EQ(t.State(), dsInsert);
    EXPECT_EQ(Focused(), "edNazev");
    EXPECT_EQ(t.FieldByName("Nazev")->AsString(), "nový") << "default value of the first control";
    t.FieldByName("Id")->SetAsInteger(5);
    edDatum->setFocus();
    Press(Qt::Key_Return);
    EXPECT_EQ(Stored("Id").size(), 5);
    EXPECT_EQ(Stored("Castka").last(), "0") << "the empty float field was filled with 0";
    EXPECT_TRUE(t.AppendMode());
    EXPECT_EQ(t.State(), dsInsert) << "the next new record";
    EXPECT_EQ(Focused(), "edNazev");
    // F4 on the new record copies the record just entered.
    edNazev->setFocus();
    Press(Qt::Key_F4);
    EXPECT_EQ(t.FieldByName("Nazev")->AsString(), "nový");
    EXPECT_EQ(Focused(), "edCastka");
    // F2 again ends continuous entry.
    Press(Qt::Key_F2);
    EXPECT_FALSE(t.AppendMode());
}

TEST_F(DataControlsTest, DefaultValuesAndDuplicationKeys) {
    int calls = 0;
    edCastka->OnDefaultDBValue = [&](QObject *sender, TDataSet *ds, TField *field) {
        ++calls;
        EXPECT_EQ(sender, edCastka);
        EXPECT_EQ(ds, &t);
        field->SetAsFloat(99);
    };
    // Entering an empty field of a new record fills it once; a filled one is left alone.
    edNazev->setFocus();
    t.Append();
    edCastka->setFocus();
    EXPECT_EQ(calls, 1);
    edNazev->setFocus();
    edCastka->setFocus();
    EXPECT_EQ(calls, 1);
    t.Cancel();
    // Shift+F4 on a browsed record puts it into edit state first.
    Goto(2);
    edCastka->setFocus();
    Press(Qt::Key_F4, Qt::ShiftModifier);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(t.State(), dsEdit);
    EXPECT_DOUBLE_EQ(t.FieldByName("Castka")->AsFloat(), 99);
    Press(Qt::Key_Escape);
    // Space clears the field and fills the default value; the space itself is not typed.
    edCastka->setFocus();
    Press(Qt::Key_Space);
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(edCastka->Frame());
    EXPECT_DOUBLE_EQ(t.FieldByName("Castka")->AsFloat(), 99);
    Press(Qt::Key_Escape);
    Press(Qt::Key_Escape);
    // F4 duplicates the previous record's value and moves on.
    Goto(3);
    edNazev->setFocus();
    Press(Qt::Key_F4);
    EXPECT_EQ(t.FieldByName("Nazev")->AsString(), "beta");
    EXPECT_EQ(Focused(), "edCastka");
    t.Cancel();
}

TEST_F(DataControlsTest, RefusedInputKeepsTheFocusTheTextAndTheRecord) {
    boxes.push(IDOK);
    Goto(2);
    edCastka->setFocus();
    Type("12x");
    Press(Qt::Key_Return);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.texts().front().contains("12x")) << boxes.texts().front().toStdString();
    EXPECT_EQ(Focused(), "edCastka");
    EXPECT_EQ(edCastka->text(), "12x");
    EXPECT_EQ(t.State(), dsEdit);
    // Corrected, it goes through.
    Press(Qt::Key_Backspace);
    Type(".5");
    Press(Qt::Key_Return);
    EXPECT_EQ(Focused(), "cbOk");
    EXPECT_DOUBLE_EQ(t.FieldByName("Castka")->AsFloat(), 12.5) << "the point was typed as the decimal comma";
}

TEST_F(DataControlsTest, ReadOnlyControlsChangeNothing) {
    t.FieldByName("Nazev")->SetReadOnly(true);
    cbOk->SetReadOnly(true);
    Goto(2);
    edNazev->setFocus();
    Type("x");
    Press(Qt::Key_Space);
    EXPECT_EQ(edNazev->text(), "beta");
    EXPECT_EQ(t.State(), dsBrowse);
    cbOk->setFocus();
    Press(Qt::Key_A);
    Press(Qt::Key_Space);
    EXPECT_FALSE(cbOk->isChecked());
    EXPECT_EQ(t.State(), dsBrowse);
    Press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(column(t, "Id").size(), 4);
}

// A value longer than its edit is read from its beginning: an edit without the focus shows the
// start of every record's value, not the end where the text was put ("uhrnný - příjem").
TEST_F(DataControlsTest, AnEditWithoutTheFocusShowsTheBeginningOfItsValue) {
    edCastka->setFocus();
    for (int id : {2, 3}) {
        Goto(id);
        EXPECT_FALSE(edNazev->text().isEmpty());
        EXPECT_EQ(edNazev->cursorPosition(), 0) << edNazev->text().toStdString();
    }
}

TEST_F(DataControlsTest, CheckBoxKeys) {
    Goto(2); // Ok false
    cbOk->setFocus();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool checked;
    };
    const Case cases[] = {
        {Qt::Key_A, Qt::NoModifier, true},        {Qt::Key_F, Qt::NoModifier, false},
        {Qt::Key_T, Qt::NoModifier, true},        {Qt::Key_N, Qt::NoModifier, false},
        {Qt::Key_Y, Qt::NoModifier, true},        {Qt::Key_Minus, Qt::KeypadModifier, false},
        {Qt::Key_Plus, Qt::KeypadModifier, true}, {Qt::Key_Space, Qt::NoModifier, false},
        {Qt::Key_Delete, Qt::NoModifier, true},
    };
    for (const Case &c : cases) {
        Press(c.key, c.mods);
        EXPECT_EQ(cbOk->isChecked(), c.checked) << QKeySequence(c.key).toString().toStdString();
    }
    // Esc takes the clicks back without writing the field.
    Press(Qt::Key_Escape);
    EXPECT_FALSE(cbOk->isChecked());
    EXPECT_FALSE(t.FieldByName("Ok")->AsBoolean());
    // Enter writes the value, moves on and posts the notification.
    Press(Qt::Key_A);
    Press(Qt::Key_Return);
    EXPECT_EQ(Focused(), "rgTyp");
    EXPECT_TRUE(t.FieldByName("Ok")->AsBoolean());
    EXPECT_EQ(notify.count, 0) << "posted, not sent";
    QCoreApplication::processEvents();
    EXPECT_EQ(notify.count, 1);
    // Ctrl+N starts a new record and leaves the box of the record before alone.
    t.Cancel();
    Goto(1);
    cbOk->setFocus();
    Press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(t.State(), dsInsert);
    EXPECT_EQ(Focused(), "edNazev");
    t.Cancel();
    EXPECT_EQ(Stored("Ok").first(), "True");
}

TEST_F(DataControlsTest, RadioGroupMovesThroughRecordsWithTheArrows) {
    Goto(2);
    rgTyp->setFocus();
    EXPECT_EQ(rgTyp->ItemIndex(), 1);
    EXPECT_TRUE(rgTyp->Button(1)->hasFocus());
    Press(Qt::Key_Up);
    EXPECT_EQ(Id(), 1);
    EXPECT_EQ(rgTyp->ItemIndex(), 0) << "the group shows the record, the key chose no item";
    Press(Qt::Key_Down);
    Press(Qt::Key_Down);
    EXPECT_EQ(Id(), 3);
    EXPECT_EQ(t.State(), dsBrowse);
    Press(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(Id(), 4);
    // A group without a selection focuses its first button and leaves the value alone.
    t.Edit();
    t.FieldByName("Typ")->Clear();
    t.Post();
    edCastka->setFocus();
    Press(Qt::Key_Tab); // cbOk
    Press(Qt::Key_Tab);
    EXPECT_TRUE(rgTyp->Button(0)->hasFocus());
    EXPECT_EQ(rgTyp->ItemIndex(), -1);
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_TRUE(t.FieldByName("Typ")->IsNull());
    // Enter from the last stop of... the group is not the last stop: focus next.
    Press(Qt::Key_Return);
    EXPECT_EQ(Focused(), "edDatum");
}

TEST_F(DataControlsTest, ClicksOnAnEdit) {
    Goto(1);
    edCastka->setFocus();
    // The click that gives the focus keeps the frame state; a second one ends it and selects
    // the whole text.
    QTest::mouseClick(edNazev, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Focused(), "edNazev");
    EXPECT_TRUE(edNazev->Frame());
    QTest::mouseClick(edNazev, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(edNazev->Frame());
    EXPECT_EQ(edNazev->selectedText(), "alfa");
    // The normal colour set while framed shows only after the edit is left.
    edCastka->setFocus();
    ASSERT_TRUE(edCastka->Frame());
    edCastka->SetBaseColor(Qt::gray);
    EXPECT_NE(edCastka->palette().color(QPalette::Base), QColor(Qt::gray));
    edNazev->setFocus();
    EXPECT_EQ(edCastka->palette().color(QPalette::Base), QColor(Qt::gray));
}

} // namespace
