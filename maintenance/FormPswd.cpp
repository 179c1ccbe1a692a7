/*
 * Asks for a table's password in a modal dialog and hands back what was accepted. AskTablePassword
 * makes the form, fills it through Prepare and shows it; the buttons only set a modal result, and
 * CloseQuery decides whether OK may close the dialog. The password and its key set are read from
 * the form before it is released, and the caller's strings change only after an accepted OK.
 */
#include "maintenance/FormPswd.h"

#include "forms/OneCallDialog.h"
#include "lib/AskValue.h"
#include "lib/MessageBoxes.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TableCheck.h"
#include "ui_FormPswd.h"

#include <QtGui/QCursor>
#include <QtWidgets/QApplication>

TFormPswd::TFormPswd(QWidget *parent) : TfmAbs(parent), m_ui(std::make_unique<Ui::FormPswd>()) {
    setWindowFlags((windowFlags() | Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) &
                   ~(Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));
    setObjectName(QStringLiteral("FormPswd"));
}

TFormPswd::~TFormPswd() = default;

void TFormPswd::SetupDesign() {
    m_ui->setupUi(this);
    setWindowTitle(QStringLiteral("Zadejte heslo"));
    SetBaseCaption(windowTitle());
    m_ui->Button1->setText(QStringLiteral("OK"));
    m_ui->Button2->setText(QStringLiteral("&Vynechat"));
    m_ui->Button3->setText(QStringLiteral("K&onec"));
    m_ui->Edit1->clear();
    connect(m_ui->Button1, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(m_ui->Button2, &QPushButton::clicked, this, [this] { SetModalResult(mrIgnore); });
    connect(m_ui->Button3, &QPushButton::clicked, this, [this] { SetModalResult(mrAbort); });
}

void TFormPswd::Prepare(const QString &table, const QStringList &keySets, quint32 checksum) {
    m_ui->Label1->setText(QStringLiteral("Tabulka \"%1\" je chráněna heslem").arg(table));
    m_keySets = keySets;
    m_checksum = checksum;
    m_keySet.clear();
    m_ui->Edit1->clear();
    m_ui->Edit1->setFocus();
}

QString TFormPswd::Password() const {
    return m_ui->Edit1->text();
}

// Holds back only an OK: skipping the table or ending the run needs no password. An empty list of
// key sets lets no password through, since there would be no set to hand back.
bool TFormPswd::CloseQuery() {
    if (ModalResult() != mrOk)
        return true;
    const QString typed = m_ui->Edit1->text();
    if (typed.isEmpty())
        return false;
    // Every key set takes the same checksum (only the default one can be switched to): the first
    // of the list is the one the password fits.
    if (!m_keySets.isEmpty() && tablecheck::PasswordChecksum(typed) == m_checksum) {
        m_keySet = m_keySets.first();
        return true;
    }
    MsgWarning(QString(), QStringLiteral("Chybné heslo"));
    m_ui->Edit1->selectAll();
    m_ui->Edit1->setFocus();
    return false;
}

bool TFormPswdDialog::AskTablePassword(const QString &table, const QStringList &keySets, quint32 checksum,
                                       QString &keySet, QString &password) {
    // The default cursor while the dialog is shown, whatever wait cursor the run has set.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    // Override cursors form a stack, so the arrow pushed above must be popped on each way out, the
    // throw below included.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    TFormPswd *dialog = CreateForm<TFormPswd>();
    dialog->Prepare(table, keySets, checksum);
    dialog->move(dialog->GetCentredLeft(), dialog->GetCentredTop());
    const int result = dialog->ShowModal();
    if (result == mrOk) {
        keySet = dialog->KeySet();
        password = dialog->Password();
    }
    // Both values are copied out by now, so the typed text can be wiped before the form goes.
    dialog->Controls().Edit1->clear();
    ReleaseOneCallDialog(dialog);
    // Thrown only after the release, so ending the run does not leave the dialog behind; a skipped
    // table just returns false.
    if (result == mrAbort)
        throw EAbort();
    return result == mrOk;
}
