// The log-on dialog: log-on switched off, the three attempts, Storno, the name history in the
// program parameters file and what the password edits accept.

#include "UsersFormsFixture.h"

#include "forms/FormLogon.h"
#include "lib/IniFiles.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStatusBar>

namespace {

// Tests PrihlaseniUzivatele, the call that shows the log-on dialog, and the user and session it
// leaves behind. A test prepares the users, queues an answer function in ModalAnswers and then
// makes the call; the answer runs while the dialog is open, fills in its edits and clicks its
// buttons. Message boxes raised by a failed attempt take their replies from m_boxes, which must be
// filled beforehand. Afterwards the tests look at the current user, the session id, where -1
// stands for no session, and the stored parameters.
const QString kCantLogOn = QStringLiteral(
    "Program vás nemohl přihlásit.\n\nUjistěte se, že uživatelské jméno a heslo jsou správné.\nMusíte "
    "správně "
    "použít velká a malá písmena.\nUjistěte se, že nebyla náhodně stisknuta klávesa Caps Lock\nnebo nedošlo "
    "k záměně písmen Y a Z.");

class LogonTest : public UsersFormsTest {
protected:
    void SetUp() override {
        UsersFormsTest::SetUp();
        RegisterLogonDialog();
    }
    // An answer that types the name and password and confirms; the dialog's state after it.
    static ModalAnswers::Answer Type(const QString &name, const QString &password,
                                     int *attemptsAfter = nullptr) {
        // The name and password are captured by copy, so temporaries may be passed; the counter is
        // captured as a pointer and must live until the answer has run.
        return [=](TfmAbs &form) {
            auto &logon = static_cast<TfmLogon &>(form);
            logon.cbUserName()->setEditText(name);
            logon.edHeslo()->setText(password);
            logon.btOK()->click();
            // The count is read right after the click, while the dialog still exists.
            if (attemptsAfter)
                *attemptsAfter = logon.AttemptsLeft();
            return logon.ModalResult();
        };
    }
};

TEST_F(LogonTest, WithoutAnAdministratorPasswordTheSystemUserIsLoggedOnWithoutADialog) {
    // A user with a password exists, but no administrator password is set, and that alone is
    // enough to skip the dialog and log on user 1.
    AddUser(QStringLiteral("Eva"), QStringLiteral("heslo"));
    const ModalAnswers dialogs; // none expected
    EXPECT_TRUE(PrihlaseniUzivatele(true));
    EXPECT_EQ(SystemApp().BoUser().ID(), 1);
    EXPECT_TRUE(SystemApp().BoUser().Prihlasen());
    EXPECT_NE(Param().GetSessionId(), -1);
}

TEST_F(LogonTest, TheRightNameAndPasswordReplaceTheCurrentUser) {
    SetAdminPassword(QStringLiteral("správce"));
    const qint32 eva = AddUser(QStringLiteral("Eva"), QStringLiteral("Tajné1"));
    // Stored before the call, as the dialog takes the name it offers from here.
    Param().SetLastUser(QStringLiteral("Eva"));
    ModalAnswers dialogs;
    QString offered;
    dialogs.push([&](TfmAbs &form) {
        auto &logon = static_cast<TfmLogon &>(form);
        offered = logon.cbUserName()->currentText();
        EXPECT_EQ(logon.edHeslo()->echoMode(), QLineEdit::Password);
        EXPECT_EQ(logon.edHeslo()->maxLength(), 15);
        EXPECT_EQ(logon.cbUserName()->lineEdit()->maxLength(), 15);
        EXPECT_EQ(logon.StatusBar1()->currentMessage(), Param().GetUmisteniDatText());
        logon.cbUserName()->setEditText(QStringLiteral("Eva"));
        logon.edHeslo()->setText(QStringLiteral("Tajné1"));
        // Both edits are filled in already, yet Return in the name only moves on; the empty modal
        // result proves that nothing was confirmed.
        QTest::keyClick(logon.cbUserName()->lineEdit(), Qt::Key_Return); // on to the password
        EXPECT_EQ(logon.ModalResult(), mrNone);
        QTest::keyClick(logon.edHeslo(), Qt::Key_Return); // confirms
        return logon.ModalResult();
    });
    EXPECT_TRUE(PrihlaseniUzivatele(true));
    EXPECT_EQ(offered, QStringLiteral("Eva")) << "the last user of the program parameters";
    EXPECT_EQ(SystemApp().BoUser().ID(), eva);
    EXPECT_TRUE(SystemApp().BoUser().Prihlasen());
    EXPECT_NE(Param().GetSessionId(), -1);
    EXPECT_EQ(Param().LastUser(), QStringLiteral("Eva"));
    EXPECT_TRUE(SystemApp().BoUser().OnChange) << "rights changes re-check the open windows";
}

// An unknown name, a name in another letter case and a wrong password are told apart by
// nothing; each uses one attempt, and the third ends the dialog with nobody logged on.
TEST_F(LogonTest, ThreeFailedAttemptsCloseTheDialogWithNobodyLoggedOn) {
    SetAdminPassword(QStringLiteral("správce"));
    AddUser(QStringLiteral("Eva"), QStringLiteral("Tajné1"));
    // The same three failures run at program start and in a running program, as only the last
    // message differs between the two.
    for (const bool atStart : {true, false}) {
        SCOPED_TRACE(atStart);
        // The round before ends with nobody logged on, so user 1 is logged on again to give the
        // dialog someone to log off.
        LogOnAs(1);
        ModalAnswers dialogs;
        int left[3] = {};
        // One dialog takes all three attempts: an unknown name, then "eva" for "Eva", then
        // "tajné1" for "Tajné1".
        dialogs.push([&](TfmAbs &form) {
            Type(QStringLiteral("Nikdo"), QStringLiteral("Tajné1"), &left[0])(form);
            Type(QStringLiteral("eva"), QStringLiteral("Tajné1"), &left[1])(form);
            return Type(QStringLiteral("Eva"), QStringLiteral("tajné1"), &left[2])(form);
        });
        m_boxes.push(IDOK);
        m_boxes.push(IDOK);
        m_boxes.push(IDOK);
        EXPECT_FALSE(PrihlaseniUzivatele(atStart));
        EXPECT_EQ(left[0], 2);
        EXPECT_EQ(left[1], 1);
        EXPECT_EQ(left[2], 0);
        // The texts of both rounds pile up in one list, so in the second round, with six of them,
        // the last three are taken.
        const QStringList texts = m_boxes.texts().mid(m_boxes.texts().size() - 3);
        EXPECT_EQ(texts[0], kCantLogOn);
        EXPECT_EQ(texts[1], kCantLogOn);
        EXPECT_EQ(texts[2], atStart ? QStringLiteral("Program vás opakovaně nemohl přihlásit a bude ukončen.")
                                    : QStringLiteral("Program vás opakovaně nemohl přihlásit."));
        EXPECT_FALSE(SystemApp().BoUser().Prihlasen());
        EXPECT_EQ(SystemApp().BoUser().ID(), 1) << "the previous user object stays, logged off";
        EXPECT_EQ(Param().GetSessionId(), -1);
    }
}

TEST_F(LogonTest, AUserRowFailingItsSignatureIsNeverLoggedOn) {
    SetAdminPassword(QStringLiteral("správce"));
    const qint32 eva = AddUser(QStringLiteral("Eva"), QStringLiteral("Tajné1"));
    {
        // The full name changed behind the program's back.
        TTable t;
        // The row is edited through a plain table, past the program's user objects, so the stored
        // signature no longer fits it while the name and password are still right.
        t.SetTableName(Param().GetGDataSDir() + QStringLiteral("/GUSR.DB"));
        t.Open();
        ASSERT_TRUE(t.Locate(QStringLiteral("ID"), eva, {}));
        t.Edit();
        t.FieldByName(QStringLiteral("DisplayName"))->SetAsString(QStringLiteral("Eva Podvržená"));
        t.Post();
    }
    ModalAnswers dialogs;
    int left = 0;
    dialogs.push([&](TfmAbs &form) {
        Type(QStringLiteral("Eva"), QStringLiteral("Tajné1"), &left)(form);
        // Two attempts remain after the refusal, so the dialog must be ended by hand.
        static_cast<TfmLogon &>(form).btStorno()->click();
        return form.ModalResult();
    });
    m_boxes.push(IDOK);
    EXPECT_FALSE(PrihlaseniUzivatele(true));
    EXPECT_EQ(left, 2);
    EXPECT_EQ(m_boxes.texts(), QStringList{kCantLogOn});
    EXPECT_NE(SystemApp().BoUser().ID(), eva);
}

TEST_F(LogonTest, StornoLogsTheCurrentUserOff) {
    SetAdminPassword(QStringLiteral("správce"));
    AddUser(QStringLiteral("Eva"), QStringLiteral("Tajné1"));
    LogOnAs(1);
    // A session must exist first, or the -1 at the end would prove nothing.
    ASSERT_NE(Param().GetSessionId(), -1);
    ModalAnswers dialogs;
    QString offered;
    dialogs.push([&](TfmAbs &form) {
        auto &logon = static_cast<TfmLogon &>(form);
        offered = logon.cbUserName()->currentText();
        // A password is typed before Storno to show that what stands in the edits has no effect.
        logon.edHeslo()->setText(QStringLiteral("správce"));
        logon.btStorno()->click();
        return logon.ModalResult();
    });
    // The second argument is the name the dialog offers, here other than the user logged on.
    EXPECT_FALSE(PrihlaseniUzivatele(false, QStringLiteral("Eva")));
    EXPECT_EQ(offered, QStringLiteral("Eva"));
    EXPECT_FALSE(SystemApp().BoUser().Prihlasen());
    EXPECT_EQ(Param().GetSessionId(), -1);
}

// The combo offers the names of "Params.THistUsers" in "Varnel.cfg", at most 15; closing adds
// the current user's name on top. No password reaches the file.
TEST_F(LogonTest, TheNameHistoryKeepsFifteenNamesInTheProgramParameters) {
    SetAdminPassword(QStringLiteral("Xq9#heslo"));
    {
        THistUsers history;
        // The newest name goes on top, so after 17 names the list of 15 runs from Jméno17 down to
        // Jméno3.
        for (int i = 1; i <= 17; ++i)
            history.SetValue(QStringLiteral("Jméno%1").arg(i));
        history.Save();
    }
    LogOnAs(1);
    ModalAnswers dialogs;
    QStringList offered;
    dialogs.push([&](TfmAbs &form) {
        auto &logon = static_cast<TfmLogon &>(form);
        // The names are collected before the log-on, as closing the dialog changes the history.
        for (int i = 0; i < logon.cbUserName()->count(); ++i)
            offered << logon.cbUserName()->itemText(i);
        return Type(QStringLiteral("Správce"), QStringLiteral("Xq9#heslo"))(form);
    });
    EXPECT_TRUE(PrihlaseniUzivatele(false));
    ASSERT_EQ(offered.size(), 15);
    EXPECT_EQ(offered.front(), QStringLiteral("Jméno17"));
    EXPECT_EQ(offered.back(), QStringLiteral("Jméno3"));

    TExIniFile cfg(Param().GetCfgFileName());
    EXPECT_EQ(cfg.ReadInteger(QStringLiteral("Params.THistUsers"), QStringLiteral("Cnt"), -1), 15);
    EXPECT_EQ(cfg.ReadString(QStringLiteral("Params.THistUsers"), QStringLiteral("0"), QString()),
              QStringLiteral("Správce"));
    // Správce takes place 0 and moves the others down by one: Jméno17 is at 1, Jméno4 at 14, and
    // Jméno3 drops out.
    EXPECT_EQ(cfg.ReadString(QStringLiteral("Params.THistUsers"), QStringLiteral("14"), QString()),
              QStringLiteral("Jméno4"));
    // The raw bytes are searched, not single keys, so the password would be found under whatever
    // key it was written.
    QFile raw(Param().GetCfgFileName());
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_FALSE(raw.readAll().contains("Xq9#")) << "no password in the parameters file";
}

} // namespace
