/*
 * Ties a tree of consumption types to the readings shown in the detail and the grid. FormCreate
 * opens the module's tables, then the window's own type table, and fills the tree from it. A
 * choice of node is first put to twNavigChanging, which can refuse it, and twNavigChange then
 * moves the type table to the node's record. The readings table belongs to the shared data module,
 * so FormDestroy takes off the hub hooks and any master link that leads to this window. A change
 * of company or of the types rebuilds the tree and sets the position again.
 */
#include "office/FormKSpotreby.h"

#include "forms/FormsHost.h"
#include "forms/GlobalRegisters.h"
#include "lib/DBControls.h"
#include "lib/DataControl.h"
#include "lib/FDBGrid.h"
#include "lib/IniFiles.h"
#include "lib/WaitCursor.h"
#include "office/DmK.h"
#include "office/FormKRegistry.h"
#include "office/KTrees.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TTable.h"
#include "registers/DmL.h"
#include "registers/SeriesNavigator.h"
#include "system/AccessRights.h"
#include "system/NotifyEvents.h"
#include "system/RightsCatalogue.h"
#include "system/WindowNames.h"

#include "ui_KSpotreby.h"

#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTreeWidget>

namespace {

const QString kSpotreba = QStringLiteral("Spotreba");
constexpr unsigned kHubSpotreby = nh::All;

} // namespace

TfmKSpotreby::TfmKSpotreby() : m_detail(std::make_unique<Ui::fmKSpotreby>()) {
    setObjectName(QStringLiteral("fmKSpotreby"));
    setWindowTitle(QStringLiteral("Spotřeby"));
    setProperty("helpContext", HelpContext);
}

TfmKSpotreby::~TfmKSpotreby() = default;

void TfmKSpotreby::InitEntity() {
    SetEntity(EntityTree().FindById(EntitaSpotreby));
}

void TfmKSpotreby::SetupDesign() {
    TfmAbsDbNvg::SetupDesign();
    twNavig()->setToolTip(QStringLiteral("Výběr typu spotřeby (Alt+B) poklepáním otevřete seznam "));
    connect(twNavig(), &QTreeWidget::itemDoubleClicked, this, [] { RunGuarded([] { ShowKTypySpotreb(); }); });
}

void TfmKSpotreby::SetupDetail(QWidget *contents) {
    SetupDetailUi(*m_detail, contents);
    SetSplitToDetail();
    FDBGrid1()->SetColumns({kSpotreba, QStringLiteral("Datum"), QStringLiteral("KonStav"),
                            QStringLiteral("KonStavSnizena"), QStringLiteral("caCelkemSpotrebovano")});
}

// Points the window's own table at the same database and table as the module's types, so that
// moving it with the tree leaves the module's cursor alone. It is closed first because the names
// are set on a closed table, which also lets CompanyChanged call this again for another company.
void TfmKSpotreby::OtevriStromovouTabulku() {
    TdmK &k = ModulK();
    if (NavigTable()->Active())
        NavigTable()->Close();
    NavigTable()->SetDatabaseName(k.taTypySP->DatabaseName());
    NavigTable()->SetTableName(k.taTypySP->TableName());
    NavigTable()->Open();
}

// The order matters: the type table must be open before the tree is filled from it, and the
// readings must have their source before the controls are searched for it below.
void TfmKSpotreby::FormCreate() {
    TdmK &k = ModulK();
    for (TTable *table : {static_cast<TTable *>(k.taTypySP), static_cast<TTable *>(k.taSpotreby)})
        if (!table->Active())
            k.OtevriTabulku(table);
    AddDataSource(k.dsSpotreby);
    FDBGrid1()->SetDataSource(k.dsSpotreby);
    OtevriStromovouTabulku();
    FillKSpotrebyTree(*this);
    TfmAbsDbNvg::FormCreate();
    // The controls are found by their data source, so a field control added to the design and
    // bound to the readings gets its default value without a line here. The module is looked up at
    // each call, not captured.
    for (QWidget *w : findChildren<QWidget *>())
        if (auto *control = dynamic_cast<TFDataControl *>(w);
            control && control->DataSource() == k.dsSpotreby)
            control->OnDefaultDBValue = [](QObject *, TDataSet *, TField *field) {
                RunGuarded([&] { field->SetValue(ModulK().SpotrebaDefault(field)); });
            };
    // On a new reading Enter goes from the type to the date and from the date to the final state.
    const auto skok = [](QWidget *cil) {
        // In any state but insert, next is left as it came, so Enter keeps its usual target when
        // an existing reading is edited.
        return [cil](QWidget *, QWidget *&next) {
            if (ModulK().taSpotreby->State() == dsInsert)
                next = cil;
        };
    };
    m_detail->FDBEdit1->OnKeyEnterPress = skok(m_detail->FDBEdit3);
    m_detail->FDBEdit3->OnKeyEnterPress = skok(m_detail->FDBEdit15);
    connect(m_detail->FDBEdit13, &QLineEdit::textChanged, this,
            [this] { RunGuarded([this] { DoplnText(m_detail->FDBEdit13); }); });
    m_detail->FDBEdit13->OnKeyEnterPress = [](QWidget *sender, QWidget *&) {
        RunGuarded([sender] { PridejTextDoSeznamu(sender); });
    };
    if (TNotifyEvents *hub = k.Hub(k.dsSpotreby))
        hub->AddHooks(this, kHubSpotreby);
    m_detail->Memo1->hide();
}

// Uses dmK() and not ModulK(), since closing the window must not raise when the module is already
// gone. The hooks are removed with the same flags they were added with.
void TfmKSpotreby::FormDestroy() {
    TdmK *k = dmK();
    if (TNotifyEvents *hub = k ? k->Hub(k->dsSpotreby) : nullptr)
        hub->RemoveHooks(this, kHubSpotreby);
    TfmAbsDbNvg::FormDestroy();
    // Only a link to this window's own source is undone, so a master set from elsewhere survives.
    // Left in place, the link would keep the shared readings tied to a window that is closing.
    if (k && k->taSpotreby->MasterSource() == NavigSource()) {
        k->taSpotreby->SetMasterSource(nullptr);
        k->taSpotreby->SetMasterFields(QString());
    }
}

void TfmKSpotreby::FormActivate() {
    TfmAbsDbNvg::FormActivate();
    InvalidateStatusBar();
}

TfmAbs *TfmKSpotreby::FindAgendaForm(const QString &className, bool open, bool *alreadyOpen,
                                     bool *known) const {
    return NajdiKFormular(className, open, alreadyOpen, known);
}

// Gives null when the grid is missing, disabled or hidden, so focus is not sent to a control that
// cannot take it.
QWidget *TfmKSpotreby::GridToFocus() const {
    return FDBGrid1() && FDBGrid1()->isEnabled() && FDBGrid1()->isVisible() ? FDBGrid1() : nullptr;
}

void TfmKSpotreby::StateChange(TDataSource *source) {
    TfmAbsDbNvg::StateChange(source);
    if (source && source->DataSet() && source->DataSet()->State() == dsBrowse)
        InvalidateStatusBar();
}

void TfmKSpotreby::AfterDelete(TDataSet *dataSet) {
    TfmAbsDbNvg::AfterDelete(dataSet);
    InvalidateStatusBar();
}

bool TfmKSpotreby::twNavigChanging(QTreeWidgetItem *node) {
    return ZmenaUzlu(*this, node, ModulK().taSpotreby, kSpotreba);
}

// The root carries no code, so choosing "Vše" leaves the type table where it stands.
void TfmKSpotreby::VyberTyp(QTreeWidgetItem *node) {
    const QString typ = GetNavigKod(node);
    if (!typ.isEmpty() && NavigTable()->Active())
        NavigTable()->Locate(kSpotreba, typ);
}

// While the tree is being filled, Updating is set and selections are ignored here; whoever fills
// it has to place the type table afterwards.
void TfmKSpotreby::twNavigChange(QTreeWidgetItem *node) {
    if (Updating || IsDestroying())
        return;
    VyberTyp(node);
    InvalidateStatusBar();
}

// Reacts only to a change in the table the tree is built from, compared by name because the
// changed table is another object than the window's own. The closing VyberTyp is needed because
// the fill reselects the old node while Updating is set, when twNavigChange does nothing.
void TfmKSpotreby::RefreshNavigator(TDataSet *table) {
    const auto *changed = qobject_cast<TTable *>(table);
    if (!changed || IsDestroying() ||
        changed->TableName().compare(NavigTable()->TableName(), Qt::CaseInsensitive) != 0)
        return;
    NavigTable()->Refresh();
    FillKSpotrebyTree(*this);
    VyberTyp(twNavig()->currentItem());
}

void TfmKSpotreby::NavigatorAction() {
    ShowKTypySpotreb();
}

// Without an open company there is nothing to reopen. Otherwise the new company's types are opened
// before the tree is filled, and twNavigChange is called by hand because a node reselected during
// the fill did not move the table.
void TfmKSpotreby::CompanyChanged() {
    TfmAbsDbNvg::CompanyChanged();
    if (!TdmL::JeFirmaOtevrena() || IsCreatingOrDestroying())
        return;
    OtevriStromovouTabulku();
    FillKSpotrebyTree(*this);
    twNavigChange(twNavig()->currentItem());
}

void TfmKSpotreby::LoadFromIni(TExIniFile &ini) {
    TfmAbsDbNvg::LoadFromIni(ini);
    NactiStrom(*this, ini);
}

void TfmKSpotreby::SaveToIni(TExIniFile &ini) {
    TfmAbsDbNvg::SaveToIni(ini);
    UlozStrom(*this, ini);
}

bool TfmKSpotreby::TemplateKeepsField(TField *field) const {
    // A template gives a new reading only its note and cost centre.
    return field->FieldName() != u"Poznamka" && field->FieldName() != u"Stredisko";
}

TfmKSpotreby *fmKSpotreby() {
    return OpenForm<TfmKSpotreby>();
}

// True means an open window was brought forward, false that the host was asked to make one; false
// therefore does not signal a failure.
bool ShowKSpotreby() {
    if (TfmKSpotreby *form = fmKSpotreby()) {
        form->ShowExisting();
        return true;
    }
    FormsHost().FindAgendaForm(QLatin1String(kOknoKSpotreby), true);
    return false;
}

void RegisterKSpotrebyForm(TFormsHost &host) {
    host.RegisterAgendaForm(QLatin1String(kOknoKSpotreby),
                            [] { return static_cast<TfmAbs *>(CreateForm<TfmKSpotreby>()); });
}
