#pragma once
// A small modal dialog that asks for one whole number: a caption, a prompt, an edit with the
// current value and a row of buttons chosen by the caller, built at run time because its
// buttons and size follow the call.

#include <QtCore/QString>
#include <QtWidgets/QDialog>

class TFEdit;
class QLabel;
class QPushButton;

// The button kinds of the message dialogs (values as stored by callers).
enum TMsgDlgBtn {
    mbYes = 0,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp
};
// A set of button kinds: bit k for kind k.
using TMsgDlgButtons = unsigned;
constexpr TMsgDlgButtons MsgDlgButton(TMsgDlgBtn button) {
    return 1u << unsigned(button);
}

// Modal results.
enum TModalResult {
    mrNone = 0,
    mrOk,
    mrCancel,
    mrAbort,
    mrRetry,
    mrIgnore,
    mrYes,
    mrNo,
    mrAll,
    mrNoToAll,
    mrYesToAll
};

// The base of the library's run-time dialogs.
class TfmAbsDialog : public QDialog {
    Q_OBJECT
public:
    explicit TfmAbsDialog(QWidget *parent = nullptr) : QDialog(parent) {}
};

class TfmAskValue : public TfmAbsDialog {
    Q_OBJECT
public:
    TfmAskValue(const QString &caption, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
                TMsgDlgBtn cancelButton, const QString &prompt, int value);
    TFEdit *Edit() const { return m_edit; }
    QPushButton *Button(TMsgDlgBtn kind) const;
    // Places the dialog at X, Y; -1 centres it over the main window in that direction.
    void Place(int x, int y);

protected:
    // Enter and Esc press the default and the cancel button, also from the edit.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    bool DialogKey(int key);
    // "ed", "la" or "bt" followed by the running number.
    QString NextName(const char *prefix);

    int m_number = 0;
    TFEdit *m_edit = nullptr;
    QPushButton *m_buttons[mbHelp + 1] = {};
    TMsgDlgBtn m_cancelButton;
};

// Shows the dialog; Value takes the typed number whenever the edit holds a whole number,
// whichever button closed the dialog. Returns the modal result (closing the window gives
// mrCancel).
int AskValue(const QString &caption, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
             TMsgDlgBtn cancelButton, const QString &prompt, int &value, int x = -1, int y = -1);
