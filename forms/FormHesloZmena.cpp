#include "forms/FormHesloZmena.h"

#include "lib/AskValue.h"
#include "lib/MessageBoxes.h"
#include "ui_FormHesloZmena.h"

TfmHesloZmena::TfmHesloZmena(QWidget *owner, QWidget *anchor)
    : TfmAbs(owner), m_ui(std::make_unique<Ui::fmHesloZmena>()), m_anchor(anchor) {
    setWindowFlags(windowFlags() | Qt::Dialog);
    setObjectName(QStringLiteral("fmHesloZmena"));
}

TfmHesloZmena::~TfmHesloZmena() = default;

void TfmHesloZmena::SetupDesign() {
    m_ui->setupUi(this);
    SetBaseCaption(windowTitle());
    connect(m_ui->btOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(m_ui->btStorno, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

void TfmHesloZmena::Prepare(const QString &userName) {
    m_ui->laUserName->setText(userName);
    m_ui->edNove->clear();
    m_ui->edOvereni->clear();
    m_ui->edNove->setFocus();
}

QString TfmHesloZmena::NewPassword() const {
    return m_ui->edNove->text();
}

int TfmHesloZmena::GetDefaultLeft() const {
    return m_anchor ? m_anchor->mapToGlobal(QPoint(0, 0)).x() : TfmAbs::GetDefaultLeft();
}

int TfmHesloZmena::GetDefaultTop() const {
    return m_anchor ? m_anchor->mapToGlobal(QPoint(0, m_anchor->height())).y() : TfmAbs::GetDefaultTop();
}

bool TfmHesloZmena::CloseQuery() {
    if (ModalResult() != mrOk || m_ui->edNove->text() == m_ui->edOvereni->text())
        return true;
    MsgError(QString(),
             QStringLiteral("Nové heslo neodpovídá ověření hesla.\nV hesle musíte brát ohled na velká "
                            "a malá písmena. Ujistěte se, že CapsLock není náhodou zapnutý."));
    m_ui->edOvereni->clear();
    m_ui->edNove->setFocus();
    m_ui->edNove->selectAll();
    return false;
}
