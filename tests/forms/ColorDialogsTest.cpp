/*
 * Checks the colour dialogs against a data window that has its own colours or the common ones. A
 * dialog changes the window beneath it at once, so the tests compare the window's colours with the
 * state of the dialog's boxes and buttons. Two tests run the dialogs modally through Drive, whose
 * callback plays the user; the other two create the dialog, bind it with SetupFor and close it
 * themselves.
 */
#include "FormsFixture.h"

#include "forms/FormBarvy.h"
#include "lib/AskValue.h"
#include "platform/ui/DialogService.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

namespace {

class ColorDialogsTest : public FormsTest {
protected:
    // Drives every modal window with `act`; its answer is the window's result.
    void Drive(std::function<int(QWidget &)> act) {
        // Call this once in a test: a second call would store the first callback as the previous
        // handler, and TearDown would put that back.
        m_previous = DialogService::setHandler(std::move(act));
        m_driving = true;
    }
    void TearDown() override {
        // The callbacks capture local variables of the test by reference. Those are gone by now,
        // so the handler must not stay installed.
        if (m_driving)
            DialogService::setHandler(m_previous);
        FormsTest::TearDown();
    }
    // A data window with colours of its own (not the common ones).
    TfmTestData *OwnColoured() {
        TfmTestData *form = OpenFaktury();
        form->SetRootColors(false);
        form->SetFormColor(QColor(Qt::red));
        form->SetGridColor(QColor(Qt::cyan));
        return form;
    }
    static QAbstractButton *Btn(QWidget &window, const char *name) {
        return window.findChild<QAbstractButton *>(QString::fromLatin1(name));
    }
    // Finds the menu item by the command number in its data, not by its text. Returns null if the
    // menu has no such item; an item that is merely hidden is still found.
    static QAction *ColorItem(TfmAbs &form) {
        for (QAction *a : form.HotKeysMenu()->actions())
            if (a->data().toInt() == kColorDialogCommand)
                return a;
        return nullptr;
    }

private:
    DialogService::Handler m_previous;
    // Tells whether a handler was replaced at all, since the stored one may itself be empty.
    bool m_driving = false;
};

TEST_F(ColorDialogsTest, DialogOfADialogOffersNoColourItem) {
    TfmTestData *form = OwnColoured();
    QStringList shown;
    // Starts as true so that the test also fails if the nested dialog never opens.
    bool nestedItemVisible = true;
    // Runs nested: ShowColorDialog called inside it opens the next dialog, which comes back to
    // this same callback. The name is recorded first, so the length of the list gives the depth, 1
    // for the outer dialog and 2 for the inner one.
    Drive([&](QWidget &window) {
        shown << window.objectName();
        auto &dialog = static_cast<TfmBarvy &>(window);
        if (shown.size() == 1) {
            EXPECT_TRUE(ColorItem(dialog)->isVisible());
            dialog.ShowColorDialog(); // the first dialog's own colour dialog
        } else if (shown.size() == 2) {
            nestedItemVisible = ColorItem(dialog)->isVisible();
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Barva formuláře - Barvy formuláře - Faktury"));
            // If this opened a third window, its name would be added to the list and the
            // comparison below would fail.
            dialog.ShowColorDialog(); // offers nothing further
        }
        return int(mrOk);
    });
    ShowBarvyDb(*form);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("fmBarvyDb"), QStringLiteral("fmBarvy")}));
    EXPECT_FALSE(nestedItemVisible);
    Close(form);
}

TEST_F(ColorDialogsTest, StornoAfterCommonColoursRestoresOwnColours) {
    TfmTestData *form = OwnColoured();
    const TUserSettings &common = host->Settings();
    Drive([&](QWidget &window) {
        auto &dialog = static_cast<TfmBarvy &>(window);
        EXPECT_FALSE(dialog.CommonChecked());
        // The click takes effect on the form while the dialog is still open; the checks that
        // follow run before any answer is given.
        Btn(dialog, "ckSpolecne")->click();
        EXPECT_TRUE(form->RootColors());
        EXPECT_EQ(form->GetFormColor(), common.clRForm());
        EXPECT_EQ(form->GridColor(), common.clRGrid());
        // Cancelling has to undo what the click already changed: both colours and the setting for
        // common colours.
        return int(mrCancel);
    });
    ShowBarvyDb(*form);
    EXPECT_EQ(form->GetFormColor(), QColor(Qt::red));
    EXPECT_EQ(form->GridColor(), QColor(Qt::cyan));
    EXPECT_FALSE(form->RootColors());
    Close(form);
}

TEST_F(ColorDialogsTest, BasicColoursTickAndUntick) {
    TfmTestData *form = OwnColoured();
    // Created without a modal run, so the form and the dialog can be changed in turn and no
    // handler is needed.
    auto *dialog = CreateForm<TfmBarvyDb>();
    dialog->SetupFor(*form);
    EXPECT_FALSE(dialog->BasicChecked());
    // Ticked: the basic colours; unticked: the colours the page had just before.
    Btn(*dialog, "ckPuvodniNastaveni")->click();
    EXPECT_EQ(form->GetFormColor(), form->GetDesignColor());
    EXPECT_EQ(form->CalcColor(), QColor(0, 0, 0x80));
    Btn(*dialog, "ckPuvodniNastaveni")->click();
    EXPECT_EQ(form->GetFormColor(), QColor(Qt::red));
    EXPECT_EQ(form->GridColor(), QColor(Qt::cyan));
    // Colours set back to the basic ones by hand show the box ticked.
    form->SetFormColor(form->GetDesignColor());
    form->SetGridColor(form->DesignGridColor());
    // The colours were set on the form behind the dialog's back, so its boxes are refreshed
    // explicitly before they are read.
    dialog->UpdateDialog();
    EXPECT_TRUE(dialog->BasicChecked());
    // One colour that differs from the basic set is enough to clear the box.
    form->SetMarkColor(QColor(Qt::green));
    dialog->UpdateDialog();
    EXPECT_FALSE(dialog->BasicChecked());
    dialog->CloseForm();
    Close(form);
}

TEST_F(ColorDialogsTest, CommonColoursDisableFormButtonsOnly) {
    TfmTestData *form = OpenFaktury();
    form->SetRootColors(true);
    auto *dialog = CreateForm<TfmBarvyMsg>();
    dialog->SetupFor(*form);
    EXPECT_TRUE(dialog->CommonChecked());
    for (const char *name : {"btColorForm", "btColorGrid", "btColorBaMR", "btColorFoLK", "btColorFoCalcFld"})
        EXPECT_FALSE(dialog->Button(QString::fromLatin1(name))->isEnabled()) << name;
    // These four stay available although the form uses the common colours; just the form's own
    // colours and the box for the basic ones are locked.
    for (const char *name : {"btColorError", "btColorWarning", "btColorTip", "btColorInvalid"})
        EXPECT_TRUE(dialog->Button(QString::fromLatin1(name))->isEnabled()) << name;
    EXPECT_FALSE(Btn(*dialog, "ckPuvodniNastaveni")->isEnabled());
    dialog->CloseForm();
    Close(form);
}

} // namespace
