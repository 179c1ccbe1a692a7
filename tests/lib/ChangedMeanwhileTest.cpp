// Another station changes the record a form shows while the user is about to type into it: the
// edit's start reads the record anew, and a key typed at a text the user did not see is refused
// in words, the stored value shown, so that what is stored is never his keys mixed into the
// other station's value. Where the field's text is unchanged, the key lands where he put it.
// The data edits (text, number, date), the check box and the radio group, and the grid's cell
// editors (a text, a lookup list); the memo editor's case is with the grid's memo tests.

#include "DataFormFixture.h"

#include "lib/FDBGrid.h"
#include "platform/db/TStringField.h"
#include "tests/support/OtherStationEdit.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>

using namespace dbtest;

namespace {

const QString kRefusal = QStringLiteral("Záznam mezitím změnil jiný uživatel");

// Where the user puts the caret before he types.
enum class Caret { All, Part, End };
const char *CaretName(Caret c) {
    return c == Caret::All ? "all selected" : c == Caret::Part ? "a part selected" : "at the end";
}

class ChangedMeanwhileTest : public DataFormFixture {
protected:
    // Record 2 as this station stores and shows it: "beta", 20, 1. 3. 2024, not ok, type B.
    void Record2() {
        Goto(2);
        t.Edit();
        t.FieldByName("Nazev")->SetAsString("beta");
        t.FieldByName("Castka")->SetAsFloat(20);
        t.FieldByName("Datum")->SetValue(QDate(2024, 3, 1));
        t.FieldByName("Ok")->SetAsBoolean(false);
        t.FieldByName("Typ")->SetAsString("B");
        t.Post();
    }
    // Another station stores the values in record 2.
    void OtherStation(const std::vector<std::pair<QString, QVariant>> &values) {
        ASSERT_EQ(OtherStationStores("petr", Path("pri-petr"), folder(), "ZAK.DB", "Id", 2, values), 0);
    }
    // The user enters the edit (framed) and puts the caret.
    void PutCaret(TFDBEdit *edit, Caret c) {
        btOk->setFocus();
        edit->setFocus();
        ASSERT_TRUE(edit->Frame());
        if (c == Caret::All)
            return;            // a key typed in the frame state types over the whole text
        Press(Qt::Key_Insert); // the text state, the caret at the start
        if (c == Caret::Part)
            Press(Qt::Key_Right, Qt::ShiftModifier);
        else
            Press(Qt::Key_End);
    }
    // The text a field of record 2 holds as stored, read as the edit shows it with the focus.
    QString StoredText(const char *field) {
        TTable *other = table("ZAK.DB");
        other->Open();
        EXPECT_TRUE(other->Locate("Id", 2));
        const QString text = other->FieldByName(QLatin1String(field))->Text();
        other->Close();
        return text;
    }
    // One box, the refusal naming the field.
    void ExpectRefusal(qsizetype before, const char *label) {
        ASSERT_EQ(boxes.texts().size(), before + 1) << boxes.texts().join(u'|').toStdString();
        const QString box = boxes.texts().last();
        EXPECT_TRUE(box.startsWith(kRefusal) && box.contains(QLatin1String(label))) << box.toStdString();
    }
};

// The user selects the whole text, a part of it, or puts the caret at its end, then the other
// station stores another value, then he types: the key is refused in words, the edit shows the
// stored value whole, nothing of the record changed; F9 stores the other station's value as it
// was, and what he types then goes over the value he now sees.
TEST_F(ChangedMeanwhileTest, AKeyAtATextAnotherStationChangedIsRefusedAndTheStoredValueShown) {
    const struct {
        const char *field; // shown by the edit "ed<field>"
        QVariant theirs;
    } edits[] = {
        {"Nazev", QStringLiteral("beta-A")},
        {"Castka", 1500.0},
        {"Datum", QDate(2024, 3, 15)},
    };
    for (const auto &e : edits)
        for (Caret caret : {Caret::All, Caret::Part, Caret::End}) {
            SCOPED_TRACE(std::string(e.field) + ", " + CaretName(caret));
            auto *edit = form->findChild<TFDBEdit *>(QStringLiteral("ed") + QLatin1String(e.field));
            ASSERT_NE(edit, nullptr);
            Record2();
            PutCaret(edit, caret);
            OtherStation({{e.field, e.theirs}});
            const QString theirs = StoredText(e.field);
            const qsizetype before = boxes.texts().size();
            boxes.push(IDOK);
            Type("7");
            ExpectRefusal(before, e.field);
            EXPECT_EQ(edit->text(), theirs);
            EXPECT_TRUE(edit->Frame());
            EXPECT_FALSE(t.Modified());
            Press(Qt::Key_F9);
            EXPECT_EQ(t.State(), dsBrowse);
            EXPECT_EQ(StoredText(e.field), theirs);
            // Typed now, the key goes over the value shown.
            Type("7");
            EXPECT_EQ(edit->text(), "7");
            Press(Qt::Key_Escape);
            Press(Qt::Key_Escape);
            EXPECT_EQ(t.State(), dsBrowse);
            EXPECT_EQ(boxes.texts().size(), before + 1);
        }
}

// Another station changed another field of the record: the key lands where the user put the
// caret, and the other station's value of the other field is kept.
TEST_F(ChangedMeanwhileTest, AKeyAtAnUnchangedTextLandsWhereTheCaretIs) {
    const struct {
        Caret caret;
        const char *stored;
    } cases[] = {{Caret::All, "7"}, {Caret::Part, "7eta"}, {Caret::End, "beta7"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(CaretName(c.caret));
        Record2();
        PutCaret(edNazev, c.caret);
        OtherStation({{"Castka", 1500.0}});
        Type("7");
        EXPECT_EQ(edNazev->text(), QLatin1String(c.stored));
        Press(Qt::Key_F9);
        EXPECT_EQ(StoredText("Nazev"), QLatin1String(c.stored));
        EXPECT_EQ(StoredText("Castka"), "1500");
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
    }
}

// A check box's Space and a radio button's choice after another station changed the value: the
// control shows the stored value and the key changes nothing (a toggle would have undone the other
// station's value without the user seeing it).
TEST_F(ChangedMeanwhileTest, ACheckBoxOrRadioGroupKeyAtAValueAnotherStationChangedIsRefused) {
    Record2();
    cbOk->setFocus();
    OtherStation({{"Ok", true}});
    boxes.push(IDOK);
    Press(Qt::Key_Space);
    ExpectRefusal(0, "Ok");
    EXPECT_TRUE(cbOk->isChecked());
    Press(Qt::Key_F9);
    EXPECT_EQ(StoredText("Ok"), "True");

    Record2();
    rgTyp->setFocus();
    rgTyp->Button(0)->setFocus();
    OtherStation({{"Typ", QStringLiteral("C")}});
    boxes.push(IDOK);
    QTest::keyClick(rgTyp->Button(0), Qt::Key_Space);
    ExpectRefusal(1, "Typ");
    EXPECT_EQ(rgTyp->ItemIndex(), 2);
    Press(Qt::Key_F9);
    EXPECT_EQ(StoredText("Typ"), "C");
}

// The grid's cell editors: the text typed in a cell whose value another station changed since the
// editor opened is refused in words; the editor shows the stored value, and nothing of the typed
// text is stored. A lookup cell's list the same.
class ChangedMeanwhileGridTest : public ChangedMeanwhileTest {
protected:
    void SetUp() override {
        ChangedMeanwhileTest::SetUp();
        if (IsSkipped())
            return;
        typeName = AddTypeLookup();
        grid = new TFDBGrid(form.get());
        grid->setGeometry(0, 0, 320, 200);
        grid->GridModel()->SetColumns({"Id", "Nazev", "Castka", "TypPopis"});
        grid->SetDataSource(&source);
        grid->show();
        form->activateWindow();
        QApplication::setActiveWindow(form.get());
    }
    void TearDown() override {
        delete grid;
        t.Close();
        delete typeName;
        ChangedMeanwhileTest::TearDown();
    }
    QWidget *Editor() const { return grid->indexWidget(grid->currentIndex()); }
    void Key(QWidget *to, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(to, key, mods);
        QApplication::processEvents(); // the delegate commits after the key
    }

    TFDBGrid *grid = nullptr;
    TStringField *typeName = nullptr;
};

TEST_F(ChangedMeanwhileGridTest, TextTypedInACellAnotherStationChangedIsRefusedAndTheStoredValueShown) {
    enum Open { TypedOver, InsertAtStart, InsertToEnd };
    const struct {
        int column;
        const char *field;
        QVariant theirs;
        Open open;
    } cases[] = {
        {1, "Nazev", QStringLiteral("beta-A"), TypedOver},
        {1, "Nazev", QStringLiteral("beta-A"), InsertAtStart},
        {1, "Nazev", QStringLiteral("beta-A"), InsertToEnd},
        {2, "Castka", 1500.0, TypedOver},
        {2, "Castka", 1500.0, InsertToEnd},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + std::to_string(int(c.open)));
        Record2();
        grid->setFocus();
        grid->SetSelectedIndex(c.column);
        if (c.open == TypedOver) {
            OtherStation({{c.field, c.theirs}}); // the user sees the cell, the other station stores
            Key(grid, Qt::Key_7);
        } else {
            Key(grid, Qt::Key_Insert); // the editor, the caret at the start
            OtherStation({{c.field, c.theirs}});
            if (c.open == InsertToEnd)
                Key(Editor(), Qt::Key_End);
            Key(Editor(), Qt::Key_7);
        }
        QPointer<QLineEdit> editor = qobject_cast<QLineEdit *>(Editor());
        ASSERT_NE(editor, nullptr);
        const QString theirs = StoredText(c.field);
        const qsizetype before = boxes.texts().size();
        boxes.push(IDOK);
        Key(editor, Qt::Key_Return);
        ExpectRefusal(before, c.field);
        ASSERT_TRUE(editor && editor->isVisible());
        EXPECT_EQ(editor->text(), theirs);
        EXPECT_EQ(editor->selectedText(), theirs);
        EXPECT_FALSE(t.Modified());
        Key(editor, Qt::Key_Escape); // the editor closes
        Key(grid, Qt::Key_Escape);   // the record's edit given up
        EXPECT_EQ(t.State(), dsBrowse);
        EXPECT_EQ(StoredText(c.field), theirs);
        EXPECT_EQ(boxes.texts().size(), before + 1);
    }

    // Typed again after the refusal, the text is written.
    Record2();
    grid->SetSelectedIndex(1);
    Key(grid, Qt::Key_Insert);
    OtherStation({{"Nazev", QStringLiteral("beta-A")}});
    boxes.push(IDOK);
    Key(Editor(), Qt::Key_7);
    Key(Editor(), Qt::Key_Return);
    ASSERT_NE(qobject_cast<QLineEdit *>(Editor()), nullptr);
    QTest::keyClicks(Editor(), QStringLiteral("gama"));
    Key(Editor(), Qt::Key_Return);
    Key(grid, Qt::Key_F9);
    EXPECT_EQ(StoredText("Nazev"), "gama");
}

TEST_F(ChangedMeanwhileGridTest, AChoiceInALookupCellAnotherStationChangedIsRefused) {
    Record2();
    grid->SetSelectedIndex(3);
    grid->setFocus();
    Key(grid, Qt::Key_F7); // the list of the lookup cell, on "Běžná"
    QPointer<QComboBox> combo = qobject_cast<QComboBox *>(Editor());
    ASSERT_NE(combo, nullptr);
    combo->hidePopup();
    OtherStation({{"Typ", QStringLiteral("C")}});
    combo->setCurrentIndex(1); // "Akce"
    boxes.push(IDOK);
    Key(combo, Qt::Key_Return);
    ExpectRefusal(0, "TypPopis");
    ASSERT_TRUE(combo && combo->isVisible());
    EXPECT_EQ(combo->currentText(), "Celek");
    Key(combo, Qt::Key_Escape);
    Key(grid, Qt::Key_Escape);
    EXPECT_EQ(StoredText("Typ"), "C");
}

} // namespace
