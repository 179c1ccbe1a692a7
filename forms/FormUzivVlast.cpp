#include "forms/FormUzivVlast.h"

#include "lib/AskValue.h"
#include "lib/MessageBoxes.h"
#include "system/Users.h"

#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

TfmUzivVlast::TfmUzivVlast(QWidget *parent) : TfmAbs(parent) {
    setObjectName(QStringLiteral("fmUzivVlast"));
}

void TfmUzivVlast::SetupDesign() {
    setWindowTitle(QStringLiteral("Vlastnosti uživatele"));
    auto *layout = new QFormLayout(this);
    m_fedUzivatel = new QLineEdit(this);
    m_fedUzivatel->setObjectName(QStringLiteral("fedUzivatel"));
    m_fedUzivatel->setMaxLength(24);
    m_fedPlneJmeno = new QLineEdit(this);
    m_fedPlneJmeno->setObjectName(QStringLiteral("fedPlneJmeno"));
    m_fedPlneJmeno->setMaxLength(60);
    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("btOK"));
    auto *cancel = new QPushButton(QStringLiteral("&Storno"), this);
    cancel->setObjectName(QStringLiteral("btStorno"));
    layout->addRow(QStringLiteral("&Uživatel"), m_fedUzivatel);
    layout->addRow(QStringLiteral("Pl&né jméno"), m_fedPlneJmeno);
    layout->addRow(ok, cancel);
    connect(ok, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(cancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    resize(360, 120);
}

void TfmUzivVlast::Prepare(TBoUser &user, int) {
    m_user = &user;
    m_fedUzivatel->setText(user.UserName());
    m_fedPlneJmeno->setText(user.DisplayName());
}

bool TfmUzivVlast::CloseQuery() {
    if (ModalResult() != mrOk || !m_user)
        return true;
    m_user->SetUserName(m_fedUzivatel->text());
    m_user->SetDisplayName(m_fedPlneJmeno->text());
    if (m_user->Save() < 0) {
        MsgError(
            QString(),
            QStringLiteral("Chyba při ukládání uživatele.\nJméno uživatele je již použito, zadejte jiné."));
        return false;
    }
    return true;
}
