/*
 * Implements the payment-order window on top of TfmCDoklad, which is told through OknoPrevPrik
 * which sources and pages to use. ZobrazStranku drives it: page 0 is the list of orders, page 1
 * the items of the current order, page 2 the items of the whole series, or of all orders when no
 * series is selected, shown for reading only. Each switch relinks the items table and then finds
 * the same item again. Beside this the window carries the last used paying account from order to
 * order, posts an edited header when the items grid takes the focus, and fills an item's account
 * from the address book.
 */
#include "agendas/FormCPrevPrik.h"

#include "accounting/AgendaWindows.h"
#include "accounting/DmC.h"
#include "forms/FormsHost.h"
#include "forms/FormsProviders.h"
#include "forms/GlobalRegisters.h"
#include "forms/RecordList.h"
#include "forms/StatusPanels.h"
#include "lib/DBControls.h"
#include "lib/FDBGrid.h"
#include "lib/FTable.h"
#include "lib/FilePaths.h"
#include "lib/IniFiles.h"
#include "lib/MessageBoxes.h"
#include "lib/SqlTexts.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TTable.h"
#include "platform/ui/ControlEvents.h"
#include "registers/CalcFieldHelpers.h"
#include "registers/DmL.h"
#include "registers/SeriesNavigator.h"
#include "system/AgendaHelpers.h"
#include "system/NotifyEvents.h"
#include "system/SystemApp.h"
#include "system/Users.h"

#include "ui_FormCPrevPrik.h"

#include <QtCore/QEvent>
#include <QtGui/QAction>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

namespace {

const QString kTitulekPrevPrik = QStringLiteral("Příkazy k úhradě");
// Serves both as the field name in the orders table and as the key in the ini section, so changing
// it would affect the data access and the stored setting together.
const QString kKlicNazevUctu = QStringLiteral("NazevUctu");
const QString kKlicExportDir = QStringLiteral("ExportDir");
// Identifies one order. ZobrazStranku locates an order by these two fields, and twNavigChanging
// passes them on as the link between orders and items.
const QString kVazbaPolozekPrevPrik = QStringLiteral("DoklRada;DoklCislo");
// The order's two fields extended by the item's own key. The sequence must match the values
// gathered in klic in ZobrazStranku, because Locate pairs names with values by position.
const QString kKlicPolozkyPrevPrik = QStringLiteral("DoklRada;DoklCislo;Klic");

// The header edits enabled and disabled with the header.
const char *const kEditHlavickyPrevPrik[] = {"feDoklad",         "feDatum",  "feDatumSpl", "fedNazevUctu",
                                             "fedBanka",         "feBaUcet", "feKodBanky", "feSpecSym",
                                             "feProVnitPotreby", "fedMena"};

// Describes the window to the base class, which receives it in the constructor. The two entries in
// StrankyPolozek are pages 1 and 2 of the tab set; page 0 is the list.
TDokladoveOkno OknoPrevPrik() {
    return {
        .Doklady = &TdmC::dsPrevPrik,
        .HubDoklady = nh::FirstFour,
        .Polozky = &TdmC::dsPrevPrikP,
        .HubPolozky = nh::FirstFour,
        .Agendy = {QStringLiteral("PP")},
        .Entita = EntitaPrikazyKUhrade,
        .SkupinaSestav = QStringLiteral("PrevodniPrikazy"),
        .PoleData = nullptr,
        .StrankyPolozek = {QStringLiteral("&Položky"), QStringLiteral("Položky v&šech příkazů")},
        .Texty = {QStringLiteral("feProVnitPotreby")},
        .VzorMimoRadu = QStringLiteral("Nový příkaz podle vzoru lze uložit pouze do konkrétní řady dokladů. "
                                       "Vyberte řadu v obsahu (Alt+B)."),
        .VzorNemeniHlavicky = {QStringLiteral("Doklad"), QStringLiteral("Datum"), QStringLiteral("DatumSpl"),
                               QStringLiteral("DoklRada"), QStringLiteral("DoklCislo")},
        .VzorDnes = {QStringLiteral("Datum"), QStringLiteral("DatumSpl")},
    };
}

// Reads a field as text without demanding that it exists: a null dataset or an unknown field name
// gives an empty string, where FieldByName would be the choice for a field that must be there.
QString TextPolePrevPrik(const TDataSet *dataSet, const char *field) {
    const TField *f = dataSet ? dataSet->FindField(QLatin1String(field)) : nullptr;
    return f ? f->AsString() : QString();
}

bool EditujePrevPrik(const TDataSet *dataSet) {
    return dataSet && (dataSet->State() == dsEdit || dataSet->State() == dsInsert);
}

// Calls the action when the watched control loses or takes the focus.
class TFokusHlidacPrevPrik : public QObject {
public:
    TFokusHlidacPrevPrik(QObject *parent, QEvent::Type type, std::function<void(QWidget *)> action)
        : QObject(parent), m_type(type), m_action(std::move(action)) {}

protected:
    // Exceptions from the action are left to RunGuarded, since they must not travel through Qt's
    // event dispatch.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == m_type)
            if (auto *w = qobject_cast<QWidget *>(watched))
                RunGuarded([&] { m_action(w); });
        // The event is only observed. Returning true would swallow it, and the control would not
        // process its own focus change.
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void(QWidget *)> m_action;
};

} // namespace

TfmCPrevPrik::TfmCPrevPrik() : TfmCDoklad(OknoPrevPrik()), m_detail(std::make_unique<Ui::fmCPrevPrik>()) {
    setObjectName(QStringLiteral("fmCPrevPrik"));
    setWindowTitle(kTitulekPrevPrik);
}

// Defined here because the included ui header makes Ui::fmCPrevPrik a complete type, which
// unique_ptr needs to delete m_detail.
TfmCPrevPrik::~TfmCPrevPrik() = default;

QPushButton *TfmCPrevPrik::btExportHB() const {
    return m_detail->btExportHB;
}

void TfmCPrevPrik::SetupDetail(QWidget *contents) {
    // Must come first: it creates the controls of m_detail, and btExportHB is connected below.
    SetupDetailUi(*m_detail, contents);
    SetSplitToDetail();
    FDBGrid1()->SetColumns(
        {"Doklad", "Datum", "DatumSpl", "NazevUctu", "Celkem", "PocetPolozek", "ProVnitPotreby", "Inkaso"});
    connect(m_detail->btExportHB, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { btExportHBClick(); }); });

    // Created once with the window as its parent, so Qt deletes it together with the window.
    m_saveDialog = new QFileDialog(this);
    m_saveDialog->setObjectName(QStringLiteral("SaveDialog1"));
    m_saveDialog->setAcceptMode(QFileDialog::AcceptSave);
    m_saveDialog->setOption(QFileDialog::DontUseNativeDialog);
    m_saveDialog->setWindowTitle(kTitulekPrevPrik);
}

void TfmCPrevPrik::SetupDesign() {
    TfmCDoklad::SetupDesign();
    QMenu *functions = FunctionsMenu();
    m_miExportHB = new QAction(QStringLiteral("&Homebanking"), this);
    m_miExportHB->setObjectName(QStringLiteral("miExportHB"));
    m_miExportHB->setStatusTip(QStringLiteral("Export příkazu k úhradě do souboru (KPC) pro homebanking."));
    m_miExportHB->setToolTip(m_miExportHB->statusTip());
    connect(m_miExportHB, &QAction::triggered, this, [this] { RunGuarded([this] { miExportHBClick(); }); });
    m_miChangeGrid = new QAction(QStringLiteral("&Přepnout seznam/ položky"), this);
    m_miChangeGrid->setObjectName(QStringLiteral("miChangeGrid"));
    m_miChangeGrid->setShortcut(QKeySequence(Qt::Key_F7));
    m_miChangeGrid->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // A shortcut with this context works only while its action belongs to a widget. Adding it to
    // the window itself keeps F7 alive even when there is no functions menu.
    addAction(m_miChangeGrid);
    connect(m_miChangeGrid, &QAction::triggered, this,
            [this] { RunGuarded([this] { miChangeGridClick(); }); });
    if (functions) {
        functions->addAction(m_miExportHB);
        functions->addAction(m_miChangeGrid);
    }
    // The document series pattern's posting commands have no place here.
    for (QAction *a : {miZauctovat(), miOductovat(), miOpenDenik()})
        if (a)
            a->setVisible(false);
}

void TfmCPrevPrik::UpdateMenus() {
    // The base runs first, so that whatever visibility it gives the posting commands is overridden
    // below. SetupDesign hides them once; this repeats it on each menu update.
    TfmCDoklad::UpdateMenus();
    // Payment orders are not posted.
    for (QAction *a : {miZauctovat(), miOductovat(), miOpenDenik()})
        if (a)
            a->setVisible(false);
}

void TfmCPrevPrik::FormCreate() {
    // The items belong to no order until a page links them, and may be written.
    if (TdmC *c = dmC()) {
        c->taPrevPrikP->SetMasterSource(nullptr);
        c->taPrevPrikP->SetMasterFields(QString());
    }
    // Runs after the items have been unlinked above, so the base starts with a table free of any
    // link left on the shared data module.
    TfmCDoklad::FormCreate();
    const auto vychozi = [this](QObject *, TDataSet *dataSet, TField *field) {
        RunGuarded([&] { PrevPrikDefaultValue(dataSet, field); });
    };
    // Every data control bound to the orders or the items gets the same default handler. The cast
    // is dynamic because the search returns plain widgets, labels and containers included.
    for (QWidget *w : findChildren<QWidget *>()) {
        auto *control = dynamic_cast<TFDataControl *>(w);
        if (control && control->DataSource() &&
            (control->DataSource() == DokladySource() || control->DataSource() == PolozkySource()))
            control->OnDefaultDBValue = vychozi;
    }
    // Leaving a writable header control marks the header to be saved when the items grid is
    // entered.
    auto *opusteni = new TFokusHlidacPrevPrik(this, QEvent::FocusOut, [this](QWidget *w) {
        // A read-only or disabled control cannot have changed the header, so leaving it does not
        // ask for a save. The flag is consumed by FDBGrid2Enter.
        const auto *control = dynamic_cast<TFDataControl *>(w);
        if (control && !control->IsReadOnly() && w->isEnabled())
            m_hlavickaOpustena = true;
    });
    for (QWidget *w : ScrollBox1()->findChildren<QWidget *>())
        if (dynamic_cast<TFDataControl *>(w))
            w->installEventFilter(opusteni);
    if (TFDBGrid *grid = FDBGrid2()) {
        grid->SetColumns({"Firma", "BaUcet", "KodBanky", "Castka", "VarSym", "KonSym", "SpecSym", "Zprava",
                          "Poznamka", "DokladS"});
        grid->installEventFilter(
            new TFokusHlidacPrevPrik(this, QEvent::FocusIn, [this](QWidget *) { FDBGrid2Enter(); }));
    }
}

// Undoes what the pages set on the items: the link and index from ZobrazStranku, and the AutoEdit
// that page 2 switches off. Without this the data module's table and source would keep the state
// of the last page shown.
void TfmCPrevPrik::FormDestroy() {
    if (TTable *polozky = PolozkyTable()) {
        polozky->SetIndexName(QString());
        polozky->SetMasterSource(nullptr);
        polozky->SetMasterFields(QString());
    }
    if (PolozkySource())
        PolozkySource()->SetAutoEdit(true);
    TfmCDoklad::FormDestroy();
}

// ---- rights ------------------------------------------------------------------------------------

bool TfmCPrevPrik::PravoHB() const {
    return SystemApp().BoUser().HasRight(EntitaPrikazyKUhrade, RightHomebanking);
}

void TfmCPrevPrik::AccessChanged() {
    TfmCDoklad::AccessChanged();
    const bool pravo = PravoHB();
    if (m_miExportHB)
        m_miExportHB->setVisible(pravo);
    m_detail->btExportHB->setVisible(pravo);
}

// ---- settings ----------------------------------------------------------------------------------

void TfmCPrevPrik::LoadFromIni(TExIniFile &ini) {
    const QString section = GetIniSection();
    TdmL *l = dmL();
    // The unit's main account is only the fallback for a missing key. With no unit open the
    // fallback is empty, and AfterInsert then leaves a new order's account alone.
    m_nazevUctu =
        ini.ReadString(section, kKlicNazevUctu, l && IsFirmaOpen() ? l->HlavniUcetFirmy() : QString());
    m_exportDir = ini.ReadString(section, kKlicExportDir, QString());
    TfmCDoklad::LoadFromIni(ini);
}

void TfmCPrevPrik::SaveToIni(TExIniFile &ini) {
    TfmCDoklad::SaveToIni(ini);
    const QString section = GetIniSection();
    ini.WriteString(section, kKlicNazevUctu, m_nazevUctu);
    ini.WriteString(section, kKlicExportDir, m_exportDir);
}

// ---- data events -------------------------------------------------------------------------------

void TfmCPrevPrik::DataChange(TDataSource *source, TField *field) {
    TfmCDoklad::DataChange(source, field);
    // Remembers the account whenever a non-empty one is written to the header. Clearing the field
    // keeps the previous account as the proposal for the next order.
    if (source == DokladySource() && field && field->FieldName() == kKlicNazevUctu &&
        !field->AsString().isEmpty())
        m_nazevUctu = field->AsString();
}

void TfmCPrevPrik::AfterInsert(TDataSet *dataSet) {
    TfmCDoklad::AfterInsert(dataSet);
    // A new order is paid from the account last used here (the table's own default, the unit's
    // main account, came meanwhile).
    if (dataSet == DokladyTable() && dataSet->State() == dsInsert && !m_ucetNovehoPrikazu.isEmpty())
        dataSet->FieldByName(kKlicNazevUctu)->SetAsString(m_ucetNovehoPrikazu);
}

// Keeps a copy of the last used account for the duration of an insert. Say m_nazevUctu is B and
// the table's default is A: the copy takes B here, the default A may then overwrite m_nazevUctu
// through DataChange, and AfterInsert writes B back from the copy.
void TfmCPrevPrik::StateChange(TDataSource *source) {
    TfmCDoklad::StateChange(source);
    // The insert's state comes before the table fills the new record's defaults.
    if (source == DokladySource() && source->DataSet()) {
        // Leaving the insert drops the copy, so the next new order takes a fresh one. Within one
        // insert only the first event fills it; a later one would risk copying the table's
        // default.
        if (source->DataSet()->State() != dsInsert)
            m_ucetNovehoPrikazu.clear();
        else if (m_ucetNovehoPrikazu.isEmpty())
            m_ucetNovehoPrikazu = m_nazevUctu;
    }
    // While an item is being edited in the grid, the header and the series tree are locked, so the
    // user cannot move to another order or series under the unsaved item. Ending the edit releases
    // both.
    if (source == PolozkySource() && FDBGrid2() && GetActiveControl() == FDBGrid2()) {
        if (EditujePrevPrik(source->DataSet())) {
            LockControls(ScrollBox1());
            twNavig()->setEnabled(false);
        } else {
            UnlockControls();
            twNavig()->setEnabled(true);
        }
    }
    TabSet1()->update();
}

void TfmCPrevPrik::AfterScroll(TDataSet *dataSet) {
    TfmCDoklad::AfterScroll(dataSet);
    // The icon of the items tab depends on the current order's item count (TabImageIndex), so it
    // has to be refreshed with each move.
    TabSet1()->RefreshImages();
}

// Supplies the default value that a data control asks for; FormCreate installs it. The header's
// account is the last used one, all other fields follow the rules of dmC.
void TfmCPrevPrik::PrevPrikDefaultValue(TDataSet *dataSet, TField *field) {
    TdmC *c = dmC();
    if (!c || !field || !IsFirmaOpen())
        return;
    if (dataSet == DokladyTable() && field->FieldName() == kKlicNazevUctu) {
        field->SetAsString(m_nazevUctu);
        return;
    }
    // An invalid variant means there is no default, and the field then keeps its value.
    const QVariant value = c->PrevPrikFieldDefault(field);
    if (value.isValid())
        field->SetAsVariant(value);
}

// ---- the series tree ---------------------------------------------------------------------------

bool TfmCPrevPrik::twNavigChanging(QTreeWidgetItem *node) {
    if (!IsFirmaOpen() || Updating)
        return true;
    const bool vsechny = Stranka() == 2;
    // What the items depend on differs by page: the selected series through Rada on page 2, the
    // current order on page 1, and nothing on the list. A false result refuses the change of node.
    if (!ZmenaRadyVNavigatoru(*this, node,
                              vsechny          ? NavigSource()
                              : Stranka() == 1 ? DokladySource()
                                               : nullptr,
                              vsechny ? QStringLiteral("Rada") : kVazbaPolozekPrevPrik))
        return false;
    // The first node on page 1 runs the page switch again. As the page was already 1, the items
    // are not unlinked first; the base shows the page and the current item is looked up again.
    if (AbsoluteIndex(node) == 0 && Stranka() == 1)
        ZobrazStranku(1);
    return true;
}

void TfmCPrevPrik::twNavigChange(QTreeWidgetItem *node) {
    TfmCDoklad::twNavigChange(node);
    if (!IsFirmaOpen() || Updating || IsDestroying())
        return;
    TTable *doklady = DokladyTable();
    // Entering a series adopts the account of its current order, so a new order there proposes
    // that account. An empty series, or an order without an account, leaves the remembered one in
    // place.
    if (doklady && doklady->Active() && !doklady->IsEmpty() &&
        !TextPolePrevPrik(doklady, "NazevUctu").isEmpty())
        m_nazevUctu = TextPolePrevPrik(doklady, "NazevUctu");
}

// ---- pages -------------------------------------------------------------------------------------

void TfmCPrevPrik::PovolHlavicku(bool enabled) {
    ScrollBox1()->setEnabled(enabled);
    if (m_miExportHB)
        m_miExportHB->setEnabled(enabled);
    m_detail->btExportHB->setEnabled(enabled);
    // The edits are recoloured one by one to look disabled along with their container. A name that
    // matches no edit is skipped.
    for (const char *name : kEditHlavickyPrevPrik)
        if (auto *edit = findChild<TFDBEdit *>(QLatin1String(name)))
            edit->SetBaseColor(palette().color(enabled ? QPalette::Base : QPalette::Button));
}

// Switches the page and keeps the user on the same item. The items must be unlinked or relinked in
// the right order around the base call, because a table limited by its link can find only records
// within that link.
void TfmCPrevPrik::ZobrazStranku(int index) {
    TTable *polozky = PolozkyTable();
    TTable *doklady = DokladyTable();
    // Read before the base call, which changes the current page; the branches below depend on
    // where the switch came from.
    const int byla = Stranka();
    if (!polozky || !doklady || IsCreatingOrDestroying()) {
        TfmCDoklad::ZobrazStranku(index);
        return;
    }
    // The current item, to be found again after the link changed.
    QVariantList klic;
    // Taken before any relinking, which would move the items table to another record. Without a
    // current item the list stays empty and both searches below do nothing.
    if (polozky->Active() && !polozky->IsEmpty())
        klic = {polozky->FieldByName(QStringLiteral("DoklRada"))->AsVariant(),
                polozky->FieldByName(QStringLiteral("DoklCislo"))->AsVariant(),
                polozky->FieldByName(QStringLiteral("Klic"))->AsVariant()};
    const auto najdiPrikaz = [&] {
        if (!klic.isEmpty())
            doklady->Locate(kVazbaPolozekPrevPrik, QVariantList{klic[0], klic[1]});
    };
    const auto najdiPolozku = [&] {
        if (!klic.isEmpty())
            polozky->Locate(kKlicPolozkyPrevPrik, klic);
    };
    // Removes the source before the field list; linking below sets the fields first and the source
    // last. The table is thus never attached to a source with a field list meant for another.
    const auto odpoj = [&] {
        polozky->SetIndexName(QString());
        polozky->SetMasterSource(nullptr);
        polozky->SetMasterFields(QString());
    };
    if (index == 1) {
        // Coming from page 2, the item may belong to another order than the current one. With the
        // item at order 12, key 3, the orders move to 12 first, and only then can key 3 be found
        // among that order's items.
        if (byla == 2) {
            odpoj();
            najdiPrikaz();
        }
        TfmCDoklad::ZobrazStranku(1);
        najdiPolozku();
    } else if (index == 2) {
        TfmCDoklad::ZobrazStranku(2);
        odpoj();
        // With a series selected the items are limited to it through the tree's source. A node
        // without a series leaves them unlinked, so the items of all orders are shown.
        if (!RadaUzlu(twNavig()->currentItem()).isEmpty()) {
            polozky->SetMasterFields(QStringLiteral("Rada"));
            polozky->SetMasterSource(NavigSource());
        }
        najdiPrikaz();
        najdiPolozku();
    } else {
        TfmCDoklad::ZobrazStranku(index);
        odpoj();
        // Returning from page 2, the list follows the item the user stood on, so its order becomes
        // the current one. From page 1 the orders are not moved.
        if (byla == 2) {
            najdiPrikaz();
            najdiPolozku();
        }
    }
    const bool vsechny = index == 2;
    // Also consulted by OpenListForActiveControl, which refuses to fill an account while the items
    // are read-only.
    m_polozkyJenCteni = vsechny;
    PovolHlavicku(!vsechny);
    if (TFDBGrid *grid = FDBGrid2()) {
        grid->SetReadOnly(vsechny);
        QPalette p = grid->palette();
        p.setColor(QPalette::Text, vsechny ? palette().color(QPalette::Disabled, QPalette::Text)
                                           : palette().color(QPalette::Active, QPalette::Text));
        grid->setPalette(p);
    }
    // Without AutoEdit, typing in a control bound to the items does not start an edit. FormDestroy
    // switches it on again.
    PolozkySource()->SetAutoEdit(!vsechny);
    // Moving the focus also fires FDBGrid2Enter, so a header edited just before the switch is
    // posted here.
    if (index != 0 && FDBGrid2() && !IsCreatingOrDestroying())
        FDBGrid2()->setFocus();
    ZobrazStavAgendy();
}

void TfmCPrevPrik::miChangeGridClick() {
    // From the list to the current order's items; from either items page back to the list.
    TabSet1Change(Stranka() == 0 ? 1 : 0);
}

void TfmCPrevPrik::GridDblClick() {
    // Read before the base call, since handling the double click there could change what is
    // visible. The window may also be closing afterwards, hence the test below.
    const bool seznam = FDBGrid1()->isVisible();
    TfmCDoklad::GridDblClick();
    if (IsDestroying())
        return;
    TabSet1Change(seznam ? 1 : 0);
}

void TfmCPrevPrik::FDBGrid2Enter() {
    if (m_hlavickaOpustena) {
        // Cleared before posting, so that a focus change caused by a message does not start a
        // second post. If the post fails, the focus returns to the header, and leaving a writable
        // control there sets the flag again.
        m_hlavickaOpustena = false;
        if (!PostWithMessage(DokladyTable())) {
            if (QWidget *first = FirstTabControl())
                first->setFocus();
        }
    }
    if (FDBGrid2())
        FDBGrid2()->update();
}

int TfmCPrevPrik::TabImageIndex(int tab) const {
    TTable *doklady = DokladyTable();
    // Tested before the orders, so page 2 has its icon even when there are none. The list tab, or
    // an empty table, gets -1. On page 1 a count of 0 gives siZalPolozkyOff, and 3 gives
    // siZalPolozkyOn.
    if (tab == 2)
        return siZalVse;
    if (tab != 1 || !doklady || !doklady->Active() || doklady->IsEmpty())
        return -1;
    return doklady->FieldByName(QStringLiteral("PocetPolozek"))->AsInteger() <= 0 ? siZalPolozkyOff
                                                                                  : siZalPolozkyOn;
}

QString TfmCPrevPrik::ProposeTemplateName() {
    const QWidget *active = GetActiveControl();
    // While a cell is being edited the focus can sit in a child of the grid, so descendants count
    // as the grid too.
    const bool polozka = active && FDBGrid2() && (active == FDBGrid2() || FDBGrid2()->isAncestorOf(active));
    if (!polozka)
        return RemoveBadFileChars(TextPolePrevPrik(DokladyTable(), "ProVnitPotreby"));
    const QString poznamka = TextPolePrevPrik(PolozkyTable(), "Poznamka");
    const QString zprava = TextPolePrevPrik(PolozkyTable(), "Zprava");
    // The note has precedence and the message stands in only when the note is empty: an empty
    // Poznamka with Zprava "Nájem" proposes "položka Nájem". Characters unfit for a file name are
    // removed from the result.
    return RemoveBadFileChars(QStringLiteral("položka ") +
                              (poznamka.isEmpty() && !zprava.isEmpty() ? zprava : poznamka));
}

TVolbaCSV TfmCPrevPrik::VolbaCSV(TDataSource *source, bool import) const {
    // The check box works in opposite directions: for import, ticking it narrows the records to
    // the current order, while for export it widens them to all orders.
    if (source == PolozkySource())
        return import ? TVolbaCSV{QStringLiteral("Položky k aktuálnímu příkazu"),
                                  QStringLiteral("Zaškrtnutím umožníte importovat záznamy pouze k aktuálnímu "
                                                 "příkazu, jinak proběhne import do všech příkazů"),
                                  {QStringLiteral("BaUcet"), QStringLiteral("KodBanky"),
                                   QStringLiteral("VarSym"), QStringLiteral("KonSym")}}
                      : TVolbaCSV{
                            QStringLiteral("Položky všech příkazů"),
                            QStringLiteral("Zaškrtnutím umožníte exportovat záznamy ze všech příkazů, jinak "
                                           "pouze z aktuálního příkazu"),
                            {}};
    if (import)
        return {QString(),
                QString(),
                {QStringLiteral("Datum"), QStringLiteral("DatumSpl"), QStringLiteral("BaUcet"),
                 QStringLiteral("KodBanky")}};
    return {};
}

// ---- F12 ---------------------------------------------------------------------------------------

bool TfmCPrevPrik::OpenListForActiveControl() {
    // A true result means the key has been dealt with, and the base is not asked. That includes
    // the refusal on page 2, where the message is the whole response.
    if (ActiveDataSource() == PolozkySource() && PolozkySource()) {
        if (m_polozkyJenCteni) {
            MsgInfo(kTitulekPrevPrik,
                    QStringLiteral("Navigátor nelze použít pokud není povolen zápis do údaje"));
            return true;
        }
        TField *field = ActiveField();
        if (field && GetActiveControl() == FDBGrid2() && field->FieldName() == QLatin1String("BaUcet"))
            return VyberUctuFirmy();
    }
    return TfmCDoklad::OpenListForActiveControl();
}

// Offers the accounts of the item's partner and copies the chosen one into the item. The item is
// left in edit, not posted, so the user can still cancel it. False is returned only when the data
// module or the table is missing.
bool TfmCPrevPrik::VyberUctuFirmy() {
    TdmL *l = dmL();
    TTable *polozky = PolozkyTable();
    if (!l || !polozky)
        return false;
    const QString firma = TextPolePrevPrik(polozky, "Firma");
    // The payee's own account in the address book, then its further accounts.
    const QString sql =
        QStringLiteral("SELECT BaUcet,KodBanky,SpecSym FROM %1 WHERE Firma=:Firma \r\nUNION ALL\r\n"
                       "SELECT BaUcet,KodBanky,SpecSym FROM %2 WHERE Firma=:Firma2")
            .arg(SQLTableName(l->taAdresy), SQLTableName(l->taAdrUct));
    QString nazev;
    // A table of its own, so that the search does not move the shared address table under other
    // users of it. The name found serves only the caption of the list; an unknown partner leaves
    // it empty.
    TTable adresy;
    adresy.SetDatabaseName(l->taAdresy->DatabaseName());
    adresy.SetTableName(l->taAdresy->TableName());
    adresy.Open();
    if (adresy.Locate(QStringLiteral("Firma"), firma))
        nazev = SpojText(TextPolePrevPrik(&adresy, "Nazev"), TextPolePrevPrik(&adresy, "Prijmeni"),
                         TextPolePrevPrik(&adresy, "Misto"));
    QVariantList values;
    // The two equal values fill :Firma and :Firma2, one for each half of the query. Closing the
    // list without a choice, or getting fewer than three values, leaves the item untouched and
    // still counts as handled.
    if (!ShowRecordList(QStringLiteral("Vyberte účet firmy %1 %2").arg(firma, nazev), sql, {firma, firma},
                        {l->taAdresy, l->taAdrUct}, false, values) ||
        values.size() < 3)
        return true;
    if (!EditujePrevPrik(polozky))
        polozky->Edit();
    // The indexes follow the column order of the SELECT: 0 BaUcet, 1 KodBanky, 2 SpecSym. Changing
    // the query's columns means changing these lines too.
    polozky->FieldByName(QStringLiteral("BaUcet"))->SetAsVariant(values[0]);
    polozky->FieldByName(QStringLiteral("KodBanky"))->SetAsVariant(values[1]);
    polozky->FieldByName(QStringLiteral("SpecSym"))->SetAsVariant(values[2]);
    return true;
}

// ---- export commands ---------------------------------------------------------------------------

void TfmCPrevPrik::miExportHBClick() {
    ExportHB();
}

void TfmCPrevPrik::btExportHBClick() {
    ExportHB();
}

// ---- opener ------------------------------------------------------------------------------------

TfmCPrevPrik *fmCPrevPrik() {
    return OpenForm<TfmCPrevPrik>();
}

// Lets the host create the window by name alone, without knowing its class. The cast gives the
// creator the common base type as its result.
void RegisterCPrevPrikForm(TFormsHost &host) {
    host.RegisterAgendaForm(QLatin1String(kOknoCPrevPrik),
                            [] { return static_cast<TfmAbs *>(CreateForm<TfmCPrevPrik>()); });
}
