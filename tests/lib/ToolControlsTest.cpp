// The main status bar, the spin controls and the database navigator over a real table.

#include "DataFormFixture.h"

#include "lib/DBNav97.h"
#include "lib/FMainStatusBar.h"
#include "lib/FSpin.h"

#include <QtGui/QStatusTipEvent>
#include <QtWidgets/QLabel>

namespace {

TEST(MainStatusBar, HintsGoOnOneLineAndTheFormStillSeesItsKeys) {
    if (!widgetApp())
        GTEST_SKIP() << "no widget application";
    QWidget form;
    form.resize(600, 300);
    int formKeys = 0;
    // Counts the key presses that reach the edit and returns false, so that each event goes on to
    // its receiver.
    struct KeyCounter : QObject {
        int *count;
        explicit KeyCounter(int *c) : count(c) {}
        bool eventFilter(QObject *, QEvent *e) override {
            if (e->type() == QEvent::KeyPress)
                ++*count;
            return false;
        }
    } counter(&formKeys);
    auto *edit = new QLineEdit(&form);
    edit->installEventFilter(&counter); // a handler that was there before the status bar
    auto *bar = new TFMainStatusBar(&form);
    bar->SetShowAppHint(true);
    ASSERT_EQ(bar->PanelCount(), 5);
    EXPECT_EQ(bar->Panel(0)->minimumWidth(), 400);
    QStatusTipEvent tip("Uloží záznam\r\na zavře okno");
    // The tip is sent to the edit, not to the bar, which has to pick it up by itself; the line
    // break becomes one blank.
    QApplication::sendEvent(edit, &tip);
    EXPECT_EQ(bar->PanelText(0), "Uloží záznam a zavře okno");
    form.show();
    // Qt runs the filter installed last first, so if the bar put one on the edit and swallowed a
    // key, even Caps Lock, the count would fall short of two.
    QTest::keyClick(edit, Qt::Key_A);
    QTest::keyClick(edit, Qt::Key_CapsLock);
    EXPECT_EQ(formKeys, 2);
    // Without an X display the lock keys are unknown and their panels hidden.
    const bool known = TFMainStatusBar::ReadLockKeys().has_value();
    EXPECT_EQ(bar->Panel(1)->isVisibleTo(bar), known);
    // The states are handed in directly, so the texts do not depend on the real keyboard. The
    // three flags go to panels 1 to 3 in order, and a key that is off leaves its panel empty.
    bar->ShowLockKeys({true, false, true});
    EXPECT_EQ(bar->PanelText(1), "CAPS");
    EXPECT_EQ(bar->PanelText(2), "");
    EXPECT_EQ(bar->PanelText(3), "NUM");
    bar->SetShowKeyStatus(false);
    EXPECT_EQ(bar->PanelText(1), "");
    // The main window's own layout: two panels; a lock key writes panel 1 only.
    bar->SetPanels({300, 120});
    // All three keys are on, but panels 2 and 3 no longer exist, so the bar must write within the
    // two that are left.
    bar->ShowLockKeys({true, true, true});
    EXPECT_EQ(bar->PanelText(1), "CAPS");
    EXPECT_EQ(bar->PanelCount(), 2);
    bar->SetShowAppHint(false);
    QStatusTipEvent later("jiná nápověda");
    // With hints switched off, a tip that still arrives must not show.
    QApplication::sendEvent(edit, &later);
    EXPECT_EQ(bar->PanelText(0), "");
}

class SpinTest : public DataFormFixture {
protected:
    void SetUp() override {
        DataFormFixture::SetUp();
        // A skip inside the base SetUp returns only from that function. Without this test the code
        // below would go on to use a form that may not have been made.
        if (IsSkipped())
            return;
        // The form is the parent and deletes the spin edit.
        spin = new TFSpinEdit(form.get());
        spin->setObjectName("seDny");
        spin->setGeometry(150, 190, 80, 24);
        spin->SetMinValue(1);
        spin->SetMaxValue(10);
        spin->SetValue(5);
        spin->show();
        // Puts the spin edit right after edDatum, so keyboard moves have a known order.
        QWidget::setTabOrder(edDatum, spin);
    }
    TFSpinEdit *spin = nullptr;
};

TEST_F(SpinTest, ValuesStayWithinTheBoundsAndTextThatIsNoNumberReadsAsTheMinimum) {
    spin->SetValue(42);
    EXPECT_EQ(spin->text(), "10");
    spin->SetValue(-3);
    EXPECT_EQ(spin->text(), "1");
    // From the lower bound of 1, two clicks lead to 3; at the upper bound of 10 a further click
    // changes nothing.
    spin->Button()->UpButton()->click();
    spin->Button()->UpButton()->click();
    EXPECT_EQ(spin->Value(), 3);
    spin->SetValue(10);
    spin->Button()->UpButton()->click();
    EXPECT_EQ(spin->Value(), 10);
    spin->setFocus();
    // setText goes past the clamping of SetValue, so the edit holds "abc" while Value already
    // answers with the minimum. The text itself is corrected only when the focus leaves.
    spin->setText("abc");
    EXPECT_EQ(spin->Value(), 1);
    edNazev->setFocus();
    EXPECT_EQ(spin->text(), "1");
}

TEST_F(SpinTest, ReadOnlyAndEditorDisabledKeepTheirOwnRules) {
    // Read-only stops the buttons as well, whereas a disabled editor below stops typing only and
    // lets the buttons step the value.
    spin->setReadOnly(true);
    spin->Button()->DownButton()->click();
    EXPECT_EQ(spin->Value(), 5);
    spin->setReadOnly(false);
    spin->SetEditorEnabled(false);
    spin->setFocus();
    // The caret goes behind the 5 so that Backspace would have something to delete; at the start
    // of the text the check would prove nothing.
    spin->setCursorPosition(1);
    QTest::keyClicks(spin, "7x");
    QTest::keyClick(spin, Qt::Key_Backspace);
    EXPECT_EQ(spin->text(), "5");
    spin->Button()->DownButton()->click();
    EXPECT_EQ(spin->Value(), 4);
    spin->SetEditorEnabled(true);
    // Even with typing allowed, a letter is not accepted into the number.
    QTest::keyClicks(spin, "x");
    EXPECT_EQ(spin->text(), "4");
}

TEST_F(SpinTest, ArrowsMoveTheFocusInsteadOfTheNumber) {
    spin->setFocus();
    QTest::keyClick(spin, Qt::Key_Up);
    EXPECT_EQ(spin->Value(), 5);
    EXPECT_EQ(Focused(), "rgTyp"); // the control above the spin edit
    // Return goes to the next control in tab order, so edDatum, which SetUp placed before the spin
    // edit, is now put after it.
    QWidget::setTabOrder(spin, edDatum);
    spin->setFocus();
    QTest::keyClick(spin, Qt::Key_Return);
    EXPECT_EQ(Focused(), "edDatum");
}

TEST_F(SpinTest, AHeldButtonRepeatsAfterADelayUntilReleased) {
    TFTimerSpeedButton *up = spin->Button()->UpButton();
    EXPECT_TRUE(up->autoRepeat());
    EXPECT_EQ(up->autoRepeatDelay(), 400);
    EXPECT_EQ(up->autoRepeatInterval(), 100);
    spin->SetValue(1);
    QTest::mousePress(up, Qt::LeftButton);
    // 250 ms lie well inside the delay of 400. The next 500 bring the total to 750, which leaves
    // about 350 ms for repeats at 100 ms each.
    QTest::qWait(250);
    EXPECT_EQ(spin->Value(), 1); // nothing before the delay
    QTest::qWait(500);
    QTest::mouseRelease(up, Qt::LeftButton);
    const int reached = spin->Value();
    // Only one step is demanded, because timers may run late on a busy machine.
    EXPECT_GE(reached, 2);
    // Three intervals pass after the release, enough to show a repeat that was not stopped.
    QTest::qWait(300);
    EXPECT_EQ(spin->Value(), reached);
}

// Places a navigator on the data form and connects it to the fixture's data source, so clicks act
// on the real table and the table's state shows in the buttons.
class NavigatorTest : public DataFormFixture {
protected:
    void SetUp() override {
        DataFormFixture::SetUp();
        if (IsSkipped())
            return;
        nav = new TDBNavigator97(form.get());
        nav->SetBounds(10, 190, 230, 22);
        nav->SetDataSource(&source);
    }
    bool On(TNavigateBtn kind) const { return nav->Button(kind)->isEnabled(); }
    TDBNavigator97 *nav = nullptr;
};

TEST_F(NavigatorTest, ButtonsFollowTheDatasetAndTheMask) {
    // On the first record of a filled table.
    EXPECT_FALSE(On(nbFirst));
    EXPECT_FALSE(On(nbPrior));
    EXPECT_TRUE(On(nbNext));
    EXPECT_TRUE(On(nbDelete));
    EXPECT_TRUE(On(nbEdit));
    EXPECT_FALSE(On(nbPost));
    nav->Button(nbLast)->click();
    EXPECT_EQ(Id(), 4);
    EXPECT_TRUE(On(nbPrior));
    EXPECT_FALSE(On(nbNext));
    nav->Button(nbEdit)->click();
    EXPECT_EQ(t.State(), dsEdit);
    EXPECT_TRUE(On(nbPost));
    EXPECT_TRUE(On(nbCancel));
    EXPECT_FALSE(On(nbEdit));
    nav->Button(nbCancel)->click();
    // The mask works on top of the dataset's state: the table could delete here, and the move to
    // the first record, which sets the buttons anew, must not bring the button back.
    nav->SetEnabledButtons(AllNavButtons & ~NavButton(nbDelete));
    EXPECT_FALSE(On(nbDelete));
    nav->Button(nbFirst)->click();
    EXPECT_FALSE(On(nbDelete));
    // An empty table: moves and delete off, insert on.
    nav->SetEnabledButtons(AllNavButtons);
    // Otherwise each Delete in the loop would ask for confirmation.
    t.SetConfirmUsrDelete(false);
    while (!t.IsEmpty())
        t.Delete();
    EXPECT_FALSE(On(nbFirst));
    EXPECT_FALSE(On(nbNext));
    EXPECT_FALSE(On(nbLast));
    EXPECT_FALSE(On(nbDelete));
    EXPECT_TRUE(On(nbInsert));
    // A closed table switches off even insert, which an empty one allows.
    t.Close();
    EXPECT_FALSE(On(nbInsert));
    EXPECT_FALSE(On(nbRefresh));
}

TEST_F(NavigatorTest, DeleteAsksFirstAndCancelKeepsTheRecord) {
    // The answer has to be queued before the click, since the question is asked while click()
    // runs.
    boxes.push(IDCANCEL);
    nav->Button(nbDelete)->click();
    EXPECT_EQ(boxes.texts(), QStringList{"Vymazat záznam?"});
    EXPECT_EQ(t.RecordCount(), 4);
    boxes.push(IDOK);
    nav->Button(nbDelete)->click();
    EXPECT_EQ(t.RecordCount(), 3);
    // The table stood on its first record, so 1 is the one missing.
    EXPECT_EQ(Stored("Id"), (QStringList{"2", "3", "4"}));
}

TEST_F(NavigatorTest, TheButtonsShareTheWidthAndSitOnTheParent) {
    // The navigator itself stays hidden. Its buttons are children of the form, so their geometry
    // is in form coordinates and starts at the navigator's own left edge, 10.
    EXPECT_FALSE(nav->isVisible());
    EXPECT_EQ(nav->Button(nbFirst)->parentWidget(), form.get());
    EXPECT_TRUE(nav->Button(nbFirst)->isVisible());
    EXPECT_EQ(nav->Button(nbFirst)->geometry(), QRect(10, 190, 23, 22));
    EXPECT_EQ(nav->Button(nbPrior)->toolTip(), "Předchozí záznam");
    nav->SetVisibleButtons(NavButton(nbFirst) | NavButton(nbPost) | NavButton(nbCancel));
    // Three visible buttons share 100 pixels: 33 each, and the navigator shrinks to 99 so that no
    // remainder is left. nbPost, now second, starts at 10 + 33 = 43.
    nav->SetBounds(10, 190, 100, 22);
    EXPECT_EQ(nav->width(), 99);
    EXPECT_EQ(nav->Button(nbFirst)->width(), 33);
    EXPECT_EQ(nav->Button(nbPost)->geometry(), QRect(43, 190, 33, 22));
    EXPECT_FALSE(nav->Button(nbNext)->isVisible());
    // Hints go by button order, and an empty one keeps the built-in text.
    nav->SetHints({"", "Zpět"});
    EXPECT_EQ(nav->Button(nbPrior)->toolTip(), "Zpět");
    EXPECT_EQ(nav->Button(nbFirst)->toolTip(), "První záznam");
}

TEST_F(NavigatorTest, AFormBindsTheNavigatorByTheDataSourceItNames) {
    // As a .ui file makes a promoted navigator: its properties set, then the form bound to the
    // data module by name.
    QObject dataModule;
    TDataSource *dsZak = new TDataSource(&dataModule);
    dsZak->setObjectName("dsZak");
    dsZak->SetDataSet(&t);
    // Declared after the data module and so destroyed before it: the navigator is gone before its
    // data source is deleted.
    QWidget designed;
    auto *bound = new TDBNavigator97(&designed);
    // Only the name is kept at this point; the object is looked up by BindDataControls, which
    // returns the number of controls it bound.
    bound->setProperty("dataSource", "dsZak");
    EXPECT_EQ(bound->dataSourceName(), "dsZak");
    EXPECT_FALSE(bound->Button(nbNext)->isEnabled()); // nothing to navigate yet
    EXPECT_EQ(BindDataControls(&designed, &dataModule), 1);
    EXPECT_EQ(bound->DataSource(), dsZak);
    EXPECT_TRUE(bound->Button(nbNext)->isEnabled());
    bound->Button(nbNext)->click();
    EXPECT_EQ(Id(), 2);
}

} // namespace
