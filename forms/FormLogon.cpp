/*
 * Asks for a user name and password and tries to log on while the dialog is closing. OK only sets
 * the modal result; CloseQuery makes the attempt and, by returning false, keeps the dialog open
 * for another try. m_logOn lives through all attempts of one showing, and Prepare replaces it.
 * ShowLogonDialog runs the sequence of Prepare, ShowModal and AskIfClosedOtherwise, and the
 * provider at the end makes it reachable through SystemApp.
 */
#include "forms/FormLogon.h"

#include "forms/FormsHost.h"
#include "forms/Logging.h"
#include "lib/AskValue.h"
#include "lib/MessageBoxes.h"
#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"
#include "system/PrgParam.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"
#include "system/Users.h"

#include "ui_FormLogon.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStatusBar>

namespace {
// Applies to both the name and the password edit.
constexpr int kMaxLength = 15;
} // namespace

// ---- THistUsers ------------------------------------------------------------------------------

QString THistUsers::IniFileName() const {
    return SystemApp().PrgParam().GetCfgFileName();
}

// Loads, changes and saves the stored list through its own object, so a history loaded elsewhere
// does not see the removal.
void THistUsers::RemoveName(const QString &name) {
    THistUsers history;
    history.Load();
    history.RemoveValue(name);
    history.Save();
}

// ---- TfmLogon --------------------------------------------------------------------------------

TfmLogon::TfmLogon(QWidget *parent) : TfmAbs(parent), m_ui(std::make_unique<Ui::fmLogon>()) {
    setObjectName(QStringLiteral("fmLogon"));
}

TfmLogon::~TfmLogon() = default;

QComboBox *TfmLogon::cbUserName() const {
    return m_ui->cbUserName;
}
QLineEdit *TfmLogon::edHeslo() const {
    return m_ui->edHeslo;
}
QPushButton *TfmLogon::btOK() const {
    return m_ui->btOK;
}
QPushButton *TfmLogon::btStorno() const {
    return m_ui->btStorno;
}
QStatusBar *TfmLogon::StatusBar1() const {
    return m_ui->StatusBar1;
}

void TfmLogon::SetupDesign() {
    m_ui->setupUi(this);
    // Replaces all the window flags instead of adding to them, so the dialog has no minimize or
    // maximize button and stays above other windows.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    m_ui->cbUserName->lineEdit()->setMaxLength(kMaxLength);
    m_ui->edHeslo->setMaxLength(kMaxLength);
    // The combo and its inner line edit are separate objects, and a key may arrive at either, so
    // both are watched.
    m_ui->cbUserName->installEventFilter(this);
    m_ui->cbUserName->lineEdit()->installEventFilter(this);
    m_ui->edHeslo->installEventFilter(this);
    connect(m_ui->btOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(m_ui->btStorno, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

void TfmLogon::FormCreate() {
    TfmAbs::FormCreate();
    setMinimumSize(minimumSizeHint());
}

QString TfmLogon::GetUserIniFileName() const {
    return SystemApp().PrgParam().LastIni();
}

// The new TLogOn drops the state of an earlier log-on. An empty userName falls back to the last
// user.
void TfmLogon::Prepare(bool endOnFailure, const QString &userName) {
    TBoPrgParam &param = SystemApp().PrgParam();
    m_endOnFailure = endOnFailure;
    m_logOn = TLogOn();
    m_ui->StatusBar1->showMessage(param.GetUmisteniDatText());
    THistUsers history;
    history.Load();
    m_ui->cbUserName->clear();
    m_ui->cbUserName->addItems(history.History());
    m_ui->cbUserName->setEditText(userName.isEmpty() ? param.LastUser() : userName);
    m_ui->edHeslo->clear();
    // Focus given to the dialog itself is passed on to the password edit, as the name is usually
    // filled in already.
    setFocusProxy(m_ui->edHeslo);
    m_ui->edHeslo->setFocus();
}

bool TfmLogon::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter in the password edit confirms, and in the name it only moves on to the password.
        // Returning true consumes the key, so the dialog does not handle it a second time.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_ui->edHeslo) {
                SetModalResult(mrOk);
                return true;
            }
            if (watched == m_ui->cbUserName || watched == m_ui->cbUserName->lineEdit()) {
                m_ui->edHeslo->setFocus();
                return true;
            }
        }
    }
    return TfmAbs::eventFilter(watched, event);
}

// Covers a modal loop that ended without CloseQuery, so that the cancel or the log-on attempt
// still takes place.
void TfmLogon::AskIfClosedOtherwise() {
    if (!m_asked)
        CloseQuery();
}

bool TfmLogon::CloseQuery() {
    m_asked = true;
    TSystemApp &app = SystemApp();
    // The name of the user current at this moment joins the history.
    try {
        // Runs before the attempt, so it records the user being replaced and not the name just
        // typed.
        THistUsers history;
        history.Load();
        if (!app.BoUser().UserName().isEmpty())
            history.SetValue(app.BoUser().UserName());
        history.Save();
    } catch (const Exception &e) {
        // A history that cannot be saved is only logged; the log-on goes on.
        qCWarning(lcForms) << "log-on name history not saved:" << e.Message();
    }
    // Any result other than OK, including closing the window, counts as a cancel.
    if (ModalResult() != mrOk) {
        m_logOn.Cancel();
        return true;
    }
    // Set before each Try, because Prepare's new TLogOn carries no handler.
    m_logOn.OnChange = [] { FormsHost().UserAccessChanged(); };
    switch (m_logOn.Try(m_ui->cbUserName->currentText(), m_ui->edHeslo->text())) {
    case TLogOn::Success:
        return true;
    case TLogOn::TryAgain:
        MsgError(
            QString(),
            QStringLiteral("Program vás nemohl přihlásit.\n\nUjistěte se, že uživatelské jméno a heslo jsou "
                           "správné.\nMusíte správně použít velká a malá písmena.\nUjistěte se, že nebyla "
                           "náhodně stisknuta klávesa Caps Lock\nnebo nedošlo k záměně písmen Y a Z."));
        m_ui->edHeslo->setFocus();
        m_ui->edHeslo->selectAll();
        // Keeps the dialog open with the password selected, ready to be typed over.
        return false;
    case TLogOn::Failed:
        break;
    }
    // The flag only selects the text here; ending the program is left to the caller.
    MsgError(QString(), m_endOnFailure
                            ? QStringLiteral("Program vás opakovaně nemohl přihlásit a bude ukončen.")
                            : QStringLiteral("Program vás opakovaně nemohl přihlásit."));
    return true;
}

// ---- the entry ---------------------------------------------------------------------------------

bool ShowLogonDialog(bool endOnFailure, const QString &userName) {
    TfmLogon *dialog = CreateForm<TfmLogon>();
    try {
        dialog->Prepare(endOnFailure, userName);
        dialog->ShowModal();
        dialog->AskIfClosedOtherwise();
    } catch (...) {
        // The form is closed on the error path too before the exception travels on.
        dialog->CloseForm();
        throw;
    }
    dialog->CloseForm();
    // The modal result would not do as an answer, since a finally failed log-on also closes the
    // dialog with OK; the user object is asked instead.
    return SystemApp().BoUser().Prihlasen();
}

namespace {

class TLogonDialog : public TLogonProvider {
public:
    // The outcome is not returned; callers of the provider have to read it from the user object.
    void PrihlaseniUzivatele(bool endOnFailure, const QString &userName) override {
        ShowLogonDialog(endOnFailure, userName);
    }
};

} // namespace

void RegisterLogonDialog() {
    // Hands the ownership of the dialog provider over to the registry; needed before a log-on is
    // requested through it.
    SystemApp().Providers().Logon.Register(std::make_unique<TLogonDialog>());
}
