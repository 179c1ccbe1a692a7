#pragma once
// The log-on dialog TfmLogon ("Přihlášení uživatele") and PrihlaseniUzivatele, the one way into
// it. The dialog only asks for a name and a password; loading the user, checking the password
// and opening or closing the log-on session belong to the user object (system/Users.h).
//
// Three attempts; an unknown name and a wrong password are not told apart. The typed password
// lives only in the edit and is handed to the user object's check: it is never kept, logged or
// written to the name history.

#include "forms/FormAbs.h"
#include "system/UserParams.h"
#include "system/Users.h"

#include <memory>

namespace Ui {
class fmLogon;
}
class QComboBox;
class QLineEdit;
class QPushButton;
class QStatusBar;

// The history of log-on names, at most 15, newest first. It lives in the program parameters
// file ("Varnel.cfg"), since there is no user settings file before a log-on.
class THistUsers : public TQParametrHist {
public:
    QString Name() const override { return QStringLiteral("THistUsers"); }
    QString IniFileName() const override;
    // Loads the history, removes the name (and the current value when it is that name), saves.
    static void RemoveName(const QString &name);
};

class TfmLogon : public TfmAbs {
    Q_OBJECT
public:
    explicit TfmLogon(QWidget *parent = nullptr);
    ~TfmLogon() override;

    // endOnFailure: the program ends when the log-on fails (the last message says so); the
    // user name to offer (empty: the last user of the program parameters).
    void Prepare(bool endOnFailure, const QString &userName);
    int AttemptsLeft() const { return m_logOn.AttemptsLeft(); }
    // Nobody is logged on yet: the last user settings file of the program parameters.
    QString GetUserIniFileName() const override;
    // On screen above the workspace.
    bool RememberAtStartUp() const override { return false; }

    QComboBox *cbUserName() const;
    QLineEdit *edHeslo() const;
    QPushButton *btOK() const;
    QPushButton *btStorno() const;
    QStatusBar *StatusBar1() const;

    // Run each time the dialog is to close: the name history, then the log-on (OK) or the
    // log-off (any other way out).
    bool CloseQuery() override;
    // A dialog closed by its frame or Esc was not asked yet: it is asked now, as a cancel.
    void AskIfClosedOtherwise();

protected:
    void SetupDesign() override;
    void FormCreate() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui::fmLogon> m_ui;
    TLogOn m_logOn;
    bool m_endOnFailure = false;
    bool m_asked = false;
};

// The log-on window of the program, registered as the system core's log-on provider: shows
// the dialog while log-on is on (the system user has a password). Whether somebody is logged on
// afterwards.
bool ShowLogonDialog(bool endOnFailure, const QString &userName);
// Registers the dialog as the log-on provider of the application object.
void RegisterLogonDialog();
