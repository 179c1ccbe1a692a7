/*
 * Drives two settings pages over one shared table of the unit's bank accounts. A common base binds
 * the page's grid to that table and supplies the modified, save and cancel protocol, which goes by
 * the edit state of the table. The accounts page has a save of its own that also copies the main
 * account into the unit's entry. The homebanking page enables its controls by a flag of the
 * current account and writes chosen paths into the record, where they wait for the save.
 * SetupPageUi has to run before Pripoj, which takes widgets made by it.
 */
#include "registers/FormLFirmaBanky.h"

#include "lib/DBControls.h"
#include "lib/DataSetUtils.h"
#include "lib/FDBGrid.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "lib/StdControls.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/ControlEvents.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/FieldDataLink.h"
#include "registers/DmL.h"
#include "registers/FormLFirmaSeznamy.h"
#include "registers/LFormulare.h"
#include "registers/RegisterChecks.h"
#include "system/AgendaHelpers.h"
#include "system/BrowseFolder.h"
#include "system/Firmy.h"
#include "system/WindowNames.h"

#include "ui_FormLFirmaBaUcty.h"
#include "ui_FormLFirmaHomebanking.h"

#include <QtCore/QDir>
#include <QtWidgets/QFileDialog>

namespace {

// Looked up anew on each call, so no page keeps a table pointer; null while there is no data
// module.
TFTable *Ucty() {
    TdmL *l = dmL();
    return l ? l->taFirmaUct : nullptr;
}

} // namespace

// ---- the shared protocol -----------------------------------------------------------------------------

void TfmLFirmaUctyAbs::Pripoj(TFDBGrid *grid, QAbstractButton *seznam) {
    m_grid = grid;
    grid->SetSortOnTitleClick(false);
    if (TdmL *l = dmL())
        BindPageControls({l->dsFirmaUct});
    connect(seznam, &QAbstractButton::clicked, this, [] { RunGuarded([] { ZobrazLFirmaUct(); }); });
}

// The base call comes first, so the grid ends up writable whatever the base has set on it. m_grid
// is null until Pripoj has run, and a call before that passes it over.
void TfmLFirmaUctyAbs::AccessChanged() {
    TfmFirmaAbsPage::AccessChanged();
    if (m_grid)
        m_grid->SetReadOnly(false);
}

// SavePage and CancelPage of this class start from this answer: while the accounts window is open
// they report success and leave the record alone.
bool TfmLFirmaUctyAbs::IsPageModified() {
    return VEditaci(Ucty()) && !TfmLFirmaSeznamy::OknoOtevreno(QLatin1String(kOknoLFirmaUct));
}

bool TfmLFirmaUctyAbs::SavePage() {
    if (!IsPageModified())
        return true;
    // The second test also catches a post that reported success but left the table in edit.
    return PostTabulky(Ucty(), true) && !IsPageModified();
}

bool TfmLFirmaUctyAbs::CancelPage() {
    if (!IsPageModified())
        return true;
    return ZrusTabulky(Ucty());
}

// ---- bank accounts ---------------------------------------------------------------------------------

TfmLFirmaBaUcty::TfmLFirmaBaUcty() : m_ui(std::make_unique<Ui::fmLFirmaBaUcty>()) {}
TfmLFirmaBaUcty::~TfmLFirmaBaUcty() = default;

void TfmLFirmaBaUcty::SetupDesign() {
    TfmLFirmaUctyAbs::SetupDesign();
    SetupPageUi(*m_ui);
    Pripoj(m_ui->grUcty, m_ui->sbUcty);
    CompanyChanged();
}

// The text names a household or a firm by the kind of the unit; without a unit the label keeps its
// former text.
void TfmLFirmaBaUcty::CompanyChanged() {
    if (!Firma())
        return;
    m_ui->laPopis->setText(
        QStringLiteral("Do seznamu bankovních účtů zadejte všechny bankovní účty zpracovávané %1.")
            .arg(Firma()->IsDomaci() ? QStringLiteral("domácnosti") : QStringLiteral("firmy")));
}

// Scans the table from its start and stops at the first marked account: with the second and third
// of three marked, the second is copied. This moves the cursor of the table the grid shows, so
// SavePage calls it only after the post. Only the working copy changes here; UlozFirmu stores it.
void TfmLFirmaBaUcty::PrevezmiHlavniUcet() {
    TBoFirma *firma = Firma();
    TFTable *ucty = Ucty();
    if (!firma || !ucty)
        return;
    firma->BaUcet.clear();
    firma->KodBanky.clear();
    firma->SpecSym.clear();
    firma->NazevBaUctu.clear();
    firma->MistoBaUctu.clear();
    auto pole = [ucty](const char *name) { return ucty->FieldByName(QLatin1String(name))->AsString(); };
    for (ucty->First(); !ucty->Eof(); ucty->Next())
        if (ucty->FieldByName(QStringLiteral("Hlavni"))->AsBoolean()) {
            firma->BaUcet = pole("BaUcet");
            firma->KodBanky = pole("KodBanky");
            firma->SpecSym = pole("SpecSym");
            firma->NazevBaUctu = pole("NazevUctu");
            firma->MistoBaUctu = pole("Misto");
            break;
        }
}

bool TfmLFirmaBaUcty::SavePage() {
    TdmL *l = dmL();
    TFTable *ucty = Ucty();
    // With no edit pending the unit's entry is not stored either.
    if (!l || !IsPageModified())
        return true;
    // The post and the store of the unit's entry: both or neither.
    try {
        VTransakci(l->dbS, [&] {
            PostNoConfirm(ucty);
            PrevezmiHlavniUcet();
            // UlozFirmu reports a failure by its result, while the transaction is undone by an
            // exception; a plain return here would let the post stand without the entry.
            if (!UlozFirmu())
                throw EAbort();
        });
    } catch (const EAbort &) {
        // An EAbort ends the save without a message from here; the other exceptions are shown
        // below.
        return false;
    } catch (const std::exception &e) {
        ChybaUlozeni(MessageOf(e));
        return false;
    }
    return !IsPageModified();
}

// ---- homebanking -----------------------------------------------------------------------------------

TfmLFirmaHomebanking::TfmLFirmaHomebanking() : m_ui(std::make_unique<Ui::fmLFirmaHomebanking>()) {}
TfmLFirmaHomebanking::~TfmLFirmaHomebanking() = default;

void TfmLFirmaHomebanking::SetupDesign() {
    TfmLFirmaUctyAbs::SetupDesign();
    SetupPageUi(*m_ui);
    Pripoj(m_ui->grUcty, m_ui->sbUcty);
    Ui::fmLFirmaHomebanking &u = *m_ui;
    // The check box answers the user's click, the data link below a move to another account; both
    // end in NastavPovoleni.
    connect(u.cbPouzivaHB, &QCheckBox::toggled, this, [this](bool on) { NastavPovoleni(on); });
    m_pouzivaHB = std::make_unique<TFieldDataLink>();
    // The handler is set before the link gets its field and source, so a notification raised while
    // connecting is not missed. Without a field the flag counts as off.
    m_pouzivaHB->OnDataChange = [this] {
        TField *field = m_pouzivaHB->Field();
        NastavPovoleni(field && field->AsBoolean());
    };
    m_pouzivaHB->SetFieldName(QStringLiteral("PouzivaHB"));
    if (TdmL *l = dmL())
        m_pouzivaHB->SetDataSource(l->dsFirmaUct);
    connect(u.btCestaProPP, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { btCestaProPPClick(); }); });
    connect(u.btKomunikSW, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { btKomunikSWClick(); }); });
    connect(u.btCestaKVypisu, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { btCestaKVypisuClick(); }); });
    connect(u.btPresun, &QPushButton::clicked, this, [this] { RunGuarded([this] { btPresunClick(); }); });
    // Gives the controls a defined state even if no signal or notification has come yet.
    NastavPovoleni(u.cbPouzivaHB->isChecked());
}

// The base call must come first, since NastavPovoleni relies on each control being already set by
// the right.
void TfmLFirmaHomebanking::AccessChanged() {
    TfmLFirmaUctyAbs::AccessChanged();
    NastavPovoleni(m_ui->cbPouzivaHB->isChecked());
}

// Enabling a group does not enable a child that was disabled on its own, so the groups need only
// the flag. The format edit stands outside them and needs both: with the flag on and no right, on
// && smi is false and it stays disabled.
void TfmLFirmaHomebanking::NastavPovoleni(bool on) {
    Ui::fmLFirmaHomebanking &u = *m_ui;
    const bool smi = MaPravoZmenit();
    // The groups carry their controls; the right has already set each control itself.
    for (QWidget *group : {static_cast<QWidget *>(u.gbKlient), static_cast<QWidget *>(u.gbPrikazy),
                           static_cast<QWidget *>(u.gbVypisy)})
        group->setEnabled(on);
    u.laFormatHB->setEnabled(on);
    u.fedFormatHB->setEnabled(on && smi);
}

// Puts the value into the edit buffer of the current account; SavePage posts it later. A closed
// table, or an empty one not in insert, has no record to take it and the value is dropped. An
// insert just begun passes, because the state is tested before IsEmpty.
void TfmLFirmaHomebanking::Zapis(const char *field, const QString &value) {
    TFTable *ucty = Ucty();
    if (!ucty || !ucty->Active())
        return;
    if (ucty->State() != dsEdit && ucty->State() != dsInsert) {
        if (ucty->IsEmpty())
            return;
        ucty->Edit();
    }
    ucty->FieldByName(QLatin1String(field))->SetAsString(value);
}

void TfmLFirmaHomebanking::VyberSlozku(const QString &title, const char *field) {
    QString folder;
    if (!BrowseForFolder(title, folder, false, this))
        return;
    // Strips trailing separators, so "/data/export//" is stored as "/data/export"; the size test
    // keeps a bare "/" whole.
    while (folder.size() > 1 && (folder.endsWith(u'/') || folder.endsWith(u'\\')))
        folder.chop(1);
    Zapis(field, QDir::toNativeSeparators(folder));
}

void TfmLFirmaHomebanking::btCestaProPPClick() {
    VyberSlozku(QStringLiteral("Vyberte adresář pro export příkazů k úhradě"), "CestaProPP");
}

void TfmLFirmaHomebanking::btCestaKVypisuClick() {
    VyberSlozku(QStringLiteral("Vyberte adresář pro import výpisů z účtů"), "CestaKVypisu");
}

void TfmLFirmaHomebanking::btPresunClick() {
    VyberSlozku(QStringLiteral("Vyberte adresář pro přesun výpisů z účtů po importu"),
                "CestaProPresunVypisu");
}

void TfmLFirmaHomebanking::btKomunikSWClick() {
    QFileDialog dialog(this, QString(), QDir::homePath());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Both filters let every file through, as an executable need not have a suffix.
    dialog.setNameFilters({QStringLiteral("Spustitelné soubory (*)"), QStringLiteral("Všechny soubory (*)")});
    if (DialogService::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    update();
    Zapis("CestaKeKomunikSW", QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
}
