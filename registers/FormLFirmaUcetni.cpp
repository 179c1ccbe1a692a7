/*
 * Implements five settings pages, each of which builds its form in SetupDesign and answers for
 * modified, save and cancel from a single store. The closing accounts work on the settings table
 * of the data module, the opening items on the dataset behind their grid, and the note on the
 * unit's working copy kept by the base page. The two invoice pages share a base class that keeps
 * their line edits disabled. In each SetupDesign the inherited part runs first and the page's own
 * controls are built next, because binding and connecting need them to exist.
 */
#include "registers/FormLFirmaUcetni.h"

#include "lib/DBControls.h"
#include "lib/FDBGrid.h"
#include "lib/FTable.h"
#include "lib/StdControls.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "registers/DmL.h"
#include "system/DataModules.h"
#include "system/DmAbs.h"
#include "system/Firmy.h"
#include "system/SystemApp.h"

#include "ui_FormLFirmaNakupUct.h"
#include "ui_FormLFirmaPSSaldo.h"
#include "ui_FormLFirmaPoznamka.h"
#include "ui_FormLFirmaProdejUct.h"
#include "ui_FormLFirmaUctyUzaverky.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>

namespace {

// The opening open items of module C; null while module C is not in the program.
TDataSource *ZdrojPSSalda() {
    // The source is found by its object name, so this code needs no class of module C. A module
    // without a source of that name gives null too, and the page then behaves as if the module
    // were absent.
    TdmAbs *c = HasSystemApp() ? SystemApp().DataModules().dmC() : nullptr;
    return c ? c->findChild<TDataSource *>(QStringLiteral("dsPSSaldo")) : nullptr;
}

} // namespace

// ---- closing accounts ------------------------------------------------------------------------------

TfmLFirmaUctyUzaverky::TfmLFirmaUctyUzaverky() : m_ui(std::make_unique<Ui::fmLFirmaUctyUzaverky>()) {}
// Defaulted here because deleting the form through the unique_ptr needs the complete Ui class,
// which the header only declares. The same holds for the other pages.
TfmLFirmaUctyUzaverky::~TfmLFirmaUctyUzaverky() = default;

void TfmLFirmaUctyUzaverky::SetupDesign() {
    TfmFirmaAbsPage::SetupDesign();
    SetupPageUi(*m_ui);
    if (TdmL *l = dmL())
        BindPageControls({l->dsFirma});
}

bool TfmLFirmaUctyUzaverky::IsPageModified() {
    TdmL *l = dmL();
    return l && VEditaci(l->taFirma);
}

bool TfmLFirmaUctyUzaverky::SavePage() {
    TdmL *l = dmL();
    // Without the data module there is nothing to post, so the save counts as done and does not
    // hold up the caller.
    return !l || PostTabulky(l->taFirma, false);
}

bool TfmLFirmaUctyUzaverky::CancelPage() {
    TdmL *l = dmL();
    return !l || ZrusTabulky(l->taFirma);
}

// ---- opening open items ------------------------------------------------------------------------------

TfmLFirmaPSSaldo::TfmLFirmaPSSaldo() : m_ui(std::make_unique<Ui::fmLFirmaPSSaldo>()) {}
TfmLFirmaPSSaldo::~TfmLFirmaPSSaldo() = default;

void TfmLFirmaPSSaldo::SetupDesign() {
    TfmFirmaAbsPage::SetupDesign();
    SetupPageUi(*m_ui);
    m_ui->grPSSaldo->SetSortOnTitleClick(false);
    if (TDataSource *source = ZdrojPSSalda()) {
        // The dataset is opened before the controls are bound; one that is already active is left
        // as it stands.
        if (source->DataSet() && !source->DataSet()->Active())
            source->DataSet()->Open();
        BindPageControls({source});
    } else {
        m_ui->grPSSaldo->SetReadOnly(true);
    }
}

TDataSet *TfmLFirmaPSSaldo::Saldo() const {
    // The dataset is asked of the grid at each call, so the page keeps no pointer of its own. It
    // is null while the grid has no source.
    TDataSource *source = m_ui->grPSSaldo->DataSource();
    return source ? source->DataSet() : nullptr;
}

bool TfmLFirmaPSSaldo::IsPageModified() {
    return VEditaci(Saldo());
}

bool TfmLFirmaPSSaldo::SavePage() {
    return PostTabulky(Saldo(), true);
}

bool TfmLFirmaPSSaldo::CancelPage() {
    return !Saldo() || ZrusTabulky(Saldo());
}

// ---- note ----------------------------------------------------------------------------------------------

TfmLFirmaPoznamka::TfmLFirmaPoznamka() : m_ui(std::make_unique<Ui::fmLFirmaPoznamka>()) {}
TfmLFirmaPoznamka::~TfmLFirmaPoznamka() = default;

void TfmLFirmaPoznamka::SetupDesign() {
    TfmFirmaAbsPage::SetupDesign();
    SetupPageUi(*m_ui);
    // textChanged also fires for the setPlainText call in LoadPage, not just for typing.
    connect(m_ui->mePoznamka, &QPlainTextEdit::textChanged, this, [this] { OnInputControlChange(); });
}

void TfmLFirmaPoznamka::LoadPage() {
    if (Firma())
        m_ui->mePoznamka->setPlainText(Firma()->Poznamka);
}

void TfmLFirmaPoznamka::StorePageInput() {
    if (Firma())
        Firma()->Poznamka = m_ui->mePoznamka->toPlainText();
}

bool TfmLFirmaPoznamka::IsPageModified() {
    return FirmaZmenena();
}

bool TfmLFirmaPoznamka::SavePage() {
    // A successful write is not enough: the page also wants the working copy to show no remaining
    // difference afterwards.
    return UlozFirmu() && !FirmaZmenena();
}

bool TfmLFirmaPoznamka::CancelPage() {
    // The page has no table edit to roll back, and the working copy is left untouched here.
    return true;
}

// ---- invoice items of the stock module ----------------------------------------------------------------

void TfmLFirmaFakturyUct::AccessChanged() {
    // The base goes first so that the disabling below has the last word over whatever it set for
    // the current right.
    TfmFirmaAbsPage::AccessChanged();
    // The stock module's fields stay disabled whatever the right.
    for (QLineEdit *edit : PageContents()->findChildren<QLineEdit *>())
        edit->setEnabled(false);
}

TfmLFirmaNakupUct::TfmLFirmaNakupUct() : m_ui(std::make_unique<Ui::fmLFirmaNakupUct>()) {}
TfmLFirmaNakupUct::~TfmLFirmaNakupUct() = default;

void TfmLFirmaNakupUct::SetupDesign() {
    TfmLFirmaFakturyUct::SetupDesign();
    SetupPageUi(*m_ui);
}

TfmLFirmaProdejUct::TfmLFirmaProdejUct() : m_ui(std::make_unique<Ui::fmLFirmaProdejUct>()) {}
TfmLFirmaProdejUct::~TfmLFirmaProdejUct() = default;

void TfmLFirmaProdejUct::SetupDesign() {
    TfmLFirmaFakturyUct::SetupDesign();
    SetupPageUi(*m_ui);
}
