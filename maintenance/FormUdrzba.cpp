/*
 * Lets the user tick data sets and options and then runs the maintenance over them. FillList
 * builds the work items and the list lines in the same order, so one index serves m_items,
 * m_remembered and the list. A change of a line leads to UpdateOK, which sets the OK button and
 * the all-units box; a change of that box leads back to the lines, and m_filling and m_ownUpdate
 * stop the two from answering each other. UdrzbaDialog keeps the form alive, hidden, through the
 * run because it owns the items.
 */
#include "maintenance/FormUdrzba.h"

#include "lib/AskValue.h"
#include "lib/IniFiles.h"
#include "maintenance/FormPrgsUdrzba.h"
#include "maintenance/UdrzbaItems.h"
#include "system/Firmy.h"
#include "system/PrgParam.h"
#include "system/ProgramVariant.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"
#include "ui_FormUdrzba.h"

#include <QtWidgets/QApplication>

namespace {

// The line of the program data; the units follow it.
constexpr int kDataPrgLine = 0;

} // namespace

TfmUdrzba::TfmUdrzba(QWidget *parent) : TfmAbs(parent), m_ui(std::make_unique<Ui::fmUdrzba>()) {
    setWindowFlags(windowFlags() | Qt::Dialog);
    setObjectName(QStringLiteral("fmUdrzba"));
}

TfmUdrzba::~TfmUdrzba() = default;

QListWidget *TfmUdrzba::cklbObsah() const {
    return m_ui->cklbObsah;
}
QCheckBox *TfmUdrzba::fckVsechnyFirmy() const {
    return m_ui->fckVsechnyFirmy;
}
QPushButton *TfmUdrzba::btOK() const {
    return m_ui->btOK;
}

void TfmUdrzba::SetupDesign() {
    m_ui->setupUi(this);
    // Re-posting is not offered from here: only the import's own run posts again.
    m_ui->fckVypoctyZnovuZauctovat->setChecked(false);
    m_ui->fckVypoctyZnovuZauctovat->setEnabled(false);
    m_ui->pcObsah->setCurrentWidget(m_ui->tsObsah);
    m_ui->fckVsechnyFirmy->setText(TextPodleVarianty(QStringLiteral("&všechny firmy"),
                                                     QStringLiteral("&všechny domácnosti"),
                                                     QStringLiteral("&všichni poplatníci")));
    m_ui->fckVsechnyFirmy->setToolTip(
        QStringLiteral("Označí/zruší označení všech %1.").arg(NazevUJMnozne(2)));
    // itemChanged also fires for check states set by code; m_filling silences it until the whole
    // list is in its new state.
    connect(m_ui->cklbObsah, &QListWidget::itemChanged, this, [this] {
        if (!m_filling)
            UpdateOK();
    });
    connect(m_ui->fckVsechnyFirmy, &QCheckBox::toggled, this, [this] { VsechnyFirmyClick(); });
    connect(m_ui->btOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(m_ui->btCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

void TfmUdrzba::LoadFromIni(TExIniFile &ini) {
    TfmAbs::LoadFromIni(ini);
    const QString section = GetIniSection();
    const auto nacti = [&](QAbstractButton *button, bool defaultValue) {
        button->setChecked(ini.ReadBool(section, button->objectName(), defaultValue));
    };
    nacti(m_ui->rbRepairCorrupted, true);
    nacti(m_ui->rbRepairAllTables, false);
    nacti(m_ui->fckRepairRemoveOrphans, true);
    nacti(m_ui->fckRepairPackTables, false);
    nacti(m_ui->fckVypoctyKontrolaZaznamu, true);
    nacti(m_ui->fckLogOnlyErrors, true);
    // The list settings wait in members: FillList uses the first for the program line,
    // AfterConstruction the second once there are lines to tick.
    m_ckDataPrg = ini.ReadBool(section, QStringLiteral("CkDataPrg"), true);
    m_ckVsechnyFirmy = ini.ReadBool(section, QStringLiteral("CkVsechnyFirmy"), false);
}

void TfmUdrzba::SaveToIni(TExIniFile &ini) {
    TfmAbs::SaveToIni(ini);
    const QString section = GetIniSection();
    for (QAbstractButton *button : std::initializer_list<QAbstractButton *>{
             m_ui->rbRepairCorrupted, m_ui->rbRepairAllTables, m_ui->fckRepairRemoveOrphans,
             m_ui->fckRepairPackTables, m_ui->fckVypoctyKontrolaZaznamu, m_ui->fckLogOnlyErrors})
        ini.WriteBool(section, button->objectName(), button->isChecked());
    // item() returns null for an empty list, and then false is written.
    const QListWidgetItem *dataPrg = m_ui->cklbObsah->item(kDataPrgLine);
    ini.WriteBool(section, QStringLiteral("CkDataPrg"), dataPrg && dataPrg->checkState() == Qt::Checked);
    // Only the user's own tick is kept: the box the dialog ticked itself, because every unit line
    // happened to be checked (one unit, the open one), must not check every unit from then on.
    ini.WriteBool(section, QStringLiteral("CkVsechnyFirmy"),
                  m_ckVsechnyFirmy && m_ui->fckVsechnyFirmy->isChecked());
}

// The list must be filled before the box is ticked, as the box's handler writes into m_remembered
// line by line. When the box does not change, no signal comes, so UpdateOK is called here as well.
void TfmUdrzba::AfterConstruction() {
    TfmAbs::AfterConstruction();
    FillList();
    // A saved all-units setting checks every unit line through the box's own handler.
    m_ui->fckVsechnyFirmy->setChecked(m_ckVsechnyFirmy);
    UpdateOK();
}

void TfmUdrzba::FillList() {
    m_filling = true;
    m_items.clear();
    m_items.push_back(std::make_unique<TUdrzbaDataPrgItem>());
    TBoFirmy firmy(&SystemApp().DbFirma(), &SystemApp().DbFirmy());
    firmy.LoadOpenableSorted();
    for (int i = 0; i < firmy.Count(); ++i) {
        const TBoFirma *f = firmy.GetFirma(i);
        m_items.push_back(
            std::make_unique<TUdrzbaFirmaItem>(f->ID(), f->Oznaceni, f->GetLocalDataDir(), f->GetDataDir()));
    }
    TUnitDataProvider &unit = SystemApp().Providers().UnitData();
    const bool open = unit.IsFirmaOpen();
    const qint32 openId = open ? unit.CurrentFirmaID() : 0;
    m_ui->cklbObsah->clear();
    m_remembered.clear();
    for (size_t i = 0; i < m_items.size(); ++i) {
        auto *line = new QListWidgetItem(m_items[i]->Name, m_ui->cklbObsah);
        line->setFlags(line->flags() | Qt::ItemIsUserCheckable);
        // Besides the program line only the open unit can start checked; with no unit open, every
        // unit line starts unchecked.
        const bool checked = i == kDataPrgLine ? m_ckDataPrg : open && m_items[i]->FirmaID == openId;
        line->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        m_remembered.push_back(checked);
    }
    m_filling = false;
}

void TfmUdrzba::UpdateOK() {
    // A signal can still arrive while the controls are going away.
    if (m_destroying || QCoreApplication::closingDown())
        return;
    bool any = false;
    // Starts as true and is cleared by the first unchecked unit; the program line does not count.
    // With unit A checked and B unchecked the box goes off, with both checked it goes on.
    bool everyUnit = true;
    for (int i = 0; i < m_ui->cklbObsah->count(); ++i) {
        const bool checked = m_ui->cklbObsah->item(i)->checkState() == Qt::Checked;
        any = any || checked;
        if (i != kDataPrgLine)
            everyUnit = everyUnit && checked;
    }
    m_ui->btOK->setEnabled(any);
    // setChecked raises toggled, which would run VsechnyFirmyClick and overwrite the user's own
    // setting; the flag makes that call return at once.
    m_ownUpdate = true;
    m_ui->fckVsechnyFirmy->setChecked(everyUnit);
    m_ownUpdate = false;
}

// Ticking stores each unit's state and checks them all; unticking brings the stored states back.
// With A checked and B not, ticking stores true and false, and unticking checks A and clears B.
// The program line is left alone.
void TfmUdrzba::VsechnyFirmyClick() {
    if (m_ownUpdate)
        return;
    const bool all = m_ui->fckVsechnyFirmy->isChecked();
    m_ckVsechnyFirmy = all;
    m_filling = true;
    for (int i = kDataPrgLine + 1; i < m_ui->cklbObsah->count(); ++i) {
        QListWidgetItem *line = m_ui->cklbObsah->item(i);
        if (all) {
            m_remembered[size_t(i)] = line->checkState() == Qt::Checked;
            line->setCheckState(Qt::Checked);
        } else {
            line->setCheckState(m_remembered[size_t(i)] ? Qt::Checked : Qt::Unchecked);
        }
    }
    m_filling = false;
    UpdateOK();
}

TUdrzbaOptions TfmUdrzba::Options() const {
    TUdrzbaOptions o;
    o.RepairTables = true;
    o.RemoveOrphans = m_ui->fckRepairRemoveOrphans->isChecked();
    o.PackTables = m_ui->fckRepairPackTables->isChecked();
    // One radio button sets both flags; with the other choice both are false.
    o.RebuildAll = o.RebuildWithoutVerify = m_ui->rbRepairAllTables->isChecked();
    o.Calculations = true;
    o.CheckRecords = m_ui->fckVypoctyKontrolaZaznamu->isChecked();
    o.Repost = false;
    o.LogOnlyErrors = m_ui->fckLogOnlyErrors->isChecked();
    return o;
}

void TfmUdrzba::CheckedItems(TUdrzbaItems &items) const {
    for (int i = 0; i < m_ui->cklbObsah->count() && size_t(i) < m_items.size(); ++i)
        if (m_ui->cklbObsah->item(i)->checkState() == Qt::Checked)
            items.Add(m_items[size_t(i)].get());
}

// The run is modal, so the local list outlasts it; an empty choice opens no window.
void TfmUdrzba::RunChecked() {
    TUdrzbaItems items;
    CheckedItems(items);
    if (items.Count() > 0)
        SpustUdrzbu(items, Options(), false);
}

void UdrzbaDialog() {
    auto *dialog = CreateForm<TfmUdrzba>(QApplication::activeWindow());
    try {
        // The run follows the dialog, which is no longer seen then.
        if (dialog->ShowModal() == mrOk) {
            dialog->hide();
            dialog->RunChecked();
        }
    } catch (...) {
        // A failed run must not leave the hidden form behind; the exception goes on to the caller.
        dialog->CloseForm();
        throw;
    }
    dialog->CloseForm();
}
