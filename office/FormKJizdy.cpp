/*
 * Shows the trip logbook as a window with a tree of vehicles, a grid of trips and a detail form.
 * The tree moves the window's own cursor over the vehicles, which serves as master of the module's
 * trips table; the link is taken off again when the window closes. Changes in the trips arrive
 * through the module's notification hub and feed the last used dates, kept in the settings and
 * offered to the next new trip. Repeated copies of a trip are made in a loop that handles pending
 * events, with two flags holding back the keyboard and carrying the request to stop.
 */
#include "office/FormKJizdy.h"

#include "forms/FormLOpakovani.h"
#include "forms/FormsHost.h"
#include "forms/GlobalRegisters.h"
#include "lib/DBControls.h"
#include "lib/DataControl.h"
#include "lib/DataSetUtils.h"
#include "lib/FDBGrid.h"
#include "lib/FTable.h"
#include "lib/IniFiles.h"
#include "lib/MessageBoxes.h"
#include "lib/WaitCursor.h"
#include "office/DmK.h"
#include "office/FormKRegistry.h"
#include "office/KTrees.h"
#include "office/Logging.h"
#include "office/OfficeFields.h"
#include "office/OpakovaneJizdy.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TTable.h"
#include "registers/DmL.h"
#include "registers/SeriesNavigator.h"
#include "system/AccessRights.h"
#include "system/AgendaHelpers.h"
#include "system/DataModules.h"
#include "system/NotifyEvents.h"
#include "system/RightsCatalogue.h"
#include "system/SystemApp.h"
#include "system/WindowNames.h"

#include "ui_KJizdy.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTreeWidget>

using namespace kancelar;

namespace {

const QString kKnihaJizd = QStringLiteral("Kniha jízd");
// Used both as the name of the field and as the key by which the tree finds a vehicle.
const QString kVozidlo = QStringLiteral("Vozidlo");
// Hooks are added and removed with this same mask; changing it in one place only would leave some
// of them behind.
constexpr unsigned kHubJizdy = nh::DataChange | nh::StateChange | nh::AfterScroll | nh::AfterInsert;

// The fields a template leaves to the new trip.
const char *const kMimoVzor[] = {"PocStavTachometru", "KonStavTachometru", "Datum",           "DatumPrij",
                                 "CasPrijezdu",       "CasOdjezdu",        "CisloVyuctovani", "PHM",
                                 "PlacenoPHM"};

// A whole number of the settings; a text that is none, or a negative one, gives the default.

} // namespace

TfmKJizdy::TfmKJizdy() : m_detail(std::make_unique<Ui::fmKJizdy>()) {
    setObjectName(QStringLiteral("fmKJizdy"));
    setWindowTitle(kKnihaJizd);
    setProperty("helpContext", HelpContext);
}

TfmKJizdy::~TfmKJizdy() = default;

void TfmKJizdy::InitEntity() {
    SetEntity(EntityTree().FindById(EntitaKnihaJizd));
}

void TfmKJizdy::SetupDesign() {
    TfmAbsDbNvg::SetupDesign();
    const QWidget *detail = ScrollBox1()->widget();
    // The needed width is the tree, the detail's minimum and the frames and handles around them. A
    // form without detail contents counts as 0 there.
    const int width = DesignNavigWidth() + (detail ? detail->minimumWidth() : 0) +
                      4 * Splitter2()->handleWidth() + 2 * ScrollBox1()->frameWidth() + 24;
    // Wide enough for the tree beside the whole detail, high enough for it above a few trips.
    const int height = (detail ? detail->minimumHeight() : 0) + 260;
    if (width > this->width() || height > this->height()) {
        // Each side only grows: a window 900 wide and 500 high that needs 800 by 600 becomes 900
        // by 600.
        resize(std::max(width, this->width()), std::max(height, this->height()));
        // Read after the resize, so the detail gets all the width the tree leaves.
        Splitter2()->setSizes({DesignNavigWidth(), this->width() - DesignNavigWidth()});
    }
    twNavig()->setToolTip(QStringLiteral("Výběr typu spotřeby (Alt+B), poklepáním otevřete seznam "));
    connect(twNavig(), &QTreeWidget::itemDoubleClicked, this, [] { RunGuarded([] { ShowKAuta(); }); });
    m_miOpakovaneZaznamy = new QAction(QStringLiteral("&Opakování záznamu"), this);
    m_miOpakovaneZaznamy->setObjectName(QStringLiteral("miOpakovaneZaznamy"));
    m_miOpakovaneZaznamy->setStatusTip(
        QStringLiteral("Otevře dialog pro vytvoření opakované kopie aktuálního záznamu"));
    m_miOpakovaneZaznamy->setToolTip(m_miOpakovaneZaznamy->statusTip());
    connect(m_miOpakovaneZaznamy, &QAction::triggered, this,
            [this] { RunGuarded([this] { miOpakovaneZaznamyClick(); }); });
    if (QMenu *functions = FunctionsMenu())
        functions->addAction(m_miOpakovaneZaznamy);
    // The bar is placed by hand on the status bar, outside its layout, and stays hidden until
    // copies of a trip are being made.
    m_progress = new QProgressBar(StatusBar1());
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setGeometry(0, 2, 101, StatusBar1()->height() - 4);
    m_progress->hide();
}

void TfmKJizdy::SetupDetail(QWidget *contents) {
    SetupDetailUi(*m_detail, contents);
    SetSplitToDetail();
    FDBGrid1()->SetColumns({QStringLiteral("Datum"), kVozidlo, QStringLiteral("Ucel"),
                            QStringLiteral("Ridic"), QStringLiteral("Cesta")});
}

// The tree has a cursor of its own over the vehicles' file, so choosing a node doesn't move the
// module's taAuta. The table is closed first because its database and name are set anew.
void TfmKJizdy::OtevriStromovouTabulku() {
    TdmK &k = ModulK();
    if (NavigTable()->Active())
        NavigTable()->Close();
    NavigTable()->SetDatabaseName(k.taAuta->DatabaseName());
    NavigTable()->SetTableName(k.taAuta->TableName());
    NavigTable()->Open();
}

void TfmKJizdy::FormCreate() {
    TdmK &k = ModulK();
    // Opens the module's tables in primary order before the grid and the tree are bound to them.
    k.ResetTables();
    AddDataSource(k.dsJizdy);
    FDBGrid1()->SetDataSource(k.dsJizdy);
    OtevriStromovouTabulku();
    // The tree before the settings: "SelectedNode" chooses one of its nodes.
    FillKJizdyTree(*this);
    TfmAbsDbNvg::FormCreate();
    // The controls are found by a cast across to TFDataControl. Only those bound to the trips take
    // the window's defaults, which add the remembered dates to what the module offers.
    for (QWidget *w : findChildren<QWidget *>())
        if (auto *control = dynamic_cast<TFDataControl *>(w); control && control->DataSource() == k.dsJizdy)
            control->OnDefaultDBValue = [this](QObject *, TDataSet *, TField *field) {
                RunGuarded([&] { field->SetValue(JizdyDefaultValue(field)); });
            };
    m_detail->FDBEdit16->OnKeyEnterPress = [this](QWidget *, QWidget *&next) {
        // A text holding nothing but the separator counts as empty: with ":" as separator, " : "
        // is trimmed to ":" and then to nothing. Enter then goes to the check box, provided it can
        // take the focus; otherwise the usual order applies.
        if (m_detail->FDBEdit16->text().trimmed().remove(FormatSettings::TimeSeparator).isEmpty() &&
            m_detail->FDBCheckBox3->isEnabled() && m_detail->FDBCheckBox3->isVisible())
            next = m_detail->FDBCheckBox3;
    };
    connect(m_detail->FDBEdit19, &QLineEdit::textChanged, this,
            [this] { RunGuarded([this] { DoplnText(m_detail->FDBEdit19); }); });
    m_detail->FDBEdit19->OnKeyEnterPress = [this](QWidget *sender, QWidget *&) {
        RunGuarded([sender] { PridejTextDoSeznamu(sender); });
    };
    if (TNotifyEvents *hub = k.Hub(k.dsJizdy))
        hub->AddHooks(this, kHubJizdy);
    m_vytvari = m_prerusit = false;
}

// The module may already be gone when the window closes, so its pointer is tested before each use.
void TfmKJizdy::FormDestroy() {
    TdmK *k = dmK();
    if (TNotifyEvents *hub = k ? k->Hub(k->dsJizdy) : nullptr)
        hub->RemoveHooks(this, kHubJizdy);
    TfmAbsDbNvg::FormDestroy();
    // The trips stay behind without a link to the window's table of vehicles.
    if (k && k->taJizdy->MasterSource() == NavigSource()) {
        k->taJizdy->SetMasterSource(nullptr);
        k->taJizdy->SetMasterFields(QString());
    }
}

void TfmKJizdy::FormActivate() {
    TfmAbsDbNvg::FormActivate();
    InvalidateStatusBar();
}

TfmAbs *TfmKJizdy::FindAgendaForm(const QString &className, bool open, bool *alreadyOpen, bool *known) const {
    return NajdiKFormular(className, open, alreadyOpen, known);
}

QWidget *TfmKJizdy::GridToFocus() const {
    return FDBGrid1() && FDBGrid1()->isEnabled() && FDBGrid1()->isVisible() ? FDBGrid1() : nullptr;
}

// ---- data events -------------------------------------------------------------------------------

void TfmKJizdy::DataChange(TDataSource *source, TField *field) {
    TfmAbsDbNvg::DataChange(source, field);
    // A change of the whole record, such as a move to another row, comes without a field and is
    // not remembered. Emptying a date keeps the last one too.
    if (!field || field->IsNull())
        return;
    if (field->FieldName() == u"Datum")
        s_lastDatumOdjezdu = field->AsDateTime();
    else if (field->FieldName() == u"DatumPrij")
        s_lastDatumPrijezdu = field->AsDateTime();
}

void TfmKJizdy::StateChange(TDataSource *source) {
    TfmAbsDbNvg::StateChange(source);
    // The status bar is refreshed on the return to browsing, after a save or a cancel, and not at
    // the start of an edit.
    if (source && source->DataSet() && source->DataSet()->State() == dsBrowse)
        InvalidateStatusBar();
}

void TfmKJizdy::AfterDelete(TDataSet *dataSet) {
    TfmAbsDbNvg::AfterDelete(dataSet);
    InvalidateStatusBar();
}

// Departure and arrival dates come from the last ones seen, where 0 means that there is none; the
// other fields are left to the module's JizdaDefault.
QVariant TfmKJizdy::JizdyDefaultValue(TField *field) {
    if (field->FieldName() == u"Datum")
        return double(s_lastDatumOdjezdu) != 0 ? QVariant(s_lastDatumOdjezdu.toDate()) : field->AsVariant();
    // An arrival earlier than the last departure is not offered: with a departure on 12 May and an
    // arrival remembered from 10 May the field stays empty.
    if (field->FieldName() == u"DatumPrij")
        return double(s_lastDatumPrijezdu) != 0 && double(s_lastDatumPrijezdu) >= double(s_lastDatumOdjezdu)
                   ? QVariant(s_lastDatumPrijezdu.toDate())
                   : QVariant();
    return ModulK().JizdaDefault(field);
}

// ---- the tree of vehicles ----------------------------------------------------------------------

bool TfmKJizdy::twNavigChanging(QTreeWidgetItem *node) {
    return ZmenaUzlu(*this, node, ModulK().taJizdy, kVozidlo);
}

void TfmKJizdy::VyberVozidlo(QTreeWidgetItem *node) {
    const QString vozidlo = GetNavigKod(node);
    // Only a leaf with a code stands for a vehicle. On a group node the cursor stays where it was,
    // and so do the trips linked to it.
    if (!vozidlo.isEmpty() && node && node->childCount() == 0 && NavigTable()->Active())
        NavigTable()->Locate(kVozidlo, vozidlo);
}

void TfmKJizdy::twNavigChange(QTreeWidgetItem *node) {
    // While the tree is being refilled or the window closes, the current node changes without the
    // user's choice and must not move the cursor.
    if (Updating || IsDestroying())
        return;
    VyberVozidlo(node);
    InvalidateStatusBar();
}

void TfmKJizdy::RefreshNavigator(TDataSet *table) {
    const auto *changed = qobject_cast<TTable *>(table);
    // Ignores changes in other tables; names are compared without regard to case.
    if (!changed || IsDestroying() ||
        changed->TableName().compare(NavigTable()->TableName(), Qt::CaseInsensitive) != 0)
        return;
    // The cursor is read anew before the tree is rebuilt, and then set to the node that is current
    // after the rebuild.
    NavigTable()->Refresh();
    FillKJizdyTree(*this);
    VyberVozidlo(twNavig()->currentItem());
}

void TfmKJizdy::NavigatorAction() {
    ShowKAuta();
}

void TfmKJizdy::CompanyChanged() {
    TfmAbsDbNvg::CompanyChanged();
    // Without an open company there is no table to read, and during creation FormCreate fills the
    // tree itself.
    if (!TdmL::JeFirmaOtevrena() || IsCreatingOrDestroying())
        return;
    OtevriStromovouTabulku();
    FillKJizdyTree(*this);
    // Called directly, so the cursor follows the current node even if refilling the tree reported
    // no change.
    twNavigChange(twNavig()->currentItem());
}

// ---- settings ----------------------------------------------------------------------------------

void TfmKJizdy::LoadFromIni(TExIniFile &ini) {
    TfmAbsDbNvg::LoadFromIni(ini);
    const QString section = GetIniSection();
    // Without stored values both dates start at the present moment.
    s_lastDatumOdjezdu = ini.ReadDateTime(section, QStringLiteral("LastDatumOdjezdu"), TDateTime::now());
    s_lastDatumPrijezdu = ini.ReadDateTime(section, QStringLiteral("LastDatumPrijezdu"), TDateTime::now());
    // Chooses a node, so the tree must be filled by now; FormCreate sees to that before calling
    // the base.
    NactiStrom(*this, ini);
}

void TfmKJizdy::SaveToIni(TExIniFile &ini) {
    TfmAbsDbNvg::SaveToIni(ini);
    const QString section = GetIniSection();
    ini.WriteDateTime(section, QStringLiteral("LastDatumOdjezdu"), s_lastDatumOdjezdu);
    ini.WriteDateTime(section, QStringLiteral("LastDatumPrijezdu"), s_lastDatumPrijezdu);
    UlozStrom(*this, ini);
}

// ---- templates ---------------------------------------------------------------------------------

bool TfmKJizdy::TemplateKeepsField(TField *field) const {
    // The listed odometer states, dates, times, settlement and fuel fields belong to one
    // particular trip; for the others the base decides.
    for (const char *name : kMimoVzor)
        if (field->FieldName() == QLatin1String(name))
            return true;
    return TfmAbsDbNvg::TemplateKeepsField(field);
}

void TfmKJizdy::ApplyTemplateText(const QString &text) {
    TfmAbsDbNvg::ApplyTemplateText(text);
    TTable *jizdy = ModulK().taJizdy;
    // The dates are replaced only in a new trip; a template applied to a stored one leaves its
    // dates as they are.
    if (jizdy->State() != dsInsert)
        return;
    // Both dates get today's, so the new trip doesn't start with an arrival before its departure.
    const QVariant dnes = TDateTime::today().toDate();
    Pole(jizdy, "Datum")->SetAsVariant(dnes);
    Pole(jizdy, "DatumPrij")->SetAsVariant(dnes);
}

QString TfmKJizdy::ProposeTemplateName() {
    return Txt(ModulK().taJizdy, "Ucel");
}

// ---- repeated trips ----------------------------------------------------------------------------

bool TfmKJizdy::PreviewKey(QKeyEvent *event) {
    // The copying loop handles pending events, so keys reach the window while records are being
    // written. All are swallowed to keep the user from editing meanwhile; Esc also raises the flag
    // that the loop tests after each copy.
    if (m_vytvari) {
        if (event->key() == Qt::Key_Escape)
            m_prerusit = true;
        return true;
    }
    return TfmAbsDbNvg::PreviewKey(event);
}

// Everything that can refuse the copying is asked before the first write: the state of the record,
// the chosen vehicle, the trip's own errors, the user's dates and consent, and the check of those
// dates.
void TfmKJizdy::miOpakovaneZaznamyClick() {
    TdmK &k = ModulK();
    TFTable *jizdy = k.taJizdy;
    // The pattern must be a stored record, so an edit in progress is refused just as an empty
    // table is.
    if (jizdy->State() != dsBrowse || jizdy->IsEmpty()) {
        MsgWarning(kKnihaJizd,
                   QStringLiteral(
                       "Opakovaný záznam lze vytvořit jen podle nějakého již zadaného a uloženého záznamu."));
        return;
    }
    if (jizdy->MasterFields().isEmpty() || !jizdy->MasterSource()) {
        MsgError(kKnihaJizd,
                 QStringLiteral(
                     "Nový záznam nelze pořídit bez výběru vozidla. Vyberte vozidlo v obsahu (Alt+B)."));
        return;
    }
    TCheckList chyby;
    // With no field given the whole trip is checked. Only errors are collected here; warnings
    // don't stop the copying.
    k.CheckJizda(chyby, nullptr);
    if (!chyby.empty()) {
        // Only the first error is shown, without the first five characters of its text.
        MsgError(kKnihaJizd,
                 QStringLiteral("Aktuální záznam obsahuje chyby, před vytvořením opakovaných záznamů je "
                                "třeba chyby opravit.\r\n\r\nChyba: %1")
                     .arg(chyby.front().Text.mid(5)));
        return;
    }
    QStringList data;
    if (!AskOpakovani(data, Pole(jizdy, "Datum")->AsDateTime()))
        return;
    if (MsgQuestion(
            kKnihaJizd,
            QStringLiteral("Vytvořit nové záznamy (%1) podle aktuálního záznamu a zadaného opakovaní?")
                .arg(data.size()),
            mb::YESNO) != IDYES)
        return;
    std::vector<QDate> dny;
    // The dates come back from the dialog as text and are read by the same short format; a text
    // that doesn't fit it gives an invalid QDate.
    for (const QString &text : data)
        dny.push_back(QDate::fromString(text, FormatSettings::ShortDateFormat.toString()));
    if (const QString chyba = TOpakovaneJizdy::ChybaData(dny); !chyba.isEmpty()) {
        MsgError(kKnihaJizd, chyba);
        return;
    }

    m_vytvari = true;
    // Cleared before the run, or an Esc left from an earlier one would stop it after the first
    // date.
    m_prerusit = false;
    QStatusBar *status = StatusBar1();
    // Kept to be put back when the copying is over.
    const QString puvodniText = status->currentMessage();
    m_progress->setRange(0, int(dny.size()));
    m_progress->setValue(0);
    m_progress->show();
    status->showMessage(QStringLiteral("Probíhá vytváření opakovaných záznamů. Lze přerušit klávesou Esc."));
    // After each copy: the bar moves, the keys are read; Esc stops.
    class TPrubeh : public TPrubehJizd {
    public:
        explicit TPrubeh(TfmKJizdy &w) : m_w(w) {}
        bool Dalsi(bool vytvorena) override {
            // The bar counts copies actually made, while its range is the number of dates: with 10
            // dates and 3 not created it stops at 7.
            if (vytvorena)
                m_w.m_progress->setValue(m_w.m_progress->value() + 1);
            // Repaints the bar and delivers the keys to PreviewKey; without it Esc would go
            // unnoticed until the end.
            QCoreApplication::processEvents();
            if (!m_w.m_prerusit)
                return true;
            MsgInfo(kKnihaJizd, QStringLiteral("Vytváření opakovaných záznamů bylo přerušeno uživatelem"));
            return false;
        }

    private:
        TfmKJizdy &m_w;
    } prubeh(*this);
    {
        const WaitCursor wait;
        TOpakovaneJizdy(k).Proved(dny, prubeh);
    }
    m_progress->hide();
    status->showMessage(puvodniText);
    // Gives the keyboard back to the window.
    m_vytvari = m_prerusit = false;
}

// ---- the window's opener -------------------------------------------------------------------------

TfmKJizdy *fmKJizdy() {
    return OpenForm<TfmKJizdy>();
}

// True when the window already existed and was brought up, false when it had to be opened now.
bool ShowKJizdy() {
    if (TfmKJizdy *form = fmKJizdy()) {
        form->ShowExisting();
        return true;
    }
    const WaitCursor wait;
    FormsHost().FindAgendaForm(QLatin1String(kOknoKJizdy), true);
    return false;
}

// Registers the window under the same name by which ShowKJizdy asks for it, with a function that
// creates it on demand.
void RegisterKJizdyForm(TFormsHost &host) {
    host.RegisterAgendaForm(QLatin1String(kOknoKJizdy),
                            [] { return static_cast<TfmAbs *>(CreateForm<TfmKJizdy>()); });
}
