/*
 * Lets the user edit a text in a small modal dialog: AskStr fills the edit, waits for OK or Enter,
 * and copies the result back only then.
 */
#include "reports/FormAskStr.h"

#include "lib/AskValue.h"

#include "ui_FormAskStr.h"

TfmAskStr::TfmAskStr(QWidget *parent) : TfmAbs(parent), m_ui(std::make_unique<Ui::fmAskStr>()) {
    setWindowFlags(windowFlags() | Qt::Dialog);
    setObjectName(QStringLiteral("fmAskStr"));
}

// Defined here, where Ui::fmAskStr is a complete type, because the unique_ptr needs that to delete
// it.
TfmAskStr::~TfmAskStr() = default;

void TfmAskStr::SetupDesign() {
    m_ui->setupUi(this);
    SetBaseCaption(windowTitle());
    connect(m_ui->btOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(m_ui->btStorno, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(m_ui->feStr, &QLineEdit::returnPressed, this, [this] { SetModalResult(mrOk); });
}

bool AskStr(QString &text) {
    auto *dialog = CreateForm<TfmAskStr>();
    dialog->ui()->feStr->setText(text);
    dialog->ui()->feStr->selectAll();
    const bool ok = dialog->ShowModal() == mrOk;
    if (ok)
        text = dialog->ui()->feStr->text();
    dialog->CloseForm();
    return ok;
}
