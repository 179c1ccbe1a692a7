/*
 * Lets the user pick a unit still missing from the user object and a rights set to start from.
 * Prepare sorts the known units into two combos, those the user lacks as targets and those the
 * user has as sources, and keeps each unit's ID as item data. CloseQuery does the copying when the
 * dialog ends with OK, so Prepare has to run before the dialog is shown.
 */
#include "forms/FormKopieOpravneni.h"

#include "lib/AskValue.h"
#include "system/Firmy.h"
#include "system/ProgramVariant.h"
#include "system/Users.h"
#include "ui_FormKopieOpravneni.h"

QString RightsBranchCommonText() {
    return QStringLiteral("Práva - společná a výchozí");
}

QString RightsBranchUnitText(const QString &oznaceni) {
    return QStringLiteral("Práva pro") + u' ' + oznaceni;
}

TfmKopieOpravneni::TfmKopieOpravneni(QWidget *owner, QWidget *anchor)
    : TfmAbs(owner), m_ui(std::make_unique<Ui::fmKopieOpravneni>()), m_anchor(anchor) {
    setWindowFlags(windowFlags() | Qt::Dialog);
    setObjectName(QStringLiteral("fmKopieOpravneni"));
}

TfmKopieOpravneni::~TfmKopieOpravneni() = default;

void TfmKopieOpravneni::SetupDesign() {
    m_ui->setupUi(this);
    SetBaseCaption(windowTitle());
    m_ui->laPridatProSubjekt->setText(QStringLiteral("&Přidat práva pro %1").arg(NazevUJVarianta(4)));
    connect(m_ui->btOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(m_ui->btStorno, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

// Keeps only a pointer to the user, which must therefore outlive the dialog; the result goes back
// to -1 on each call.
void TfmKopieOpravneni::Prepare(TBoUser &user, TBoFirmy &units) {
    m_user = &user;
    m_result = -1;
    m_ui->cbPridatKomu->clear();
    m_ui->cbPrevzitZ->clear();
    // The common branch is added unconditionally, so the source combo is never empty and index 0
    // below is valid.
    m_ui->cbPrevzitZ->addItem(RightsBranchCommonText(), kFirmaSpolecne);
    for (int i = 0; i < units.Count(); ++i) {
        const TBoFirma *firma = units.GetFirma(i);
        if (!firma)
            continue;
        if (user.HasFirma(firma->ID()))
            m_ui->cbPrevzitZ->addItem(RightsBranchUnitText(firma->Oznaceni), firma->ID());
        else
            m_ui->cbPridatKomu->addItem(firma->Oznaceni, firma->ID());
    }
    m_ui->cbPridatKomu->setCurrentIndex(m_ui->cbPridatKomu->count() > 0 ? 0 : -1);
    m_ui->cbPrevzitZ->setCurrentIndex(0);
    // With no unit left to add, OK is disabled and the focus goes to Cancel.
    const bool any = m_ui->cbPridatKomu->count() > 0;
    m_ui->btOK->setEnabled(any);
    m_ui->cbPridatKomu->setEnabled(any);
    m_ui->laPridatProSubjekt->setEnabled(any);
    if (any)
        m_ui->cbPridatKomu->setFocus();
    else
        m_ui->btStorno->setFocus();
}

int TfmKopieOpravneni::GetDefaultLeft() const {
    // The QPointer turns null when the anchor is destroyed, and the inherited position applies.
    return m_anchor ? m_anchor->mapToGlobal(QPoint(0, 0)).x() + 15 : TfmAbs::GetDefaultLeft();
}

int TfmKopieOpravneni::GetDefaultTop() const {
    return m_anchor ? m_anchor->mapToGlobal(QPoint(0, 0)).y() + 15 : TfmAbs::GetDefaultTop();
}

bool TfmKopieOpravneni::CloseQuery() {
    if (ModalResult() != mrOk || !m_user)
        return true;
    const int target = m_ui->cbPridatKomu->currentIndex();
    const int source = m_ui->cbPrevzitZ->currentIndex();
    if (target < 0 || source < 0)
        return true;
    const qint32 targetId = m_ui->cbPridatKomu->itemData(target).toInt();
    const qint32 sourceId = m_ui->cbPrevzitZ->itemData(source).toInt();
    // Copies the chosen source's rights to the new unit.
    m_user->SetFirma(targetId, true, &m_user->RightsFor(sourceId));
    m_result = targetId;
    return true;
}
