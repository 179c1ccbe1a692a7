// The plain controls and dialogs of the forms: the typed edit, the check box, the field
// label, the question for one number, the memo editor, and the menu and screen helpers.

#include "lib/StdControls.h"
#include "lib/AskValue.h"
#include "lib/ControlHelpers.h"
#include "lib/DBControls.h"
#include "lib/Environment.h"
#include "lib/FTable.h"
#include "lib/FieldsInfo.h"
#include "lib/MemoEdit.h"
#include "platform/core/Formatting.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/DialogService.h"
#include "tests/support/WidgetApp.h"

#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives each test a fresh form. Controls take the form as parent, which deletes them with it, and
// are created before Show, because Qt does not show a child added to a visible parent by itself.
class StdControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip leaves SetUp at once, so form stays null; that does no harm because the test
        // body is not run.
        if (!widgetApp())
            GTEST_SKIP() << "no widget application";
        form = std::make_unique<QWidget>();
        form->resize(300, 200);
    }
    // Widgets get the keyboard focus only in the active window, so tests that depend on focus call
    // this before the first setFocus. The window is also made active by hand, without waiting for
    // the window system.
    void Show() {
        form->show();
        form->activateWindow();
        QApplication::setActiveWindow(form.get());
    }
    std::unique_ptr<QWidget> form;
};

TEST_F(StdControlsTest, FloatEditRefusesAThirdDecimalAndShowsNegativesInTheNegativeColour) {
    auto *edit = new TFEdit(form.get());
    auto *other = new TFEdit(form.get());
    other->move(0, 40);
    edit->SetEditValueType(evtFloat);
    EXPECT_EQ(edit->DisplayFormat(), ",0.00");
    Show();
    edit->setFocus();
    QTest::keyClicks(edit, "1.5"); // the point becomes the decimal comma
    EXPECT_EQ(edit->text(), "1,5");
    // The 2 fills the second decimal and the 5 is refused, so the text grows by one character
    // only.
    QTest::keyClicks(edit, "25");
    EXPECT_EQ(edit->text(), "1,52") << "a third decimal is refused";
    EXPECT_DOUBLE_EQ(edit->AsFloat(), 1.52);
    QTest::keyClick(edit, Qt::Key_A);
    EXPECT_EQ(edit->text(), "1,52");

    edit->setText("-3");
    // Leaving the edit switches it to its display state, where the colour and the formatted text
    // are checked.
    other->setFocus();
    EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(Qt::red));
    // The expected text comes from FormatFloat, so the test holds whatever separators are in
    // force.
    EXPECT_EQ(edit->DisplayText(), FormatFloat(",0.00", -3));
    // The edit has no focus now, so the colour must follow a text set from code, not only an entry
    // by the user.
    edit->setText("3");
    EXPECT_NE(edit->palette().color(QPalette::Text), QColor(Qt::red));
}

TEST_F(StdControlsTest, DateEditCompletesADayNumberInTheFrameState) {
    auto *edit = new TFEdit(form.get());
    auto *other = new TFEdit(form.get());
    other->move(0, 40);
    edit->SetEditValueType(evtDate);
    Show();
    // The focus starts elsewhere so that the next setFocus on the edit is a real entry, which is
    // when the text is completed. Day 5 exists in every month, so the expected date can be built
    // on any day.
    other->setFocus();
    edit->setText("5");
    edit->setFocus();
    ASSERT_TRUE(edit->Frame());
    const QDate today = QDate::currentDate();
    EXPECT_EQ(edit->AsDate(), TDateTime::encodeDate(today.year(), today.month(), 5));
    EXPECT_TRUE(edit->IsValidDate());
    // A dash is shown as "---" and is no date.
    other->setFocus();
    edit->setText("-");
    edit->setFocus();
    EXPECT_EQ(edit->text(), "---");
    EXPECT_FALSE(edit->IsValidDate());
    // Zero stands for no date.
    EXPECT_EQ(double(edit->AsDate()), 0.0);
}

TEST_F(StdControlsTest, DefaultValuesOnEntry) {
    auto *edit = new TFEdit(form.get());
    auto *box = new TFCheckBox(form.get());
    auto *other = new QLineEdit(form.get());
    box->move(0, 40);
    other->move(0, 80);
    int editCalls = 0, boxCalls = 0;
    edit->OnDefaultValue = [&](QObject *) { ++editCalls; };
    box->OnDefaultValue = [&](QObject *) { ++boxCalls; };
    Show();
    // Each pass enters the edit and the box once and ends on a third control, so that the second
    // pass is a new entry for both.
    for (int i = 0; i < 2; ++i) {
        edit->setFocus();
        box->setFocus();
        other->setFocus();
    }
    // The handler writes no text, so the edit is still empty on the second entry. The count stays
    // at 1 because the edit has asked already, not because it has been filled.
    EXPECT_EQ(editCalls, 1) << "the edit fills its default once, when empty";
    EXPECT_EQ(boxCalls, 2) << "the check box on every entry";
    // Space in the frame state clears the text and fills the default again.
    edit->setText("x");
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Space);
    EXPECT_EQ(editCalls, 2);
    EXPECT_EQ(edit->text(), "");
}

TEST_F(StdControlsTest, CheckBoxKeysAndEscape) {
    auto *box = new TFCheckBox(form.get());
    auto *next = new QLineEdit(form.get());
    next->move(0, 40);
    int changes = 0;
    // Counts the changes made by keys; each of the three keys below flips the state and must
    // report it once.
    box->OnSysChange = [&] { ++changes; };
    Show();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A);
    EXPECT_TRUE(box->isChecked());
    QTest::keyClick(box, Qt::Key_N);
    EXPECT_FALSE(box->isChecked());
    QTest::keyClick(box, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(changes, 3);
    // The box was unchecked when it got the focus, so Esc undoes the whole series of keys and not
    // just the last one.
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(box->isChecked()) << "back to the state at entry";
    // Return moves on to the next control in the tab order, which follows the order of creation.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(next->hasFocus());
}

TEST_F(StdControlsTest, LabelKeepsRoomForTheMarkImageAndColoursLookupFields) {
    const QString caption = "Název:";
    auto *label = new TFLabel(form.get());
    label->SetCaption(caption);
    // Measured with the mnemonic flag, so that an ampersand in a caption would be treated as a
    // shortcut mark and not add its own width.
    const int textWidth = label->fontMetrics().size(Qt::TextShowMnemonic, caption).width();
    // Right-aligned: one image wider than the text, the text ends one image before the edge.
    EXPECT_EQ(label->sizeHint().width(), textWidth + 9);
    EXPECT_EQ(label->width(), textWidth + 9);
    EXPECT_EQ(label->TextRight(), label->contentsRect().right() - 9);
    // No field is linked yet, so there is no mark to show.
    EXPECT_EQ(label->MarkImageIndex(), -1);

    // The marks of the field of its edit.
    TFTable table;
    // The label finds its field through two links: the focus control names the field and the data
    // source, and the hub covers the same source. The table is never opened, so the lookups below
    // must cope with a closed one.
    TDataSource source;
    source.SetDataSet(&table);
    TFFieldsInfo hub;
    hub.SetDataSource(&source);
    auto *edit = new TFDBEdit(form.get());
    edit->SetDataSource(&source);
    edit->setDataField("Nazev");
    label->SetFocusControl(edit);
    label->SetFieldsInfo(&hub);
    EXPECT_EQ(label->MarkImageIndex(), -1) << "a closed table has no marks";
    EXPECT_FALSE(label->IsLookupLabel());
    // The mode set by hand makes it a lookup label even though the closed table offers no
    // information on the field.
    label->SetLkpMode(true);
    EXPECT_TRUE(label->IsLookupLabel());
    // Rendering into a pixmap runs the paint code without showing the form.
    label->grab(); // paints with the lookup colour without fault
}

TEST_F(StdControlsTest, AskValueButtonsAndResults) {
    // One run of the dialog: the text typed, the key that ends it, and the result, value and
    // captions expected from it.
    struct Case {
        const char *name;
        TMsgDlgButtons buttons;
        TMsgDlgBtn defaultButton, cancelButton;
        QString typed;
        Qt::Key key;
        int expectedResult;
        int expectedValue;
        QStringList captions;
    };
    const TMsgDlgButtons ok = MsgDlgButton(mbOK);
    const TMsgDlgButtons yesNoCancel = MsgDlgButton(mbYes) | MsgDlgButton(mbNo) | MsgDlgButton(mbCancel);
    // The initial value is 7. Esc with OK as the cancel button gives mrOk and takes the 13, and a
    // text that is no number leaves the 7. Esc on Cancel still hands back the typed 5, so a caller
    // must look at the result before using the value.
    const Case cases[] = {
        {"Enter on OK", ok, mbOK, mbOK, "12", Qt::Key_Return, mrOk, 12, {"&OK"}},
        {"Esc on OK", ok, mbOK, mbOK, "13", Qt::Key_Escape, mrOk, 13, {"&OK"}},
        {"not a number", ok, mbOK, mbOK, "x1", Qt::Key_Return, mrOk, 7, {"&OK"}},
        {"Esc cancels",
         yesNoCancel,
         mbYes,
         mbCancel,
         "5",
         Qt::Key_Escape,
         mrCancel,
         5,
         {"&Ano", "&Ne", "&Storno"}},
        {"Enter says yes",
         yesNoCancel,
         mbYes,
         mbCancel,
         "6",
         Qt::Key_Return,
         mrYes,
         6,
         {"&Ano", "&Ne", "&Storno"}},
    };
    for (const Case &c : cases) {
        QStringList captions;
        // The handler stands in for the modal loop: AskValue hands it the finished dialog, the
        // lambda plays the user, and what it returns is the dialog's result. The cast holds
        // because AskValue is the one call that opens a dialog here.
        auto previous = DialogService::setHandler([&](QWidget &dialog) {
            auto &ask = static_cast<TfmAskValue &>(dialog);
            dialog.show();
            EXPECT_EQ(ask.Edit()->text(), "7");
            // The buttons from left to right.
            QList<QPushButton *> buttons = dialog.findChildren<QPushButton *>();
            // findChildren does not sort by position, so the buttons are ordered by x before the
            // captions and the outer margins of 9 pixels are checked.
            std::sort(buttons.begin(), buttons.end(), [](auto *a, auto *b) { return a->x() < b->x(); });
            for (QPushButton *b : buttons)
                captions << b->text();
            EXPECT_GE(buttons.first()->x(), 9);
            EXPECT_EQ(dialog.width() - (buttons.last()->x() + buttons.last()->width()), 9);
            ask.Edit()->setText(c.typed);
            QTest::keyClick(ask.Edit(), c.key);
            EXPECT_TRUE(dialog.isHidden()) << c.name;
            return ask.result();
        });
        int value = 7;
        const int result = AskValue("Zadejte", c.buttons, c.defaultButton, c.cancelButton, "Pořadí:", value);
        // The lambda refers to captions and to the current case, so the old handler must be back
        // before these go out of scope.
        DialogService::setHandler(previous);
        EXPECT_EQ(result, c.expectedResult) << c.name;
        EXPECT_EQ(value, c.expectedValue) << c.name;
        EXPECT_EQ(captions, c.captions) << c.name;
    }
    // Help does not close the dialog; the close box gives Cancel.
    auto previous = DialogService::setHandler([](QWidget &dialog) {
        auto &ask = static_cast<TfmAskValue &>(dialog);
        dialog.show();
        EXPECT_EQ(ask.Button(mbHelp)->text(), "N&ápověda");
        ask.Button(mbHelp)->click();
        EXPECT_TRUE(dialog.isVisible());
        // The close box gives mrCancel although OK is named as the cancel button, unlike Esc in
        // the table above, which gives the result of that button.
        dialog.close();
        return ask.result();
    });
    int value = 1;
    EXPECT_EQ(AskValue("Zadejte", MsgDlgButton(mbOK) | MsgDlgButton(mbHelp), mbOK, mbOK, "Číslo:", value),
              mrCancel);
    DialogService::setHandler(previous);
}

TEST_F(StdControlsTest, MemoEditorOpenedByTypingOrByClick) {
    // One editor serves all the stages. Closing only hides it, so it is shown again and given a
    // new text before the next stage.
    TMemoEdit memo;
    // Opened by typing: only the typed character, which counts as a change.
    memo.SetupText("dlouhý text", "x", false, false);
    EXPECT_EQ(memo.GetEditedText(), "x");
    EXPECT_TRUE(memo.IsModified());
    // Opened by a click: the whole text selected, nothing changed; Esc closes with OK.
    memo.show();
    memo.SetupText("dlouhý text", QString(), true, false);
    EXPECT_EQ(memo.RichEdit1()->textCursor().selectedText(), "dlouhý text");
    EXPECT_FALSE(memo.IsModified());
    QTest::keyClick(memo.RichEdit1(), Qt::Key_Escape);
    EXPECT_EQ(memo.result(), QDialog::Accepted);
    // Ctrl+U puts the starting text back.
    memo.show();
    memo.SetupText("původní", QString(), false, true);
    // Nothing is selected this time and the cursor stands at the start, so the typed word lands in
    // front of the text instead of replacing it.
    QTest::keyClicks(memo.RichEdit1(), "novy ");
    EXPECT_EQ(memo.GetEditedText(), "novy původní");
    QTest::keyClick(memo.RichEdit1(), Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(memo.GetEditedText(), "původní");
    // A right click closes with OK as well.
    memo.show();
    // The click goes to the viewport, the child widget that receives the mouse events of a
    // scrolling editor.
    QTest::mouseClick(memo.RichEdit1()->viewport(), Qt::RightButton);
    EXPECT_EQ(memo.result(), QDialog::Accepted);
    EXPECT_TRUE(memo.isHidden());
}

TEST_F(StdControlsTest, MenuSeparatorsAreTidied) {
    QMenu menu;
    QAction *s1 = menu.addSeparator();
    QAction *a = menu.addAction("a");
    QAction *s2 = menu.addSeparator();
    QAction *b = menu.addAction("b");
    QAction *s3 = menu.addSeparator();
    QAction *c = menu.addAction("c");
    QAction *s4 = menu.addSeparator();
    // With b hidden the visible order is s1, a, s2, s3, c, s4. Of the two separators that now
    // meet, the first has to stay.
    b->setVisible(false);
    TidyPopupMenuSeparators(&menu);
    EXPECT_FALSE(s1->isVisible()) << "no leading separator";
    EXPECT_TRUE(s2->isVisible());
    EXPECT_FALSE(s3->isVisible()) << "one separator where the items between were hidden";
    EXPECT_FALSE(s4->isVisible()) << "no trailing separator";
    EXPECT_TRUE(a->isVisible() && c->isVisible());
    QAction item("sub");
    // An action without a submenu has no items that could be visible.
    EXPECT_FALSE(MenuItemHasVisibleItems(&item));
}

TEST(EnvironmentTest, TaskbarAreaBySide) {
    const QRect screen(0, 0, 1000, 800);
    struct Case {
        QRect available;
        int left, top, width, height;
    };
    // The offsets are the left and top of the free area, so they are set only for a bar at the
    // left or the top. The width or height is what the bar takes from the screen: at the bottom
    // 800 - 760 = 40. Both rectangles are passed in, so no real taskbar is needed.
    const Case cases[] = {
        {QRect(0, 30, 1000, 770), 0, 30, 0, 30}, // top
        {QRect(50, 0, 950, 800), 50, 0, 50, 0},  // left
        {QRect(0, 0, 960, 800), 0, 0, 40, 0},    // right
        {QRect(0, 0, 1000, 760), 0, 0, 0, 40},   // bottom
        {screen, 0, 0, 0, 0},                    // none
    };
    for (const Case &c : cases) {
        const TaskbarArea a = TaskbarAreaOf(screen, c.available);
        EXPECT_EQ(a.LeftOffset, c.left);
        EXPECT_EQ(a.TopOffset, c.top);
        EXPECT_EQ(a.Width, c.width);
        EXPECT_EQ(a.Height, c.height);
    }
    // These values depend on the machine, so the test can only ask that they are not empty.
    EXPECT_FALSE(GetUserNameStr().isEmpty());
    EXPECT_FALSE(GetComputerNameStr().isEmpty());
    EXPECT_FALSE(GetWindowsVersionText().isEmpty());
}

TEST(ControlHelpersTest, UniqueNamesAndDataSetCaptions) {
    QObject owner;
    auto *first = new QObject(&owner);
    // The parent is set before the name, since names are kept apart among the children of one
    // owner. The first keeps the plain name and numbering starts at 2.
    SetUniqueComponentName(first, "Tabulka");
    auto *second = new QObject(&owner);
    SetUniqueComponentName(second, "Tabulka");
    auto *third = new QObject(&owner);
    SetUniqueComponentName(third, "Tabulka");
    EXPECT_EQ(first->objectName(), "Tabulka");
    EXPECT_EQ(second->objectName(), "Tabulka2");
    EXPECT_EQ(third->objectName(), "Tabulka3");

    TFTable table;
    table.SetTableName("zak.db");
    table.SetDisplayLabel("Zakázky");
    EXPECT_EQ(GetDataSetCaption(&table), "Zakázky");
    table.SetDisplayLabel("");
    EXPECT_EQ(GetDataSetCaption(&table), "") << "an empty label differs from the table name";
    // The label differs from the table name only in case, and the caption keeps the spelling of
    // the label.
    table.SetDisplayLabel("ZAK.DB");
    EXPECT_EQ(GetDataSetCaption(&table), "ZAK.DB");
    // A plain TTable is given no label, so the caption falls back to the table name.
    TTable plain;
    plain.SetTableName("zak.db");
    EXPECT_EQ(GetDataSetCaption(&plain), "zak.db");
}

} // namespace
