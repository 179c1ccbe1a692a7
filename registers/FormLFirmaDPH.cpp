/*
 * Runs the VAT settings page, which edits two kinds of storage at once: the unit's working copy
 * through two plain check boxes, and the settings record and the supply types through controls
 * bound to their tables. LoadPage and StorePageInput move just the two check boxes; table edits
 * wait in their tables until SavePage posts them or CancelPage drops them. ZobrazStav runs after
 * the base class on a refresh and on a change of access, because it overrides the enabling of
 * single controls.
 */
#include "registers/FormLFirmaDPH.h"

#include "lib/DBControls.h"
#include "lib/FDBGrid.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "lib/StdControls.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/ControlEvents.h"
#include "registers/DmL.h"
#include "system/Firmy.h"

#include "ui_FormLFirmaDPH.h"

TfmLFirmaDPH::TfmLFirmaDPH() : m_ui(std::make_unique<Ui::fmLFirmaDPH>()) {}

TfmLFirmaDPH::~TfmLFirmaDPH() = default;

void TfmLFirmaDPH::SetupDesign() {
    TfmFirmaAbsPage::SetupDesign();
    SetupPageUi(*m_ui);
    if (TdmL *l = dmL()) {
        // Module L opens the supply types only for the pages that show them.
        if (!l->taSDph->Active())
            l->taSDph->Open();
        BindPageControls({l->dsFirma, l->dsSDph});
    }
    Ui::fmLFirmaDPH &u = *m_ui;
    // These two boxes are not bound to a table, so a change has to be reported by hand.
    connect(u.cbPlatceDPH, &QCheckBox::toggled, this, [this] { OnInputControlChange(); });
    connect(u.cbCtvrtletni, &QCheckBox::toggled, this, [this] { OnInputControlChange(); });
    connect(u.btOdemknout, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { btOdemknoutClick(); }); });
    // The signal is clicked, not toggled: it comes from the user and not from setChecked, so
    // merely showing a record never starts an edit.
    connect(u.cbDPHSlovensko, &QCheckBox::clicked, this,
            [this] { RunGuarded([this] { cbDPHSlovenskoClick(); }); });
}

void TfmLFirmaDPH::RefreshData() {
    TfmFirmaAbsPage::RefreshData();
    ZobrazStav();
}

void TfmLFirmaDPH::AccessChanged() {
    TfmFirmaAbsPage::AccessChanged();
    ZobrazStav();
}

void TfmLFirmaDPH::ZobrazStav() {
    Ui::fmLFirmaDPH &u = *m_ui;
    TdmL *l = dmL();
    QString note;
    const bool locked = l && l->InfoZamceniObdobiDPH(note);
    u.laZamceno->setText(locked ? QStringLiteral("Období zpracování DPH bylo zamčeno uživatelem %1").arg(note)
                                : QString());
    u.laZamceno->setVisible(locked);
    u.btOdemknout->setVisible(locked);
    // The label and the button are enabled whatever the right is; the two period edits need both
    // the right and an unlocked period.
    u.laZamceno->setEnabled(true);
    u.btOdemknout->setEnabled(true);
    const bool editable = MaPravoZmenit();
    u.fedObdobiDPHOd->setEnabled(editable && !locked);
    u.fedObdobiDPHDo->setEnabled(editable && !locked);
    u.cbZaokDPHNahoru->setEnabled(editable && !u.cbDPHSlovensko->isChecked());
}

void TfmLFirmaDPH::LoadPage() {
    if (TBoFirma *firma = Firma()) {
        m_ui->cbPlatceDPH->setChecked(firma->PlatDPH);
        m_ui->cbCtvrtletni->setChecked(firma->CtvrtletniPlatceDPH);
    }
}

void TfmLFirmaDPH::StorePageInput() {
    if (TBoFirma *firma = Firma()) {
        firma->PlatDPH = m_ui->cbPlatceDPH->isChecked();
        firma->CtvrtletniPlatceDPH = m_ui->cbCtvrtletni->isChecked();
    }
}

bool TfmLFirmaDPH::IsPageModified() {
    TdmL *l = dmL();
    return FirmaZmenena() || (l && (VEditaci(l->taFirma) || VEditaci(l->taSDph)));
}

// Each step stands to the left of && and so runs even after an earlier one failed: if UlozFirmu
// fails and both posts succeed, the tables are written and the result is still false.
bool TfmLFirmaDPH::SavePage() {
    TdmL *l = dmL();
    bool ok = UlozFirmu();
    if (l) {
        ok = PostTabulky(l->taFirma, false) && ok;
        ok = PostTabulky(l->taSDph, true) && ok;
    }
    return ok && !IsPageModified();
}

bool TfmLFirmaDPH::CancelPage() {
    TdmL *l = dmL();
    if (!l)
        return true;
    // Kept in a variable so that a failure here does not skip the cancelling of the supply types.
    const bool firma = ZrusTabulky(l->taFirma);
    return ZrusTabulky(l->taSDph) && firma;
}

void TfmLFirmaDPH::btOdemknoutClick() {
    // The second button, No, is the default, so a bare Enter does not unlock.
    if (MsgQuestion(
            QString(),
            QStringLiteral("Odemknutí období zpracování DPH může znehodnotit výsledky zpracování DPH.\n\n"
                           "Opravdu chcete odemknout období zpracování DPH?"),
            mb::YESNO | mb::DEFBUTTON2) == IDYES) {
        if (TdmL *l = dmL())
            l->OdemkniObdobiDPH();
    }
    RefreshData();
}

// Unticking only enables the rounding box again; the value cleared by the tick is not brought
// back.
void TfmLFirmaDPH::cbDPHSlovenskoClick() {
    Ui::fmLFirmaDPH &u = *m_ui;
    const bool slovensko = u.cbDPHSlovensko->isChecked();
    u.cbZaokDPHNahoru->setEnabled(!slovensko && MaPravoZmenit());
    TdmL *l = dmL();
    if (!slovensko || !l)
        return;
    // The Slovak processing has a rounding of its own.
    TField *zaok = l->taFirma->FieldByName(QStringLiteral("ZaokDPHNahoru"));
    // The field can be written only in edit or insert; an edit already open is carried on, and the
    // change waits there for the page's save.
    if (l->taFirma->State() != dsEdit && l->taFirma->State() != dsInsert)
        l->taFirma->Edit();
    zaok->SetAsBoolean(false);
}
