/*
 * Drives the TfmNastPrg dialog through its named controls and checks what reaches the stored
 * sessions, the user settings and the program parameters. Each test installs the current user
 * before it creates the dialog, then fills the dialog with a start page. Sessions and settings
 * that a test relies on are written before the filling too. The last test goes through ShowModal,
 * with a DialogService handler playing the user. The fixture keeps the open dialog in one shared
 * pointer, so a test that stops half-way still gets it closed.
 */
#include "forms/FormNastPrg.h"
#include "forms/FormsHost.h"
#include "lib/AskValue.h"
#include "platform/ui/DialogService.h"
#include "system/Sessions.h"
#include "system/Users.h"
#include "tests/support/WidgetApp.h"
#include "tests/system/SystemAppFixture.h"

#include <QtGui/QAction>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

namespace {

class ProgramSettingsTest : public SystemAppTest {
protected:
    // The base set-up comes first because Param() and the session table are used right after it.
    // The station id ST-A decides which sessions later count as this computer's own.
    void SetUp() override {
        SystemAppTest::SetUp();
        ASSERT_TRUE(widgetApp());
        MakeGlobalFolder();
        Param().SetIdStanice(QStringLiteral("ST-A"));
    }
    void TearDown() override {
        if (m_dialog)
            m_dialog->CloseForm();
        SystemAppTest::TearDown();
    }
    // The current user, with or without the right to change the program settings.
    static void User(const QString &name, bool mayChange) {
        // Both kinds of user get the kFirmaSpolecne entry, so with mayChange false just the single
        // right is missing, not the whole entry. The administrator name gets ID 1 and other names
        // get ID 7.
        auto u = std::make_unique<TBoUser>(&SystemApp().DbUser());
        u->SetID(name == SpravceName() ? 1 : 7);
        u->SetUserName(name);
        u->AddRights(std::make_unique<TOpravneni>(kFirmaSpolecne));
        if (mayChange)
            u->SetRight(kFirmaSpolecne, 7030, true, 102);
        // The application takes over the user object and uses it from here on, so a dialog has to
        // be opened after this call to see the new rights.
        SystemApp().SetBoUser(std::move(u));
    }
    TfmNastPrg &Open(int page) {
        m_dialog = CreateForm<TfmNastPrg>();
        m_dialog->Fill(page);
        return *m_dialog;
    }
    // Writes a session row directly and returns its id. Times are day numbers with the time of day
    // as the fraction: 45000.25 is 6:00 and 45000.75 is 18:00. A logoff left at 0 means the
    // session is still open.
    static qint32 Session(const QString &station, const QString &pc, double logon, double logoff = 0) {
        TSessionFields f;
        f.IDUser = 1;
        f.IDStanice = station;
        f.MyPCName = pc;
        f.CasPrihlaseni = TDateTime(logon);
        f.CasOdhlaseni = TDateTime(logoff);
        return SystemApp().DbSession().SaveSessionRow(0, f);
    }
    // Null when no dialog is open. A test that closes the dialog itself must reset this, or
    // TearDown would call CloseForm on it a second time.
    TfmNastPrg *m_dialog = nullptr;
};

TEST_F(ProgramSettingsTest, WithoutTheRightEveryControlIsDisabled) {
    User(QStringLiteral("Jana"), false);
    TfmNastPrg &dialog = Open(1);
    // Counts the controls found. Without the check on it below, pages that had lost their controls
    // would pass, as the loop would have nothing to test.
    int controls = 0;
    for (QWidget *page : {dialog.Control<QWidget>("tsAdresare"), dialog.Control<QWidget>("tsProstredi"),
                          dialog.Control<QWidget>("tsVzhled")})
        for (QWidget *w : page->findChildren<QWidget *>())
            if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w) ||
                qobject_cast<QLineEdit *>(w)) {
                ++controls;
                EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
            }
    EXPECT_GT(controls, 30);
    // The way out of the dialog must not depend on the right.
    EXPECT_TRUE(dialog.Control<QPushButton>("btClose")->isEnabled());
}

TEST_F(ProgramSettingsTest, OnlySpravceChangesTheFolderAndDeletesSessions) {
    const qint32 id = Session(QStringLiteral("ST-B"), QStringLiteral("pc-b"), 45000.5);
    // The user without administrator rank goes first, because the second pass really deletes the
    // session that both passes look up.
    for (const bool spravce : {false, true}) {
        // Jana has the right to change settings here, so a refusal comes from her not being the
        // administrator.
        User(spravce ? SpravceName() : QStringLiteral("Jana"), true);
        TfmNastPrg &dialog = Open(0);
        EXPECT_EQ(dialog.Control<QComboBox>("cbSdilene")->isEnabled(), spravce);
        EXPECT_EQ(dialog.Control<QPushButton>("btProchazetSdilene")->isEnabled(), spravce);
        EXPECT_EQ(dialog.miSessionSmazat()->isVisible(), spravce);
        QTreeWidget *tree = dialog.twSession();
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        // Selects the session under the station node, not the node itself, which would stand for
        // all its sessions.
        tree->setCurrentItem(tree->topLevelItem(0)->child(0));
        // Calls the handler directly, past the hidden menu item, so the handler has to refuse by
        // itself.
        dialog.miSessionSmazatClick();
        TSessionFields f;
        // Loading succeeds while the row exists: true after Jana's attempt, false after the
        // administrator's.
        EXPECT_EQ(SystemApp().DbSession().LoadSessionRow(id, f), !spravce);
        // A station node goes away together with its last session.
        EXPECT_EQ(tree->topLevelItemCount(), spravce ? 0 : 1);
        dialog.CloseForm();
        m_dialog = nullptr;
    }
}

// The folder in use chosen again changes nothing and says nothing (no box is expected).
TEST_F(ProgramSettingsTest, CurrentSharedFolderIsNoChange) {
    User(SpravceName(), true);
    TfmNastPrg &dialog = Open(0);
    EXPECT_EQ(dialog.Control<QComboBox>("cbSdilene")->currentText(), Param().GetNetRootDir());
    EXPECT_FALSE(dialog.ApplySharedFolder());
    EXPECT_TRUE(m_boxes.shown().empty());
}

TEST_F(ProgramSettingsTest, SessionsOfOneStationUnderOneNodeByLogonTime) {
    User(SpravceName(), true);
    // The later session is saved first, so the order of saving and the order of logon disagree and
    // the test can tell them apart.
    const qint32 later = Session(QStringLiteral("ST-A"), QStringLiteral("pc-a"), 45000.75);
    const qint32 earlier = Session(QStringLiteral("ST-A"), QStringLiteral("pc-a"), 45000.25);
    Session(QStringLiteral("ST-B"), QStringLiteral("pc-b"), 45000.5);
    Session(QStringLiteral("ST-C"), QStringLiteral("pc-c"), 45000.5, 45000.6); // logged off
    QTreeWidget *tree = Open(0).twSession();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    // The node of station ST-A, set in SetUp, is in front and bold. ST-C gets no node, since its
    // one session has a logoff time.
    QTreeWidgetItem *own = tree->topLevelItem(0);
    EXPECT_EQ(own->text(0), QStringLiteral("pc-a"));
    EXPECT_TRUE(own->font(0).bold());
    ASSERT_EQ(own->childCount(), 2);
    // Each session item carries its row id under Qt::UserRole.
    EXPECT_EQ(own->child(0)->data(0, Qt::UserRole).toInt(), earlier);
    EXPECT_EQ(own->child(1)->data(0, Qt::UserRole).toInt(), later);
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("pc-b"));
    EXPECT_FALSE(tree->topLevelItem(1)->font(0).bold());
    // A station node deletes every session under it.
    tree->setCurrentItem(own);
    m_dialog->miSessionSmazatClick();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("pc-b"));
}

TEST_F(ProgramSettingsTest, BasicSettingsOffAfterOnRestoreThePage) {
    User(SpravceName(), true);
    // Starts from values unlike the basic ones (no delete confirmation here, 30 instead of 60
    // below), so both the switch to basic values and the way back are visible.
    FormsHost().Settings().SetConfDel(false);
    TfmNastPrg &dialog = Open(1);
    dialog.Control<QLineEdit>("edTimeToEdit")->setText(QStringLiteral("30"));
    EXPECT_FALSE(dialog.Control<QCheckBox>("ckProstrediZakladniNastaveni")->isChecked());
    dialog.Control<QCheckBox>("ckProstrediZakladniNastaveni")->click();
    EXPECT_TRUE(dialog.Control<QCheckBox>("ckConfirmDelete")->isChecked());
    EXPECT_EQ(dialog.Control<QLineEdit>("edTimeToEdit")->text(), QStringLiteral("60"));
    EXPECT_EQ(dialog.Control<QLineEdit>("edIntervalProZalohy")->text(), QStringLiteral("0"));
    // The second click brings back what the page held before the first one, including the 30 that
    // was typed and not yet applied.
    dialog.Control<QCheckBox>("ckProstrediZakladniNastaveni")->click();
    EXPECT_FALSE(dialog.Control<QCheckBox>("ckConfirmDelete")->isChecked());
    EXPECT_EQ(dialog.Control<QLineEdit>("edTimeToEdit")->text(), QStringLiteral("30"));
    EXPECT_FALSE(dialog.Control<QCheckBox>("ckProstrediZakladniNastaveni")->isChecked());
    // The basic values typed in by hand tick the box.
    dialog.Control<QCheckBox>("ckConfirmDelete")->setChecked(true);
    dialog.Control<QLineEdit>("edTimeToEdit")->setText(QStringLiteral("60"));
    dialog.Control<QComboBox>("cbDirProZalohy")->setCurrentText(DefaultDirZaloh());
    dialog.Control<QLineEdit>("edIntervalProZalohy")->setText(QStringLiteral("0"));
    // Compares the box with ProstrediIsBasic() and not with a fixed value: the two must agree
    // after the last edit.
    EXPECT_EQ(dialog.Control<QCheckBox>("ckProstrediZakladniNastaveni")->isChecked(),
              dialog.ProstrediIsBasic());
}

// The background picture switched off and on again keeps the placement it had.
TEST_F(ProgramSettingsTest, TheBackgroundPictureKeepsItsPlacementThroughOffAndOn) {
    User(SpravceName(), true);
    // Mode 2 is centred and mode 3 stretched; for mode 1 both of those buttons have to stay off.
    for (const int mode : {2, 3, 1}) {
        FormsHost().Settings().SetBkg(mode);
        TfmNastPrg &dialog = Open(0);
        // Despite its name, this box is checked when a picture is shown.
        QCheckBox *picture = dialog.Control<QCheckBox>("ckBfEmpty");
        ASSERT_TRUE(picture->isChecked());
        picture->click();
        EXPECT_FALSE(dialog.Control<QRadioButton>("rbBfTile")->isEnabled());
        picture->click();
        EXPECT_EQ(dialog.Control<QRadioButton>("rbBfCenter")->isChecked(), mode == 2) << mode;
        EXPECT_EQ(dialog.Control<QRadioButton>("rbBfStretch")->isChecked(), mode == 3) << mode;
        // Applying writes the placement back to the settings, so a mode lost between the two
        // clicks would show up here as another number.
        dialog.Control<QPushButton>("btPouzitBkgFace")->click();
        EXPECT_EQ(FormsHost().Settings().Bkg(), mode);
        m_dialog->CloseForm();
        m_dialog = nullptr;
    }
}

// A value that is not a number keeps the dialog open and applies nothing; once it is one,
// everything is applied and the interval reaches the parameters.
TEST_F(ProgramSettingsTest, NonNumericIntervalKeepsTheDialogOpenAndAppliesNothing) {
    User(SpravceName(), true);
    TUserSettings &settings = FormsHost().Settings();
    settings.SetInterfaceMode(0);
    settings.SetConfPost(false);
    Param().SetIntervalProZalohy(7);
    m_dialog = CreateForm<TfmNastPrg>();
    m_dialog->Fill(1);
    // The handler runs in place of the modal loop when ShowModal is called, and what it returns
    // becomes the result of ShowModal.
    const auto previous = DialogService::setHandler([&](QWidget &) {
        TfmNastPrg &dialog = *m_dialog;
        dialog.Control<QLineEdit>("edIntervalProZalohy")->setText(QStringLiteral("abc"));
        // Two valid changes go along with the bad number, to prove that the number is checked
        // before anything is applied.
        dialog.Control<QRadioButton>("rbImNew")->setChecked(true);
        dialog.Control<QCheckBox>("ckConfirmPost")->setChecked(true);
        // The answer has to be queued before the click, because the message comes up while the
        // click is still being handled.
        m_boxes.push(IDOK);
        dialog.Control<QPushButton>("btClose")->click();
        EXPECT_EQ(m_boxes.texts(),
                  QStringList{QStringLiteral("Po kolika dnech vyzvat k zálohování není číslo.")});
        // A modal result of 0 means the dialog has not been closed.
        EXPECT_EQ(m_dialog->ModalResult(), 0);
        EXPECT_EQ(settings.InterfaceMode(), 0);
        EXPECT_FALSE(settings.ConfPost());
        EXPECT_EQ(Param().IntervalProZalohy(), 7);
        dialog.Control<QLineEdit>("edIntervalProZalohy")->setText(QStringLiteral("14"));
        dialog.Control<QPushButton>("btClose")->click();
        return m_dialog->ModalResult();
    });
    EXPECT_EQ(m_dialog->ShowModal(), int(mrOk));
    // Puts the earlier handler back, as this one refers to local variables of the test.
    DialogService::setHandler(previous);
    EXPECT_EQ(settings.InterfaceMode(), 1);
    EXPECT_TRUE(settings.ConfPost());
    EXPECT_EQ(Param().IntervalProZalohy(), 14);
}

} // namespace
