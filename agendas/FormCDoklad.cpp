/*
 * Runs a document window described by a TDokladoveOkno record: a series tree, the documents' grid,
 * optional item pages and, in double entry, a posting page. FormCreate links the data module's
 * sources to the window, fills the tree and then loads the settings; picking a tree node moves the
 * window's own series table, and the documents follow it. Tab changes pass through TabSet1Change,
 * which saves the pending record, to ZobrazStranku, which shows the page and stores its index in
 * m_stranka. The commands write to the posted table, default values and Enter steps come from the
 * record's tables, and templates turn a document or an item into text and back. FormDestroy undoes
 * the hooks and table links, because the module's tables outlive the window.
 */
#include "agendas/FormCDoklad.h"

#include "accounting/DmC.h"
#include "agendas/CFormulare.h"
#include "agendas/DokladZeVzoru.h"
#include "agendas/FormZauctovani.h"
#include "forms/FormKalkulacka.h"
#include "forms/StatusPanels.h"
#include "lib/DBControls.h"
#include "lib/DataSetUtils.h"
#include "lib/FDBGrid.h"
#include "lib/FTable.h"
#include "lib/FieldsInfo.h"
#include "lib/FilePaths.h"
#include "lib/IniFiles.h"
#include "lib/MessageBoxes.h"
#include "lib/RecordText.h"
#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TTable.h"
#include "platform/ui/ControlEvents.h"
#include "registers/DmL.h"
#include "registers/LFormulare.h"
#include "registers/RegisterControls.h"
#include "registers/RegisterServices.h"
#include "registers/SeriesNavigator.h"
#include "system/AccessRights.h"
#include "system/AgendaHelpers.h"
#include "system/DataModules.h"
#include "system/GenUtils.h"
#include "system/NotifyEvents.h"
#include "system/SystemApp.h"

#include <QtGui/QAction>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTreeWidget>

#include <algorithm>

namespace {

// Key names in the window's settings section; LoadFromIni and SaveToIni share them, so renaming
// one loses the value users have stored.
const QString kDatum = QStringLiteral("Datum");
const QString kSelectedRada = QStringLiteral("SelectedRada");
const QString kSplitbarPos = QStringLiteral("SplitbarPos");
const QString kDefBoxHeight = QStringLiteral("DefBoxHeight");
const QString kUctovano = QStringLiteral("Uctovano");
const QString kCrLf = QStringLiteral("\r\n");
// The first characters of an item template.
const QString kVzorPolozky = QStringLiteral("@#13");

// Insert counts as editing too, so callers that find true write into the open record instead of
// calling Edit again. Null gives false.
bool Edituje(const TDataSet *dataSet) {
    return dataSet && (dataSet->State() == dsEdit || dataSet->State() == dsInsert);
}

// A stored number of the window's keys: one that is no number or is negative gives the default.
int CtiCislo(TExIniFile &ini, const QString &section, const QString &key, int defaultValue) {
    // The read uses -1 as its own default, so a missing key and a negative number both end in
    // defaultValue, while a stored 0 is kept as a real value.
    const int value = ini.ReadInteger(section, key, -1);
    return value < 0 ? defaultValue : value;
}

// Upper limit for stored panel sizes. Without a primary screen it is INT_MAX both ways, so the
// std::min in LoadFromIni leaves the stored size as it is.
QSize VelikostObrazovky() {
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() : QSize(INT_MAX, INT_MAX);
}

// A null data set or a missing field gives an empty string, so callers can compare the result
// without checking for either.
QString Text(const TDataSet *dataSet, const char *field) {
    const TField *f = dataSet ? dataSet->FindField(QLatin1String(field)) : nullptr;
    return f ? f->AsString() : QString();
}

// Visibility is asked relative to the form, so the test also works while the form itself is not
// shown yet; a control on a hidden page is still refused.
bool MuzeFokus(const QWidget *control, const QWidget *form) {
    return control && control->isVisibleTo(form) && control->isEnabled() &&
           control->focusPolicy() != Qt::NoFocus;
}

} // namespace

// The record is moved into m_okno, so the body must read m_okno and not the parameter. Doklady and
// Polozky are member pointers into the data module; without the module both sources stay null and
// FormCreate throws.
TfmCDoklad::TfmCDoklad(TDokladoveOkno okno, QWidget *parent)
    : TfmAbsDbNvg(parent), m_okno(std::move(okno)), m_datum(TDateTime::today()) {
    if (TdmC *c = dmC()) {
        if (m_okno.Doklady)
            m_doklady = c->*m_okno.Doklady;
        if (m_okno.Polozky)
            m_polozky = c->*m_okno.Polozky;
    }
}

TfmCDoklad::~TfmCDoklad() = default;

// Null when there is no source or when its data set is not a TTable, which is why callers test the
// result.
TTable *TfmCDoklad::DokladyTable() const {
    return m_doklady ? qobject_cast<TTable *>(m_doklady->DataSet()) : nullptr;
}

TTable *TfmCDoklad::PolozkyTable() const {
    return m_polozky ? qobject_cast<TTable *>(m_polozky->DataSet()) : nullptr;
}

TFDBGrid *TfmCDoklad::FDBGrid2() const {
    return m_grid2;
}

TfmZauctovani *TfmCDoklad::Zauctovani() const {
    return m_zauctovani;
}

// The table whose rows carry the posting state: the items where the window posts items one by one,
// otherwise the documents. The posting commands, the posting page and its tab image go through it,
// so they agree on the row.
TTable *TfmCDoklad::ZauctovanaTabulka() const {
    return m_okno.ZauctovatPolozky && m_polozky ? PolozkyTable() : DokladyTable();
}

// ---- creation and destruction ------------------------------------------------------------------

void TfmCDoklad::InitEntity() {
    SetEntity(EntityTree().FindById(m_okno.Entita));
}

void TfmCDoklad::SetupDesign() {
    TfmAbsDbNvg::SetupDesign();
    // The design is wide enough for the tree beside the whole detail panel.
    const QWidget *detail = ScrollBox1()->widget();
    // With a tree of 200, a panel of 700, handles of 5, a frame of 1 and a scroll bar of 15 this
    // gives 200 + 700 + 20 + 2 + 15 = 937. The window is only ever widened to it, not narrowed.
    const int width = DesignNavigWidth() + (detail ? detail->minimumWidth() : 0) +
                      4 * Splitter2()->handleWidth() + 2 * ScrollBox1()->frameWidth() +
                      ScrollBox1()->verticalScrollBar()->sizeHint().width();
    if (width > this->width()) {
        resize(width, this->height());
        Splitter2()->setSizes({DesignNavigWidth(), width - DesignNavigWidth()});
    }
    if (m_okno.Polozky) {
        // The items' grid stands in the grid part beside the documents' grid, hidden at first.
        m_grid2 = new TFDBGrid(paGrid());
        m_grid2->setObjectName(QStringLiteral("FDBGrid2"));
        // The cast is unchecked: the grid part must keep a box layout, or the items' grid cannot
        // be placed next to the documents' grid.
        auto *layout = static_cast<QBoxLayout *>(paGrid()->layout());
        layout->insertWidget(layout->indexOf(FDBGrid1()) + 1, m_grid2, 1);
        m_grid2->hide();
        m_fiPolozky = std::make_unique<TFFieldsInfo>();
        m_fiPolozky->setObjectName(QStringLiteral("fiPolozky"));
    }
    // Page numbers are fixed here: 0 is the list and the item pages follow from 1. The posting
    // page is added after them by UpravZalozky, because it depends on the open unit.
    TTabSet *tabs = TabSet1();
    tabs->addTab(QStringLiteral("&Seznam"));
    for (const QString &caption : m_okno.StrankyPolozek)
        tabs->addTab(caption);
    tabs->setVisible(m_okno.Polozky != nullptr);
    // An index equal to m_stranka is a page already shown and needs no work; a negative index
    // means that no tab is current.
    connect(tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0 && index != m_stranka)
            RunGuarded([&] { TabSet1Change(index); });
    });
    connect(twNavig(), &QTreeWidget::itemDoubleClicked, this, [] { RunGuarded([] { ZobrazLDoklRady(); }); });
    PridejPrikazy();
}

// The action belongs to the window and its handler runs inside RunGuarded. Without a functions
// menu the action still exists, so the pointers kept by callers stay valid.
QAction *TfmCDoklad::PridejPrikaz(const char *name, const QString &caption, std::function<void()> click) {
    auto *a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    connect(a, &QAction::triggered, this, [click = std::move(click)] { RunGuarded(click); });
    if (QMenu *functions = FunctionsMenu())
        functions->addAction(a);
    return a;
}

void TfmCDoklad::PridejPrikazy() {
    const auto item = [this](const char *name, const QString &caption, void (TfmCDoklad::*click)()) {
        return PridejPrikaz(name, caption, [this, click] { (this->*click)(); });
    };
    if (m_okno.PrikazyUctovani) {
        m_miZauctovat = item("miZauctovat", QStringLiteral("&Zaúčtovat"), &TfmCDoklad::miZauctovatClick);
        m_miOpenDenik =
            item("miOpenDenik", QStringLiteral("&Otevřít zaúčtování"), &TfmCDoklad::miOpenDenikClick);
        m_miOpenDenik->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F7));
        // With this context the shortcut works while the focus is in the window or one of its
        // children, but only for widgets that own the action; hence the addAction below besides
        // the menu entry.
        m_miOpenDenik->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(m_miOpenDenik);
        m_miOductovat =
            item("miOductovat", QStringLiteral("Z&rušit zaúčtování"), &TfmCDoklad::miOductovatClick);
    }
    if (m_okno.Precislovani) {
        m_miPrecislovani =
            item("miPrecislovani", QStringLiteral("Přečíslování dokladů"), &TfmCDoklad::miPrecislovaniClick);
        m_miPrecislovani->setStatusTip(m_okno.NapovedaPrecislovani);
        m_miPrecislovani->setToolTip(m_okno.NapovedaPrecislovani);
    }
}

// The order matters: the sources are linked and opened first, then the tree is filled, then the
// base part runs, and the editors and hub hooks are connected after it. The two change handlers at
// the end bring editability, tabs and tree in line with the open unit.
void TfmCDoklad::FormCreate() {
    TdmL *l = dmL();
    if (!m_doklady || !l)
        throw EDatabaseError(QStringLiteral("Data účetního modulu nejsou připojena."));
    TTable *doklady = DokladyTable();
    AddDataSource(m_doklady);
    if (doklady && !doklady->Active())
        doklady->Open();
    FDBGrid1()->SetDataSource(m_doklady);
    // The series table is the window's own, on the registers' database.
    NavigTable()->SetDatabaseName(l->taDoklRady->DatabaseName());
    NavigTable()->SetTableName(l->taDoklRady->TableName());
    NavigTable()->Open();
    // The tree before the settings: "SelectedRada" selects one of its nodes.
    NaplnStrom();
    if (m_polozky) {
        AddDataSource(m_polozky);
        if (TTable *polozky = PolozkyTable(); polozky && !polozky->Active())
            polozky->Open();
        m_fiPolozky->SetDataSource(m_polozky);
        m_grid2->SetDataSource(m_polozky);
        m_grid2->SetFieldsInfo(m_fiPolozky.get());
    }
    VytvorStranku();
    TfmAbsDbNvg::FormCreate();
    NapojEditory();
    // The module is not tested for null here: m_doklady was checked above and comes from this
    // module.
    TdmC *c = dmC();
    if (TNotifyEvents *hub = c->Hub(m_doklady))
        hub->AddHooks(this, m_okno.HubDoklady);
    if (TNotifyEvents *hub = m_polozky ? c->Hub(m_polozky) : nullptr)
        hub->AddHooks(this, m_okno.HubPolozky);
    if (m_grid2)
        m_grid2->hide();
    SettingsChanged();
    CompanyChanged();
}

// The hooks must go before the window does, since the hubs belong to the data module and would go
// on calling a window that no longer exists.
void TfmCDoklad::FormDestroy() {
    if (TdmC *c = dmC()) {
        if (TNotifyEvents *hub = m_doklady ? c->Hub(m_doklady) : nullptr)
            hub->RemoveHooks(this, m_okno.HubDoklady);
        if (TNotifyEvents *hub = m_polozky ? c->Hub(m_polozky) : nullptr)
            hub->RemoveHooks(this, m_okno.HubPolozky);
    }
    TfmAbsDbNvg::FormDestroy();
    // The module's tables stay behind as the window found them: no link to the window's series
    // table (freed now) nor to the documents.
    if (TTable *doklady = DokladyTable(); doklady && doklady->MasterSource() == nullptr)
        doklady->SetMasterFields(QString());
    // Only the link made by NavazPolozky is undone; a master source other than this window's
    // documents is left alone.
    if (TTable *polozky = PolozkyTable(); polozky && polozky->MasterSource() == m_doklady) {
        polozky->SetMasterSource(nullptr);
        polozky->SetMasterFields(QString());
    }
    ZrusZauctovani(m_zauctovani);
}

// While the window is being created or destroyed the close is queued to the event loop, so the
// running step finishes first. The window is the context object, so the queued call is dropped if
// the window is gone by then.
void TfmCDoklad::ZavriOkno() {
    if (IsCreatingOrDestroying())
        QMetaObject::invokeMethod(
            this, [this] { CloseForm(); }, Qt::QueuedConnection);
    else
        CloseForm();
}

void TfmCDoklad::FormActivate() {
    TfmAbsDbNvg::FormActivate();
    ZobrazStavAgendy();
}

// Does nothing for windows without a posting table. The page is bound to the rows of
// ZauctovanaTabulka, and the Klic field is named only where items are posted, to tell apart the
// items of one document.
void TfmCDoklad::VytvorStranku() {
    if (m_okno.TabulkaZauctovani.isEmpty())
        return;
    TTable *zaznamy = ZauctovanaTabulka();
    VytvorZauctovani(this, m_zauctovani, paZauctovani(), m_okno.AgendaZauctovani, zaznamy,
                     PoleZauctovani(zaznamy, {.Rada = m_okno.PoleRady,
                                              .Cislo = m_okno.PoleCisla,
                                              .Klic = m_okno.ZauctovatPolozky ? "Klic" : nullptr,
                                              .Castka = m_okno.CastkaZauctovani,
                                              .Uhrazovany = m_okno.UhrazovanyZauctovani}));
}

// Runs once, after the controls exist. Controls bound to the documents or items get the
// default-value handler; edits are then looked up by object name, and names without a control are
// skipped.
void TfmCDoklad::NapojEditory() {
    const auto vychozi = [this](QObject *, TDataSet *dataSet, TField *field) {
        RunGuarded([&] { VychoziHodnota(dataSet, field); });
    };
    for (QWidget *w : findChildren<QWidget *>()) {
        auto *control = dynamic_cast<TFDataControl *>(w);
        if (control && control->DataSource() &&
            (control->DataSource() == m_doklady || control->DataSource() == m_polozky))
            control->OnDefaultDBValue = vychozi;
    }
    // The union of the text edits and the edits named in both step tables. The duplicate check
    // keeps an edit that stands in several of them from being handled twice.
    QStringList edits = m_okno.Texty;
    for (const auto *tabulka : {&m_okno.Enter, &m_okno.PoVyberu})
        for (const TKrokEnter &krok : *tabulka)
            if (!edits.contains(QLatin1String(krok.Edit)))
                edits << QLatin1String(krok.Edit);
    for (const QString &name : edits) {
        auto *edit = findChild<TFDBEdit *>(name);
        if (!edit)
            continue;
        const bool text = m_okno.Texty.contains(name);
        if (text)
            connect(edit, &QLineEdit::textChanged, this, [edit] { RunGuarded([edit] { DoplnText(edit); }); });
        // The next control is replaced only when the step table yields a target; otherwise the one
        // proposed by the caller stays. A text edit first passes its text to the list of
        // remembered texts.
        edit->OnKeyEnterPress = [this, text](QWidget *sender, QWidget *&next) {
            RunGuarded([&] {
                if (text)
                    PridejTextDoSeznamu(sender);
                if (QWidget *cil = CilEnter(m_okno.Enter, sender))
                    next = cil;
            });
        };
    }
}

// ---- the series tree ---------------------------------------------------------------------------

void TfmCDoklad::NaplnStrom() {
    QStringList agendy = m_okno.Agendy;
    if (IsFirmaOpen() && TdmL::JePodvojne())
        agendy += m_okno.AgendyPodvojne;
    NaplnNavigatorRad(*this, agendy);
}

// Without an open unit, or while Updating is set, the change is allowed with no work on the data.
// The documents' source and the link fields are handed over for windows with items; the others
// pass null.
bool TfmCDoklad::twNavigChanging(QTreeWidgetItem *node) {
    if (!IsFirmaOpen() || Updating)
        return true;
    return ZmenaRadyVNavigatoru(*this, node, m_polozky ? m_doklady.data() : nullptr, m_okno.VazbaPolozek);
}

// A node that stands for no series leaves the series table where it is; the status line is
// refreshed in either case.
void TfmCDoklad::twNavigChange(QTreeWidgetItem *node) {
    if (!IsFirmaOpen() || Updating || IsDestroying())
        return;
    const QString rada = RadaUzlu(node);
    if (!rada.isEmpty() && NavigTable()->Active())
        NavigTable()->Locate(QStringLiteral("Rada"), rada);
    ZobrazStavAgendy();
}

// The window reads the series through its own table, so a change made through another table object
// must be fetched here. Tables are matched by name, ignoring case. The tree is then rebuilt and
// the series table moved to the current node again.
void TfmCDoklad::RefreshNavigator(TDataSet *table) {
    const auto *changed = qobject_cast<TTable *>(table);
    if (!changed || IsDestroying() ||
        changed->TableName().compare(NavigTable()->TableName(), Qt::CaseInsensitive) != 0)
        return;
    NavigTable()->Refresh();
    NaplnStrom();
    twNavigChange(twNavig()->currentItem());
}

void TfmCDoklad::NavigatorAction() {
    ZobrazLDoklRady();
}

// ---- settings ----------------------------------------------------------------------------------

void TfmCDoklad::LoadFromIni(TExIniFile &ini) {
    TfmAbsDbNvg::LoadFromIni(ini);
    const QString section = GetIniSection();
    if (m_okno.PoleData)
        m_datum = ini.ReadDate(section, kDatum, TDateTime::today());
    CtiKlice(ini, section);
    // Selecting the node runs the tree's events: the documents follow the series.
    const int selected = CtiCislo(ini, section, kSelectedRada, 1);
    QTreeWidgetItem *node = NodeAt(selected);
    for (int i = selected - 1; !node && i >= 0; --i)
        node = NodeAt(i);
    if (node && node != twNavig()->currentItem())
        twNavig()->setCurrentItem(node);
    // Without a stored size (or with a wrong one) the panels keep the sizes they have.
    const QSize screen = VelikostObrazovky();
    // The default of -1 makes a missing or negative value fail the test. A stored width larger
    // than the screen, such as 2500 on a screen of 1920, is cut to 1920.
    if (const int width = CtiCislo(ini, section, kSplitbarPos, -1); width >= 0)
        KeepNavigWidth(std::min(width, screen.width()));
    if (const int height = CtiCislo(ini, section, kDefBoxHeight, -1); m_okno.DefBoxHeight && height >= 0)
        SetDesignSplit(std::min(height, screen.height()));
}

void TfmCDoklad::SaveToIni(TExIniFile &ini) {
    TfmAbsDbNvg::SaveToIni(ini);
    const QString section = GetIniSection();
    if (m_okno.PoleData)
        ini.WriteDate(section, kDatum, m_datum);
    ZapisKlice(ini, section);
    // A negative DesignSplit means there is no design height to store, so the present height of
    // the detail panel is written instead.
    if (m_okno.DefBoxHeight)
        ini.WriteInteger(section, kDefBoxHeight, DesignSplit() >= 0 ? DesignSplit() : DetailHeight());
    // With no current node the key is not written, and the number stored earlier remains.
    if (QTreeWidgetItem *node = twNavig()->currentItem())
        ini.WriteInteger(section, kSelectedRada, AbsoluteIndex(node));
    ini.WriteInteger(section, kSplitbarPos, NavigWidth());
}

// ---- the unit, its settings, rights and menus ---------------------------------------------------

void TfmCDoklad::AccessChanged() {
    TfmAbsDbNvg::AccessChanged();
    UpravZalozky();
}

// The base is told even when no unit is open; the rest needs one. Tabs come before the tree, and
// the explicit twNavigChange at the end moves the series table to the current node.
void TfmCDoklad::CompanyChanged() {
    TfmAbsDbNvg::CompanyChanged();
    if (!IsFirmaOpen())
        return;
    // Skipped during creation, because FormCreate has already opened the series table and built
    // the posting page. The table is closed before its database name changes and reopened on the
    // new unit's data.
    if (!IsCreatingOrDestroying()) {
        // Another unit: its series and, in double entry, its posting page.
        if (TdmL *l = dmL()) {
            if (NavigTable()->Active())
                NavigTable()->Close();
            NavigTable()->SetDatabaseName(l->taDoklRady->DatabaseName());
            NavigTable()->Open();
        }
        VytvorStranku();
    }
    UpravZalozky();
    NaplnStrom();
    twNavigChange(twNavig()->currentItem());
}

// Can be called repeatedly: the posting tab is added only when missing and removed only when
// present. With two item pages the index is 3, so a count of 3 means no posting tab yet and a
// count of 4 means there is one.
void TfmCDoklad::UpravZalozky() {
    if (!IsFirmaOpen() || !TabSet1())
        return;
    TTabSet *tabs = TabSet1();
    const bool zauctovani = TdmL::JePodvojne() && !m_okno.TabulkaZauctovani.isEmpty();
    const int index = 1 + int(m_okno.StrankyPolozek.size());
    {
        // Adding and removing tabs can change the current tab; with signals blocked that does not
        // start TabSet1Change and its saving of the record.
        const QSignalBlocker block(tabs);
        if (zauctovani && tabs->count() == index)
            tabs->addTab(QStringLiteral("&Zaúčtování"));
        if (!zauctovani && tabs->count() > index) {
            // When the posting page is on screen, the list is shown first so that m_stranka does
            // not point to a removed tab. The blocker inside ZobrazStranku restores the blocked
            // state on leaving, so removeTab stays silent too.
            if (m_stranka >= index)
                ZobrazStranku(0);
            tabs->removeTab(index);
        }
    }
    // A window without items goes back to the list on every call, and its tabs are shown only if
    // there is a posting page to switch to.
    if (!m_polozky) {
        ZobrazStranku(0);
        tabs->setVisible(zauctovani);
    }
    tabs->RefreshImages();
}

void TfmCDoklad::SettingsChanged() {
    TfmAbsDbNvg::SettingsChanged();
    TdmL *l = dmL();
    if (!IsFirmaOpen() || !l || !l->taFirma->Active() || l->taFirma->IsEmpty())
        return;
    // Pairs of an edit and the logical field of the unit's record that decides whether it may be
    // edited. Windows lacking one of the edits skip that pair.
    const std::pair<const char *, const char *> cleneni[] = {
        {"fedStredisko", "Strediska"}, {"fedVykon", "Vykony"}, {"fedZakazka", "Zakazky"}};
    for (const auto &[edit, pole] : cleneni)
        if (auto *e = findChild<TFDBEdit *>(QLatin1String(edit)))
            NastavEditovatelnost(e, l->taFirma->FieldByName(QLatin1String(pole))->AsBoolean());
}

// Posting commands are hidden in a household; opening and cancelling a posting need a row whose
// Uctovano is A or R. An empty or closed table gives an empty state and so disables both.
void TfmCDoklad::UpdateMenus() {
    TfmAbsDbNvg::UpdateMenus();
    if (!IsFirmaOpen())
        return;
    TTable *doklady = DokladyTable();
    const bool zaznam = doklady && doklady->Active() && !doklady->IsEmpty();
    if (m_okno.PrikazyUctovani) {
        const bool domacnost = TdmL::JeDomacnost();
        m_miZauctovat->setVisible(!domacnost);
        m_miOductovat->setVisible(!domacnost);
        TTable *zauctovany = ZauctovanaTabulka();
        const bool jeZauctovany = zauctovany && zauctovany->Active() && !zauctovany->IsEmpty();
        const QString uctovano = jeZauctovany ? Text(zauctovany, "Uctovano") : QString();
        const bool zauctovan = uctovano == u"A" || uctovano == u"R";
        m_miOpenDenik->setEnabled(zauctovan);
        m_miOductovat->setEnabled(zauctovan);
    }
    if (m_miPrecislovani)
        m_miPrecislovani->setEnabled(zaznam);
}

// Both output pointers may be null. The module's finder fills local variables first, which are
// copied out only where the caller asked for them.
TfmAbs *TfmCDoklad::FindAgendaForm(const QString &className, bool open, bool *alreadyOpen,
                                   bool *known) const {
    if (!m_okno.NajdiVModuluC)
        return NajdiLFormularOkna(className, open, alreadyOpen, known);
    bool already = false;
    bool found = false;
    TfmAbs *form = FindCForm(className, already, open, found);
    if (alreadyOpen)
        *alreadyOpen = already;
    if (known)
        *known = found;
    return form;
}

// ---- colours -----------------------------------------------------------------------------------

void TfmCDoklad::SetFormColor(const QColor &color) {
    TfmAbsDbNvg::SetFormColor(color);
    // The tab sets get their own palette and fill their own background; without the fill the
    // window colour set here would not be painted behind the tabs.
    for (TTabSet *tabs : findChildren<TTabSet *>()) {
        QPalette palette = tabs->palette();
        palette.setColor(QPalette::Window, color);
        palette.setColor(QPalette::Button, color);
        tabs->setPalette(palette);
        tabs->setAutoFillBackground(true);
    }
}

// A depth below 9 bits means at most 256 colours, where the palette's button colour is used
// instead of the base's design colour.
QColor TfmCDoklad::GetDesignColor() const {
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (screen && screen->depth() < 9)
        return palette().color(QPalette::Button);
    return TfmAbsDbNvg::GetDesignColor();
}

// ---- data events -------------------------------------------------------------------------------

void TfmCDoklad::DataChange(TDataSource *source, TField *field) {
    TfmAbsDbNvg::DataChange(source, field);
    if (source == m_doklady && field && m_okno.PoleData &&
        field->FieldName() == QLatin1String(m_okno.PoleData) && !field->IsNull())
        m_datum = field->AsDateTime();
}

// Return to browsing follows a save as well as a cancel, so the posting page and the tab images
// are read again in both cases.
void TfmCDoklad::StateChange(TDataSource *source) {
    TfmAbsDbNvg::StateChange(source);
    if (source == m_doklady && source->DataSet() && source->DataSet()->State() == dsBrowse) {
        PostingChanged();
        ZobrazStavAgendy();
    }
}

// The posting rows are reloaded only while their page is shown. On the other pages a new row
// refreshes just the tab images, and ZobrazStranku loads the posting when its page is opened.
void TfmCDoklad::AfterScroll(TDataSet *dataSet) {
    TfmAbsDbNvg::AfterScroll(dataSet);
    if (dataSet != DokladyTable() && dataSet != ZauctovanaTabulka())
        return;
    if (m_stranka == ZalozkaZauctovani())
        PostingChanged();
    else
        TabSet1()->RefreshImages();
}

void TfmCDoklad::PostingChanged() {
    TfmAbsDbNvg::PostingChanged();
    if (m_zauctovani)
        m_zauctovani->RefreshData();
    TabSet1()->RefreshImages();
    TabSet1()->update();
}

void TfmCDoklad::DataRefreshed() {
    TfmAbsDbNvg::DataRefreshed();
    // A posting row being typed stays; the page reads the journal at its save.
    const TDataSet *radky = m_zauctovani ? m_zauctovani->taZauctovani() : nullptr;
    if (!radky || radky->State() == dsBrowse || radky->State() == dsInactive)
        PostingChanged();
}

QString TfmCDoklad::GetPostingTableName() const {
    return m_okno.TabulkaZauctovani.isEmpty() ? TfmAbsDbNvg::GetPostingTableName() : m_okno.TabulkaZauctovani;
}

// ---- pages -------------------------------------------------------------------------------------

int TfmCDoklad::ZalozkaZauctovani() const {
    const int index = 1 + int(m_okno.StrankyPolozek.size());
    return !m_okno.TabulkaZauctovani.isEmpty() && TabSet1()->count() > index ? index : -1;
}

// Returns false only when the pending record could not be saved; the tab is then put back with
// signals blocked, so the refusal does not start another change. The current page or an index out
// of range counts as success with nothing done.
bool TfmCDoklad::TabSet1Change(int index) {
    if (index == m_stranka || index < 0 || index >= TabSet1()->count())
        return true;
    if (!IsCreatingOrDestroying() && m_polozky) {
        // The record to save is chosen by the grid on screen: the items when their grid is
        // visible, otherwise the documents, which also covers leaving the posting page.
        TDataSet *visible = m_grid2 && m_grid2->isVisibleTo(this) ? PolozkyTable() : DokladyTable();
        if (!PostWithMessage(visible)) {
            const QSignalBlocker block(TabSet1());
            TabSet1()->setCurrentIndex(m_stranka);
            return false;
        }
    }
    ZobrazStranku(index);
    RefreshStatus();
    return true;
}

void TfmCDoklad::ZobrazStranku(int index) {
    // Stored before the tab is moved, so code that compares m_stranka during the switch already
    // sees the new page. Saving the record is the caller's task; this method does not check for
    // edits.
    m_stranka = index;
    {
        const QSignalBlocker block(TabSet1());
        TabSet1()->setCurrentIndex(index);
    }
    const int zauctovani = ZalozkaZauctovani();
    const bool seznam = index == 0;
    // Several item pages share the one items' grid, so any page that is neither the list nor the
    // posting shows it.
    const bool polozky = !seznam && index != zauctovani;
    FDBGrid1()->setVisible(seznam);
    if (m_grid2)
        m_grid2->setVisible(polozky);
    paZauctovani()->setVisible(index == zauctovani);
    if (polozky)
        NavazPolozky();
    QWidget *grid = seznam ? static_cast<QWidget *>(FDBGrid1()) : polozky ? m_grid2.data() : nullptr;
    if (index == zauctovani && m_zauctovani) {
        m_zauctovani->RefreshData();
        grid = m_zauctovani->FDBGridZauctovani();
    }
    // During creation or destruction the focus is left alone; the page is only made visible.
    if (grid && !IsCreatingOrDestroying())
        grid->setFocus();
}

// The items are tied to the current document when an item page is first shown, and a link already
// in place is left as it is. Fields are set before the source, so the link starts with the right
// fields.
void TfmCDoklad::NavazPolozky() {
    TTable *polozky = PolozkyTable();
    if (!polozky || polozky->MasterSource() == m_doklady)
        return;
    polozky->SetIndexName(QString());
    polozky->SetMasterFields(m_okno.VazbaPolozek);
    polozky->SetMasterSource(m_doklady);
}

// Gives -1, no image, for the list and whenever there is no document. The posting tab shows the
// state of the posted row, which may be an item; the item tabs show the logical field named by
// PoleSlozeny.
int TfmCDoklad::TabImageIndex(int tab) const {
    TTable *doklady = DokladyTable();
    if (!doklady || !doklady->Active() || doklady->IsEmpty())
        return -1;
    if (tab == ZalozkaZauctovani()) {
        const QString uctovano = Text(ZauctovanaTabulka(), "Uctovano");
        return uctovano == u"A"   ? siZauctovaniOnAuto
               : uctovano == u"R" ? siZauctovaniOnRucne
                                  : siZauctovaniOff;
    }
    if (m_okno.PoleSlozeny && tab >= 1 && tab <= int(m_okno.StrankyPolozek.size())) {
        const TField *slozeny = doklady->FindField(QLatin1String(m_okno.PoleSlozeny));
        return slozeny && slozeny->AsBoolean() ? siZalPolozkyOn : siZalPolozkyOff;
    }
    return -1;
}

// The base's choice comes first, then the items' grid, then the posting grid. Since one page is
// shown at a time, the hidden grids fail MuzeFokus.
QWidget *TfmCDoklad::GridToFocus() const {
    if (QWidget *grid = TfmAbsDbNvg::GridToFocus())
        return grid;
    if (MuzeFokus(m_grid2, this))
        return m_grid2;
    if (m_zauctovani && MuzeFokus(m_zauctovani->FDBGridZauctovani(), this))
        return m_zauctovani->FDBGridZauctovani();
    return nullptr;
}

// The page holding the table's grid is brought up before the base looks for the record, because a
// hidden grid could not take the focus.
bool TfmCDoklad::FocusRecordInGrid(TDataSet *table, const TBookmark &record) {
    if (table && table == PolozkyTable() && !m_okno.StrankyPolozek.isEmpty())
        TabSet1Change(1);
    else if (table && table == DokladyTable())
        TabSet1Change(0);
    return TfmAbsDbNvg::FocusRecordInGrid(table, record);
}

// ---- status line -------------------------------------------------------------------------------

void TfmCDoklad::ShowFieldHint() {
    const QString stav = IsDestroying() ? QString() : StavAgendy();
    if (stav.isEmpty())
        TfmAbsDbNvg::ShowFieldHint();
    else
        StatusPanel(2)->setText(stav);
}

void TfmCDoklad::ZobrazStavAgendy() {
    if (IsDestroying())
        return;
    ShowFieldHint();
    InvalidateStatusBar();
}

// ---- posting commands --------------------------------------------------------------------------

void TfmCDoklad::Zauctovat(const QString &zpusob) {
    TTable *doklady = ZauctovanaTabulka();
    if (!doklady || !doklady->Active() || doklady->IsEmpty())
        return;
    if (!Edituje(doklady))
        doklady->Edit();
    doklady->FieldByName(QStringLiteral("ZpusobUctovani"))->SetAsString(zpusob);
    doklady->Post();
    PostingChanged();
}

void TfmCDoklad::miZauctovatClick() {
    Zauctovat(QStringLiteral("A"));
}

void TfmCDoklad::miOductovatClick() {
    Zauctovat(QStringLiteral("N"));
}

void TfmCDoklad::miOpenDenikClick() {
    TTable *doklady = ZauctovanaTabulka();
    const QString uctovano = Text(doklady, "Uctovano");
    // A missing table or field reads as an empty state and ends here, so the lines below can use
    // the table without a check.
    if (uctovano != u"A" && uctovano != u"R") {
        MsgWarning(BaseCaption(), QStringLiteral("Nelze otevřít zaúčtování. Doklad nebyl dosud zaúčtován."));
        return;
    }
    // The item's key is passed only where items are posted; otherwise 0 goes out and the document
    // is given by series and number alone.
    const TField *klic = m_okno.ZauctovatPolozky ? doklady->FindField(QStringLiteral("Klic")) : nullptr;
    ShowCDenikDoklad(BaseCaption(), Text(doklady, m_okno.PoleRady), Text(doklady, m_okno.PoleCisla),
                     klic ? klic->AsInteger() : 0);
}

void TfmCDoklad::miPrecislovaniClick() {
    TTable *doklady = DokladyTable();
    if (!m_okno.Precislovani || !doklady || !doklady->Active() || doklady->IsEmpty())
        return;
    // A table without this field passes an empty date instead of failing.
    const TField *datum = doklady->FindField(QStringLiteral("KdyUcPripad"));
    m_okno.Precislovani(Text(doklady, "DoklRada"), Text(doklady, "DoklCislo"),
                        datum ? datum->AsDateTime() : TDateTime());
}

// ---- default values, Enter and lookups -----------------------------------------------------------

void TfmCDoklad::VychoziHodnota(TDataSet *dataSet, TField *field) {
    TdmC *c = dmC();
    if (!c || !field || !IsFirmaOpen())
        return;
    const bool doklad = dataSet == DokladyTable();
    if (doklad && field->FieldName() == QLatin1String(m_okno.PoleVychozihoData) &&
        (m_okno.DatumVzdy || m_datum != 0)) {
        field->SetAsDateTime(m_datum);
        return;
    }
    const auto vychozi = doklad ? m_okno.Vychozi : m_okno.VychoziPolozky;
    if (!vychozi)
        return;
    // The routine leaves the variant invalid when it has no default for the field, and the field
    // then stays untouched.
    QVariant value;
    (c->*vychozi)(field, value);
    if (value.isValid())
        field->SetAsVariant(value);
}

// Fields are read from the edit's own data set, or from the documents if the control is not
// data-bound. Values are trimmed, so spaces count as empty.
bool TfmCDoklad::PlatiPodminka(QWidget *edit, const TKrokEnter &krok) const {
    const auto *data = dynamic_cast<const TFDataControl *>(edit);
    TDataSet *dataSet = data ? data->DataSet() : DokladyTable();
    const QStringList pole = krok.Pole ? QString::fromLatin1(krok.Pole).split(u';') : QStringList();
    const auto hodnota = [dataSet](const QString &name) {
        const TField *f = dataSet ? dataSet->FindField(name) : nullptr;
        return f ? f->AsString().trimmed() : QString();
    };
    switch (krok.Podminka) {
    case TPodminkaEnter::Vzdy:
        return true;
    // Pole may hold several names separated by semicolons. With one field filled and one empty,
    // neither Vyplneno nor Prazdne holds, since each asks for the whole list; with an empty list
    // both hold.
    case TPodminkaEnter::Vyplneno:
        return std::all_of(pole.begin(), pole.end(), [&](const QString &p) { return !hodnota(p).isEmpty(); });
    case TPodminkaEnter::Prazdne:
        return std::all_of(pole.begin(), pole.end(), [&](const QString &p) { return hodnota(p).isEmpty(); });
    case TPodminkaEnter::FirmaExistuje:
    case TPodminkaEnter::FirmaExistujeNeboPrazdna: {
        // Only the first field name is used. An empty value decides by the kind of condition
        // alone, without a search in the address table.
        const QString firma = pole.isEmpty() ? QString() : hodnota(pole.first());
        if (firma.isEmpty())
            return krok.Podminka == TPodminkaEnter::FirmaExistujeNeboPrazdna;
        TdmL *l = dmL();
        return l && RecExists(l->taAdresy, QStringLiteral("Firma"), firma);
    }
    }
    return false;
}

// The rows are tried in order, so an earlier one wins. A row whose condition holds but whose
// targets are hidden, disabled or refuse the focus does not end the search; later rows for the
// same edit still get their turn. Null means no step applies.
QWidget *TfmCDoklad::CilEnter(const std::vector<TKrokEnter> &tabulka, QWidget *edit) const {
    if (!edit)
        return nullptr;
    for (const TKrokEnter &krok : tabulka) {
        if (edit->objectName() != QLatin1String(krok.Edit) || !PlatiPodminka(edit, krok))
            continue;
        for (const char *cil : krok.Cile)
            if (auto *control = findChild<QWidget *>(QLatin1String(cil)); MuzeFokus(control, this))
                return control;
    }
    return nullptr;
}

void TfmCDoklad::LookupAccept() {
    // Taken before the base accepts the choice, since the step table is searched by the edit in
    // use at that moment, even if the focus moves afterwards.
    QWidget *edit = GetActiveControl();
    TfmAbsDbNvg::LookupAccept();
    if (QWidget *cil = CilEnter(m_okno.PoVyberu, edit))
        cil->setFocus();
}

// ---- the VAT calculator ------------------------------------------------------------------------

bool TfmCDoklad::CalcToField(TField *field) {
    if (!field)
        return false;
    TDataSet *dataSet = field->DataSet();
    const QString nelze = QStringLiteral("Údaj %1 nelze změnit");
    if (!IsEditable() && dataSet == MainDataSet()) {
        MsgInfo(BaseCaption(), nelze.arg(field->DisplayLabel()));
        return false;
    }
    const QString name = field->FieldName();
    const bool snizena = name == u"ZaklDPHs" || name == u"DPHs";
    if (!snizena && name != u"ZaklDPHz" && name != u"DPHz")
        return TfmAbsDbNvg::CalcToField(field);
    TKalkulackaDoklad kalkulacka;
    kalkulacka.SkupinaA = snizena;
    const TField *datumDPH = dataSet->FindField(QStringLiteral("DatumDPH"));
    // Without a tax date in the record the calculator works with today's date; an empty amount
    // starts it at 0.
    kalkulacka.DatumDPH = datumDPH && !datumDPH->IsNull() ? datumDPH->AsDateTime() : TDateTime::today();
    kalkulacka.Castka = field->IsNull() ? 0.0 : field->AsFloat();
    if (!ShowKalkulacka(kalkulacka))
        return false;
    if (kalkulacka.VypocetDPH) {
        // All four fields are tested before anything is written, because the calculator can return
        // the other group than the one it was started from. A refusal thus leaves the record
        // unchanged.
        for (const char *pole : {"ZaklDPHs", "DPHs", "ZaklDPHz", "DPHz"}) {
            TField *f = dataSet->FindField(QLatin1String(pole));
            if (!f || !FieldCanChange(f)) {
                MsgInfo(BaseCaption(), nelze.arg(f ? f->DisplayLabel() : QLatin1String(pole)));
                return false;
            }
        }
        if (!Edituje(dataSet))
            dataSet->Edit();
        // The pair follows SkupinaA as it stands after the dialog, not the original field: with it
        // false, a base of 1000 and a tax of 210 go to ZaklDPHz and DPHz.
        dataSet->FieldByName(kalkulacka.SkupinaA ? QStringLiteral("ZaklDPHs") : QStringLiteral("ZaklDPHz"))
            ->SetAsFloat(kalkulacka.Zaklad);
        dataSet->FieldByName(kalkulacka.SkupinaA ? QStringLiteral("DPHs") : QStringLiteral("DPHz"))
            ->SetAsFloat(kalkulacka.DPH);
        return true;
    }
    if (!FieldCanChange(field)) {
        MsgInfo(BaseCaption(), nelze.arg(field->DisplayLabel()));
        return false;
    }
    if (!Edituje(dataSet))
        dataSet->Edit();
    field->SetAsFloat(kalkulacka.Castka);
    return true;
}

// ---- templates ---------------------------------------------------------------------------------

bool TfmCDoklad::AktivniPolozky() const {
    return m_polozky && ActiveDataSource() == m_polozky;
}

// The active data source decides between one item and the whole document; windows without items
// use the base's text.
QString TfmCDoklad::GetRecordAsText() {
    if (!m_polozky)
        return TfmAbsDbNvg::GetRecordAsText();
    return AktivniPolozky() ? TextPolozky() : TextDokladu();
}

QString TfmCDoklad::TextPolozky() const {
    QStringList lines;
    for (TField *field : PolozkyTable()->Fields())
        lines << TemplateLine(field);
    // The leading @ is what ApplyTemplateText uses to recognise an item; a document's text starts
    // with Recs= instead.
    return kVzorPolozky + lines.join(kCrLf);
}

// Builds the document's own lines, then the lines of its items, and puts the item count on the
// first line. The items are read through a separate table, so the position and link of the visible
// one do not change.
QString TfmCDoklad::TextDokladu() const {
    TTable *doklady = DokladyTable();
    QStringList lines;
    for (TField *field : doklady->Fields())
        lines << TemplateLine(field);
    // The items as stored, through a table of their own in the order of their key.
    std::unique_ptr<TTable> polozky = CreateTableLike(PolozkyTable());
    polozky->Open();
    QVariantList klic;
    for (const QString &name : m_okno.VazbaPolozek.split(u';'))
        klic << doklady->FieldByName(name)->AsVariant();
    // The same values serve as lower and upper bound, which limits the table to this document's
    // items. The link fields must therefore lead the table's key, in the same order.
    polozky->SetRange(klic, klic);
    int n = 0;
    for (polozky->First(); !polozky->Eof(); polozky->Next()) {
        // The items are numbered from 1 by prefix: two items give lines with @1 and @2.
        const QString prefix = QStringLiteral("@%1").arg(++n);
        for (TField *field : polozky->Fields())
            lines << TemplateLine(field, prefix);
    }
    polozky->Close();
    // The count is known only after the loop, so its line is put in front afterwards. A document
    // without items gives Recs=0.
    lines.prepend(QStringLiteral("Recs=%1").arg(n));
    return lines.join(kCrLf);
}

// The text of the item or document serves as the name, with an added word for items; characters
// not allowed in file names are removed from the result.
QString TfmCDoklad::ProposeTemplateName() {
    if (!m_polozky)
        return TfmAbsDbNvg::ProposeTemplateName();
    const QString name = AktivniPolozky() ? QStringLiteral("položka ") + Text(PolozkyTable(), "Text")
                                          : Text(DokladyTable(), "Text");
    return RemoveBadFileChars(name);
}

void TfmCDoklad::SaveTemplate(const QString &name, const QString &text) {
    // Templates saved from a page other than the list get a name starting with three dots, which
    // keeps them apart from those saved on the list.
    TfmAbsDbNvg::SaveTemplate(m_stranka == 0 ? name : QStringLiteral("... ") + name, text);
}

// Uctovano is kept in any window. Beyond that, a list given by the window replaces the base's rule
// altogether instead of adding to it.
bool TfmCDoklad::TemplateKeepsField(TField *field) const {
    if (field->FieldName() == kUctovano)
        return true;
    if (!m_okno.VzorNemeni.isEmpty())
        return m_okno.VzorNemeni.contains(field->FieldName(), Qt::CaseInsensitive);
    return TfmAbsDbNvg::TemplateKeepsField(field);
}

void TfmCDoklad::ApplyTemplateText(const QString &text) {
    if (!m_polozky)
        return TfmAbsDbNvg::ApplyTemplateText(text);
    const std::vector<TTemplateLine> lines = ReadTemplateLines(text);
    // One character decides: @ opens an item template, anything else is taken as a document.
    if (text.startsWith(u'@'))
        PouzijPolozku(lines);
    else
        PouzijDoklad(lines);
}

// The series is left unset, as an item joins the current document; PouzijDoklad fills it in from
// the tree.
TDokladZeVzoruVstup TfmCDoklad::VstupVzoru() const {
    TDokladZeVzoruVstup v;
    v.Titulek = BaseCaption();
    v.Doklady = DokladyTable();
    v.Polozky = PolozkyTable();
    v.VazbaPolozek = m_okno.VazbaPolozek;
    v.NemeniHlavicky = m_okno.VzorNemeniHlavicky;
    v.NemeniPolozky = m_okno.VzorPolozkyNemeni;
    v.Dnes = m_okno.VzorDnes;
    v.PrazdnePolozky = m_okno.VzorPolozkyPrazdne;
    v.Datum = TDateTime::today();
    return v;
}

void TfmCDoklad::PouzijPolozku(const std::vector<TTemplateLine> &lines) {
    TTable *doklady = DokladyTable();
    TdmC *c = dmC();
    if (!c)
        return;
    // The item is tied to the stored document, so there must be a current one and it must not be
    // in edit or insert state.
    if (!doklady->Active() || doklady->IsEmpty() || doklady->State() != dsBrowse) {
        MsgWarning(BaseCaption(), QStringLiteral("Položku podle vzoru lze přidat jen k uloženému dokladu."));
        return;
    }
    const WaitCursor wait;
    TDokladZeVzoru(*c, VstupVzoru()).Polozka(lines);
}

void TfmCDoklad::PouzijDoklad(const std::vector<TTemplateLine> &lines) {
    TTable *doklady = DokladyTable();
    TdmC *c = dmC();
    if (!c)
        return;
    // A new document needs a series to belong to: a node must be selected and the documents must
    // be linked to the series table, otherwise the window's own message is shown and nothing is
    // created.
    if (!IsNodeSelected() || doklady->MasterSource() != NavigSource()) {
        MsgWarning(BaseCaption(), m_okno.VzorMimoRadu);
        return;
    }
    TDokladZeVzoruVstup vstup = VstupVzoru();
    vstup.Rada = RadaUzlu(twNavig()->currentItem());
    const WaitCursor wait;
    TDokladZeVzoru(*c, vstup).Doklad(lines);
}
