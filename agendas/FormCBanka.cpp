/*
 * Runs the bank statements window on top of the general document window TfmCDoklad: a list of
 * statements, the items of one statement as a grid or as a detail, the items of all statements,
 * and their posting. A change of page goes through TabSet1Change, which saves a pending edit, and
 * then ZobrazStranku, which relinks the one shared items table to suit the page and finds the same
 * item again. The header and the tree are locked while an item is edited, and a header that was
 * left is saved before an item control is used. The remaining methods fit menus, colours, tab
 * icons and panels to the page, the user's rights and the unit's settings.
 */
#include "agendas/FormCBanka.h"

#include "accounting/AgendaWindows.h"
#include "accounting/DmC.h"
#include "agendas/BankImportProvider.h"
#include "agendas/FormZauctovani.h"
#include "agendas/Zustatky.h"
#include "forms/FormsHost.h"
#include "forms/GlobalRegisters.h"
#include "forms/StatusPanels.h"
#include "lib/DBControls.h"
#include "lib/FDBGrid.h"
#include "lib/FTable.h"
#include "lib/FilePaths.h"
#include "lib/IniFiles.h"
#include "lib/MessageBoxes.h"
#include "lib/SqlTexts.h"
#include "platform/core/Formatting.h"
#include "platform/db/TDataSource.h"
#include "platform/sql/TQuery.h"
#include "registers/DmL.h"
#include "registers/RegisterServices.h"
#include "registers/SeriesNavigator.h"
#include "system/AgendaHelpers.h"
#include "system/NotifyEvents.h"
#include "system/SystemApp.h"
#include "system/Users.h"

#include "ui_FormCBanka.h"

#include <QtCore/QDir>
#include <QtCore/QEvent>
#include <QtGui/QAction>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include <algorithm>

namespace {

const QString kTitulek = QStringLiteral("Bankovní výpisy");
// CtiKlice and ZapisKlice share this key; under another name the folders already stored would no
// longer be found.
const QString kImportDir = QStringLiteral("ImportDir");
// The pages of TabSet1.
constexpr int kSeznam = 0, kPolozky = 1, kDetail = 2, kVsechny = 3, kZauctovani = 4;

// The header's writable edits, painted by their state.
const char *const kEditHlavicky[] = {"fedDoklad", "fedDatum", "fedPoznamka", "fedKurz"};

QString PoleBanky(const TDataSet *dataSet, const char *field) {
    const TField *f = dataSet ? dataSet->FindField(QLatin1String(field)) : nullptr;
    return f ? f->AsString() : QString();
}

// Active is tested before IsEmpty, so a closed table counts as having no record, and so does a
// null pointer.
bool MaZaznamBanky(const TDataSet *dataSet) {
    return dataSet && dataSet->Active() && !dataSet->IsEmpty();
}

// What the base window needs to know about this agenda. The three captions in StrankyPolozek must
// keep the order of kPolozky, kDetail and kVsechny, because the page code goes by index alone.
TDokladoveOkno OknoBanky() {
    return {
        .Doklady = &TdmC::dsBanka,
        .HubDoklady = nh::All,
        .Polozky = &TdmC::dsBankaP,
        .HubPolozky = nh::FirstFour,
        .Agendy = {QStringLiteral("B")},
        .Entita = EntitaBankovniVypisy,
        .SkupinaSestav = QStringLiteral("Banka"),
        .TabulkaZauctovani = QStringLiteral("ZauctB.DB"),
        .AgendaZauctovani = QStringLiteral("B"),
        .StrankyPolozek = {QStringLiteral("&Položky"), QStringLiteral("&Detail položky"),
                           QStringLiteral("Položky v&šech výpisů")},
        .Vychozi = &TdmC::VychoziHodnotaBanky,
        .VychoziPolozky = &TdmC::VychoziHodnotaBankyP,
        .Enter = {{"fedDruh", TPodminkaEnter::Vyplneno, "Druh", {"fedText"}}},
        .ZauctovatPolozky = true,
        .VzorPolozkyPrazdne = {QStringLiteral("DokladS"), QStringLiteral("DoklSRada"),
                               QStringLiteral("DoklSCislo"), QStringLiteral("TypDokladuS")},
        .VzorPolozkyNemeni = {QStringLiteral("KdyUcPripad")},
    };
}

} // namespace

TfmCBanka::TfmCBanka() : TfmCDoklad(OknoBanky()), m_detail(std::make_unique<Ui::fmCBanka>()) {
    setObjectName(QStringLiteral("fmCBanka"));
    setWindowTitle(kTitulek);
    SetBaseCaption(kTitulek);
    m_importDir = QDir::homePath();
}

// Defined here because unique_ptr needs the complete Ui::fmCBanka to delete it, and only this
// source includes the generated header.
TfmCBanka::~TfmCBanka() = default;

QPushButton *TfmCBanka::btImportHB() const {
    return m_detail->btImportHB;
}

QWidget *TfmCBanka::FScrollBox1() const {
    return m_fsb1;
}

// ---- design and creation -----------------------------------------------------------------------

void TfmCBanka::SetupDesign() {
    TfmCDoklad::SetupDesign();
    FDBGrid2()->SetColumns({"VarSym", "DokladS", "Text", "Druh", "SmerPlatby", "Castka", "CastkaVlastni",
                            "ZpusobUctovani", "Uctovano", "KdyUcPripad"});
    TabSet1()->setToolTip(
        QStringLiteral("Záložku lze přepnout také poklepáním myší na tabulku nebo klávesou F7"));
    PridejPrikazyBanky();
}

void TfmCBanka::SetupDetail(QWidget *contents) {
    SetupDetailUi(*m_detail, contents);
    // The item detail is moved out of this panel below, so its height needs to reach only 6 pixels
    // under the last header edit.
    contents->setMinimumHeight(m_detail->fedCelkemKredit->geometry().bottom() + 6);
    SetSplitToDetail();
    // The item detail stands in the grid part in place of the items' grid, hidden at first.
    m_fsb1 = m_detail->FScrollBox1;
    m_fsb1->setParent(paGrid());
    // The designed size becomes the minimum before the box enters the layout, which could
    // otherwise squeeze its fixed arrangement.
    m_fsb1->setMinimumSize(m_fsb1->size());
    auto *layout = static_cast<QBoxLayout *>(paGrid()->layout());
    // Placed right behind the statements grid with stretch 1, so it fills the grid area once the
    // grids are hidden.
    layout->insertWidget(layout->indexOf(FDBGrid1()) + 1, m_fsb1, 1);
    m_fsb1->hide();
    // The VAT/currency switch of the item detail.
    m_tabDphCizi = new TTabSet(m_detail->paTabSetDPHCizi);
    m_tabDphCizi->setObjectName(QStringLiteral("TabSetDPHCizi"));
    m_tabDphCizi->addTab(QStringLiteral("DP&H"));
    m_tabDphCizi->addTab(QStringLiteral("M&ěna"));
    m_tabDphCizi->setGeometry(m_detail->paTabSetDPHCizi->rect());
    // Connected after both tabs are added: QTabBar reports a change when it gets its first tab,
    // and TabSetDPHCiziChange would then run in the middle of the setup.
    connect(m_tabDphCizi, &QTabBar::currentChanged, this,
            [this](int index) { RunGuarded([&] { TabSetDPHCiziChange(index); }); });
    connect(m_detail->btImportHB, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { miImportHBClick(); }); });
    FDBGrid1()->SetColumns(
        {"Doklad", "KdyVystaveno", "CaMena", "CelkemKredit", "CelkemDebet", "PocetPolozek", "Poznamka"});
    // Leaving a writable header control marks the header; entering an item control saves it.
    for (const char *name : {"fedDoklad", "fedDatum", "fedPoznamka", "fedKurz"})
        if (auto *edit = findChild<QWidget *>(QLatin1String(name)))
            edit->installEventFilter(this);
    for (QWidget *w : m_fsb1->findChildren<QWidget *>())
        if (dynamic_cast<TFDataControl *>(w))
            w->installEventFilter(this);
}

void TfmCBanka::PridejPrikazyBanky() {
    // Each click is given as a pointer to a method and bound to this window, so a command needs
    // only its name, caption and handler.
    const auto item = [this](const char *name, const QString &caption, void (TfmCBanka::*click)()) {
        return PridejPrikaz(name, caption, [this, click] { (this->*click)(); });
    };
    m_miChangeGrid =
        item("miChangeGrid", QStringLiteral("&Přepnout seznam/ položky"), &TfmCBanka::miChangeGridClick);
    m_miChangeGrid->setShortcut(QKeySequence(Qt::Key_F7));
    // This context limits F7 to the widget that holds the action and its children. The action
    // therefore has to be added to the window itself, not only to a menu.
    m_miChangeGrid->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(m_miChangeGrid);
    m_miZustatekKDatu =
        item("miZustatekKDatu", QStringLiteral("Zůstatek k &datu"), &TfmCBanka::miZustatekKDatuClick);
    m_miImportHB = item("miImportHB", QStringLiteral("&Homebanking "), &TfmCBanka::miImportHBClick);
    m_miImportAV =
        item("miImportAV", QStringLiteral("I&mport poštovních poukázek"), &TfmCBanka::miImportAVClick);
}

// The items table belongs to the data module, not to this window, so its link, index and read-only
// flag are reset both when the window opens and when it closes. Otherwise the state of the page
// with all items would stay behind for the next user of the table.
void TfmCBanka::UvolniPolozky() {
    if (TdmC *c = dmC()) {
        c->UnlinkBankaP();
        c->taBankaP->SetIndexName(QString());
        NastavJenCteni(false);
    }
}

void TfmCBanka::FormCreate() {
    // The items come detached from any master and writable before they are bound.
    UvolniPolozky();
    TfmCDoklad::FormCreate();
    twNavig()->setEnabled(true);
    FDBGrid1()->show();
    // The window starts on the list of statements, so the items grid and the item detail are
    // hidden.
    FDBGrid2()->hide();
    m_fsb1->hide();
    m_miImportHB->setEnabled(true);
    m_detail->btImportHB->setEnabled(true);
    // A household starts on the currency page (1), other units on the VAT page (0).
    TabSetDPHCiziChange(TdmL::JeDomacnost() ? 1 : 0);
}

void TfmCBanka::FormDestroy() {
    // Released before the base method runs, while the window can still reach its items table.
    UvolniPolozky();
    TfmCDoklad::FormDestroy();
}

// The larger of the own width and the base width. If the base asks for 600, a unit with foreign
// currencies gets 651 and one without gets 600; with no unit open the narrower 516 is the starting
// value.
int TfmCBanka::GetDefaultWidth() const {
    TdmL *l = dmL();
    const bool cizi = IsFirmaOpen() && l && MaZaznamBanky(l->taFirma) &&
                      l->taFirma->FieldByName(QStringLiteral("PouzitCiziMeny"))->AsBoolean();
    return std::max(cizi ? 651 : 516, TfmCDoklad::GetDefaultWidth());
}

// ---- settings ----------------------------------------------------------------------------------

void TfmCBanka::CtiKlice(TExIniFile &ini, const QString &section) {
    const QString dir = ini.ReadString(section, kImportDir, QDir::homePath());
    // A folder that is gone (a removed medium, another station's path) gives the home folder.
    m_importDir = !dir.isEmpty() && QDir(dir).exists() ? dir : QDir::homePath();
}

void TfmCBanka::ZapisKlice(TExIniFile &ini, const QString &section) {
    ini.WriteString(section, kImportDir, m_importDir);
}

// ---- pages -------------------------------------------------------------------------------------

void TfmCBanka::ShowItemsPage() {
    // Goes through TabSet1Change so that an unsaved statement is posted first; if that fails, the
    // list stays in front.
    TabSet1Change(kPolozky);
}

// The item is remembered by its key values because ZobrazStranku changes the index and the master
// and may close and reopen the table. With no record the key is empty, and NajdiPolozku then does
// nothing.
TfmCBanka::TKlicPolozky TfmCBanka::AktualniPolozka() const {
    TTable *p = PolozkyTable();
    if (!MaZaznamBanky(p))
        return {};
    return {PoleBanky(p, "DoklRada"), PoleBanky(p, "DoklCislo"),
            p->FieldByName(QStringLiteral("Klic"))->AsVariant()};
}

void TfmCBanka::NajdiPolozku(const TKlicPolozky &k, bool vypis) {
    if (k.Rada.isEmpty())
        return;
    const QVariantList rc{k.Rada, k.Cislo};
    // The statement is moved first, so that a later link of the items to the statement includes
    // the item sought. The result of either search is not checked; an item that is not there
    // raises no message.
    if (vypis)
        DokladyTable()->Locate(QStringLiteral("DoklRada;DoklCislo"), rc);
    PolozkyTable()->Locate(QStringLiteral("DoklRada;DoklCislo;Klic"), QVariantList{k.Rada, k.Cislo, k.Klic});
}

void TfmCBanka::NastavJenCteni(bool jenCteni) {
    TTable *p = PolozkyTable();
    // An unchanged flag returns at once, which avoids closing and reopening the table for nothing.
    // After a real change the caller has to find its row again.
    if (!p || p->ReadOnly() == jenCteni)
        return;
    // The flag of a table changes only while it is closed; its fields stay.
    const bool active = p->Active();
    p->Close();
    p->SetReadOnly(jenCteni);
    if (active)
        p->Open();
}

// False means that the pending edit could not be saved and the old page stays. A request for the
// current page or for an index outside the tabs does nothing and returns true.
bool TfmCBanka::TabSet1Change(int index) {
    const int z = Stranka();
    if (index == z || index < 0 || index >= TabSet1()->count())
        return true;
    if (!IsCreatingOrDestroying()) {
        // A pending edit is saved first, except between the item list and the item detail.
        const bool polozky = (z == kPolozky || z == kDetail) && (index == kPolozky || index == kDetail);
        // The table that may hold an unsaved edit on the page being left: the statement on the
        // list, the item on the two item pages. The page of all items is read-only, and the
        // posting page names no table here.
        TDataSet *rozpracovany = z == kSeznam                      ? DokladyTable()
                                 : (z == kPolozky || z == kDetail) ? PolozkyTable()
                                                                   : nullptr;
        if (!polozky && rozpracovany && !PostWithMessage(rozpracovany)) {
            // The tab bar may already show the new tab, so it is set back to the old one. Its
            // signals are blocked, or setting it back would start another change of page.
            const QSignalBlocker block(TabSet1());
            TabSet1()->setCurrentIndex(z);
            return false;
        }
    }
    ZobrazStranku(index);
    RefreshStatus();
    UpdateMenus();
    return true;
}

// Keeps the items table in the state the page needs: free on the list, linked to the statement on
// the item and posting pages, and read-only, limited at most to a series, on the page of all
// items. The state left by the old page is undone before the new one is set, so the order of the
// calls matters.
void TfmCBanka::ZobrazStranku(int index) {
    const int z = Stranka();
    TTable *h = DokladyTable();
    TTable *p = PolozkyTable();
    TdmC *c = dmC();
    // Without open tables there is nothing to link, so only the tabs and panels are switched.
    if (IsCreatingOrDestroying() || !c || !h || !p || !h->Active() || !p->Active()) {
        TfmCDoklad::ZobrazStranku(index);
        ZobrazPanelyStranky(index);
        return;
    }
    // Taken before any relinking, while the cursor still stands on the user's item.
    const TKlicPolozky k = AktualniPolozka();
    if (index == kVsechny) {
        TfmCDoklad::ZobrazStranku(index);
        // Every item of the series (or of every series), read-only.
        c->UnlinkBankaP();
        p->SetIndexName(QString());
        NastavJenCteni(true);
        // With a series chosen in the tree the items follow the navigator's record by Rada. At the
        // root no master is set and the items of every series remain.
        if (IsNodeSelected()) {
            p->SetMasterFields(QStringLiteral("Rada"));
            p->SetMasterSource(NavigSource());
        }
        NajdiPolozku(k, true);
    } else {
        // Leaving the page of all items takes off the master, the index and the read-only flag.
        // The statement then moves to the one that owns the current item: from an item of
        // statement 7 the other pages open on statement 7.
        if (z == kVsechny) {
            p->SetMasterSource(nullptr);
            p->SetMasterFields(QString());
            p->SetIndexName(QString());
            NastavJenCteni(false);
            NajdiPolozku(k, true);
        }
        if (index == kSeznam) {
            TfmCDoklad::ZobrazStranku(index);
            c->UnlinkBankaP();
            // Releasing the items can lose the place found above, so the item is sought once more;
            // its statement is already right.
            if (z == kVsechny)
                NajdiPolozku(k, false);
        } else {
            // On these three changes the items stay linked to the same statement and no search is
            // made. From the list to the items, by contrast, linking changes the set of rows, so
            // the remembered item is sought again.
            const bool bezZmeny = (z == kPolozky && index == kDetail) ||
                                  (z == kDetail && index == kPolozky) ||
                                  (z == kPolozky && index == kZauctovani);
            TfmCDoklad::ZobrazStranku(index);
            NavazPolozky();
            if (!bezZmeny)
                NajdiPolozku(k, false);
        }
    }
    ZobrazPanelyStranky(index);
    if (index == kZauctovani)
        PostingChanged();
}

void TfmCBanka::ZobrazPanelyStranky(int index) {
    const bool detail = index == kDetail;
    // At most one of the two grids and the item detail is visible. On the posting page all three
    // are hidden.
    FDBGrid1()->setVisible(index == kSeznam);
    FDBGrid2()->setVisible(index == kPolozky || index == kVsechny);
    m_fsb1->setVisible(detail);
    // The items of every statement in grey text.
    QPalette palette = FDBGrid2()->palette();
    palette.setColor(QPalette::Text,
                     index == kVsechny ? QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text)
                                       : QGuiApplication::palette().color(QPalette::Text));
    FDBGrid2()->setPalette(palette);
    FDBGrid2()->SetReadOnly(index == kVsechny);
    // The header can be used on the list, the items and the detail (indexes 0 to 2). On the pages
    // of all items and of posting it is disabled and painted grey.
    NastavHlavicku(index <= kDetail);
    m_miImportAV->setEnabled(index == kPolozky);
    if (IsCreatingOrDestroying())
        return;
    // isVisibleTo asks whether the edit would be visible once the window is, so it also works
    // before the window itself is shown.
    if (detail && m_detail->fedVarSym->isVisibleTo(this))
        m_detail->fedVarSym->setFocus();
    else if (index == kPolozky || index == kVsechny)
        FDBGrid2()->setFocus();
}

void TfmCBanka::NastavHlavicku(bool povolena) {
    ScrollBox1()->setEnabled(povolena);
    m_miImportHB->setEnabled(povolena);
    m_detail->btImportHB->setEnabled(povolena);
    // The edits are found by object name, and a name that is not found is passed over silently. An
    // edit renamed in the form must be renamed in kEditHlavicky too, or it keeps its colour.
    for (const char *name : kEditHlavicky)
        if (auto *edit = findChild<QWidget *>(QLatin1String(name))) {
            QPalette palette = edit->palette();
            palette.setColor(QPalette::Base,
                             QGuiApplication::palette().color(povolena ? QPalette::Base : QPalette::Button));
            edit->setPalette(palette);
        }
}

void TfmCBanka::miChangeGridClick() {
    const int z = Stranka();
    // The list and the detail lead to the items, the other pages to the list. Pressing F7
    // repeatedly from the detail gives items, list, items and so on.
    TabSet1Change(z == kSeznam || z == kDetail ? kPolozky : kSeznam);
}

void TfmCBanka::GridDblClick() {
    QWidget *grid = GetActiveControl();
    // The grid is noted before the base method, which may move the focus. The items grid also
    // serves the page of all items, and from there a double click opens the list on the statement
    // of that item.
    const bool seznam = grid == FDBGrid1();
    const bool polozky = grid == FDBGrid2();
    TfmCDoklad::GridDblClick();
    if (seznam)
        TabSet1Change(kPolozky);
    else if (polozky)
        TabSet1Change(kSeznam);
}

// The page that shows the table's grid must be in front before the base method moves to the
// record, since the grids of the other pages are hidden.
bool TfmCBanka::FocusRecordInGrid(TDataSet *table, const TBookmark &record) {
    if (table && table == PolozkyTable())
        TabSet1Change(kPolozky);
    else if (table && table == DokladyTable())
        TabSet1Change(kSeznam);
    return TfmCDoklad::FocusRecordInGrid(table, record);
}

QWidget *TfmCBanka::GridToFocus() const {
    // The first control that is visible and enabled wins; as the pages show at most one of them,
    // this is the control of the current page.
    for (QWidget *w : {static_cast<QWidget *>(FDBGrid1()), static_cast<QWidget *>(FDBGrid2()),
                       static_cast<QWidget *>(m_detail->fedVarSym)})
        if (w->isVisibleTo(this) && w->isEnabled())
            return w;
    return TfmCDoklad::GridToFocus();
}

// ---- the tree ----------------------------------------------------------------------------------

bool TfmCBanka::twNavigChanging(QTreeWidgetItem *node) {
    if (!IsFirmaOpen() || Updating)
        return true;
    const int z = Stranka();
    const bool vsechny = z == kVsechny;
    // Describes how the items are tied on the current page, so that the change of series handles
    // the right link: to nothing on the list, to the tree's record by Rada on the page of all
    // items, to the statement by series and number elsewhere.
    TDataSource *master = z == kSeznam ? nullptr : vsechny ? NavigSource() : DokladySource();
    if (!ZmenaRadyVNavigatoru(*this, node, master,
                              vsechny ? QStringLiteral("Rada") : QStringLiteral("DoklRada;DoklCislo")))
        return false;
    // The root releases the items too: on the item pages they follow their statement again.
    if (AbsoluteIndex(node) == 0 && (z == kPolozky || z == kDetail || z == kZauctovani))
        NavazPolozky();
    return true;
}

void TfmCBanka::twNavigChange(QTreeWidgetItem *node) {
    TfmCDoklad::twNavigChange(node);
    if (IsDestroying())
        return;
    // The hint matches what StavAgendy counts: the balance of one series, or that of all accounts
    // converted to the own currency.
    StatusPanel(2)->setToolTip(
        IsNodeSelected()
            ? QStringLiteral("Konečný zůstatek finančních prostředků na bankovním účtu - dokladové řadě.")
            : QStringLiteral(
                  "Součet zůstatků na všech bankovních účtech, u cizích měn v přepočtu na vlastní měnu."));
}

// ---- status line and balance -------------------------------------------------------------------

double TfmCBanka::Soucet(const char *pole, const QString &smer, const QString &rada) const {
    TdmC *c = dmC();
    TQuery query;
    // The column name is put into the text of the query, so pole must be a name fixed in the code,
    // as in StavAgendy. The direction and the series go in as parameters, and an empty rada sums
    // all series.
    QString text = QStringLiteral("SELECT SUM(%1) FROM %2 WHERE SmerPlatby = :Smer")
                       .arg(QLatin1String(pole), SQLTableName(c->taBankaP));
    QVariantList hodnoty{smer};
    if (!rada.isEmpty()) {
        text += QStringLiteral(" AND DoklRada = :Rada");
        hodnoty << rada;
    }
    PripravDotaz(query, c->taBankaP, text, hodnoty);
    query.Open();
    const TField *f = query.Fields()[0];
    // SUM over no rows gives NULL, which counts here as zero.
    return f->IsNull() ? 0 : f->AsFloat();
}

QString TfmCBanka::StavAgendy() const {
    TdmC *c = dmC();
    TdmL *l = dmL();
    if (!IsFirmaOpen() || !c || !l || !c->taBankaP->Active())
        return QString();
    const bool rada = IsNodeSelected();
    const QString kod = rada ? RadaUzlu(twNavig()->currentItem()) : QString();
    // A series has one currency, so its amounts are added as they are; across series only the
    // amounts in the own currency can be added. The balance is P minus V: items P of 1000 and V of
    // 300 give 700.
    const char *pole = rada ? "Castka" : "CastkaVlastni";
    const double zustatek = Soucet(pole, QStringLiteral("P"), kod) - Soucet(pole, QStringLiteral("V"), kod);
    QString mena;
    // All series together use the unit's currency. A single series takes it from the current
    // statement or, while it has no statement, from its record in the navigator.
    if (!rada)
        mena = MaZaznamBanky(l->taFirma) ? PoleBanky(l->taFirma, "Mena") : QString();
    else if (MaZaznamBanky(DokladyTable()))
        mena = PoleBanky(DokladyTable(), "CaMena");
    else if (NavigTable()->Active())
        mena = PoleBanky(NavigTable(), "Mena");
    return QStringLiteral("Zůstatek %1 %2").arg(FormatCisloN(zustatek, 9), mena);
}

void TfmCBanka::miZustatekKDatuClick() {
    TTable *h = DokladyTable();
    if (!MaZaznamBanky(h))
        return;
    const QString rada = PoleBanky(h, "DoklRada");
    // The date of the current statement is the day of the balance; the user is not asked for one.
    const TDateTime datum = h->FieldByName(QStringLiteral("KdyVystaveno"))->AsDateTime();
    MsgInfo(kTitulek, QStringLiteral("Zůstatek na účtu v dokladové řadě %1 k %2:\r\n\r\n%3 %4")
                          .arg(rada, PoleBanky(h, "KdyVystaveno"),
                               FormatCisloN(ZustatekBanky(rada, datum), 9), PoleBanky(h, "CaMena")));
}

void TfmCBanka::StateChange(TDataSource *source) {
    TfmCDoklad::StateChange(source);
    if (IsCreatingOrDestroying() || source != PolozkySource())
        return;
    const int z = Stranka();
    if (z != kPolozky && z != kDetail)
        return;
    TDataSet *p = PolozkyTable();
    const bool edituje = p && (p->State() == dsEdit || p->State() == dsInsert);
    // While an item is being edited or inserted, the header and the tree are locked, because a
    // move to another statement or series would pull the master away from the unsaved item. Any
    // other state of the items unlocks them.
    if (edituje) {
        LockControls(ScrollBox1());
        twNavig()->setEnabled(false);
    } else {
        UnlockControls();
        twNavig()->setEnabled(true);
    }
}

void TfmCBanka::AfterDelete(TDataSet *dataSet) {
    TfmCDoklad::AfterDelete(dataSet);
    // A deleted record changes the sums, so the balance in the status line is counted again.
    ZobrazStavAgendy();
}

// ---- item colours ------------------------------------------------------------------------------

bool TfmCBanka::CekaNaZauctovani(bool podvojne, double castka, const QString &zpusobUctovani,
                                 const QString &druh, const QString &ucetMD, const QString &ucetD) {
    // Only an item with an amount and with ZpusobUctovani "P" can be waiting. If podvojne is set,
    // an empty Druh with UcetMD filled and UcetD empty is waiting, and with both accounts filled
    // it is not. Without podvojne the empty Druh alone decides.
    if (castka == 0 || zpusobUctovani != u"P")
        return false;
    if (podvojne)
        return druh.isEmpty() && (ucetMD.isEmpty() || ucetD.isEmpty());
    return druh.isEmpty();
}

QVariantList TfmCBanka::GridRowFacts(TFDBGrid *grid) {
    QVariantList facts = TfmCDoklad::GridRowFacts(grid);
    if (grid != FDBGrid2())
        return facts;
    TDataSet *p = grid->DataSet();
    const TField *castka = p->FindField(QStringLiteral("Castka"));
    // Appended after the facts of the base class. CalcCellColor reads it at index 1, so the base
    // must supply exactly one fact before it. An empty amount counts as 0 and therefore is not
    // waiting.
    facts << CekaNaZauctovani(TdmL::JePodvojne(), castka && !castka->IsNull() ? castka->AsFloat() : 0,
                              PoleBanky(p, "ZpusobUctovani"), PoleBanky(p, "Druh"), PoleBanky(p, "UcetMD"),
                              PoleBanky(p, "UcetD"));
    return facts;
}

void TfmCBanka::CalcCellColor(TFDBGrid *grid, int row, bool highlighted, QColor &color, QColor &fontColor) {
    if (grid == FDBGrid2()) {
        TDataSet *p = grid->DataSet();
        // The row being inserted has no saved item behind it yet, so it is left without the colour
        // of a waiting item.
        const bool vkladana = p && p->State() == dsInsert && row == grid->GridModel()->CurrentRow();
        if (!vkladana && RowFacts(grid, row).value(1).toBool())
            color = QColor(Qt::cyan);
        if (Stranka() == kVsechny)
            fontColor = QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
    }
    // The base method runs last and receives the colours chosen here, so it has the final word,
    // for instance on a highlighted row.
    TfmCDoklad::CalcCellColor(grid, row, highlighted, color, fontColor);
}

// ---- rights, unit and settings -----------------------------------------------------------------

void TfmCBanka::AccessChanged() {
    TfmCDoklad::AccessChanged();
    // Until PridejPrikazyBanky has made the commands there is nothing to show or hide.
    if (!m_miImportHB)
        return;
    TBoUser &user = SystemApp().BoUser();
    const bool hb = IsFirmaOpen() && user.HasRight(EntitaBankovniVypisy, RightHomebanking);
    m_miImportHB->setVisible(hb);
    m_detail->btImportHB->setVisible(hb);
    // Postal order import needs its own right and is not offered to a household, while homebanking
    // depends on the right alone.
    m_miImportAV->setVisible(IsFirmaOpen() && !TdmL::JeDomacnost() &&
                             user.HasRight(EntitaBankovniVypisy, RightImportPostovnichPoukazek));
}

void TfmCBanka::CompanyChanged() {
    TfmCDoklad::CompanyChanged();
    if (!IsFirmaOpen() || !m_miImportAV)
        return;
    const bool domacnost = TdmL::JeDomacnost();
    const bool podvojne = TdmL::JePodvojne();
    Ui::fmCBanka &d = *m_detail;
    // The rights and the kind of unit may differ from those of the previous unit, so the commands
    // are evaluated again.
    AccessChanged();
    // Called with the index unchanged because the visibility of the VAT panel also depends on
    // whether the unit is a household.
    TabSetDPHCiziChange(m_tabDphCizi->currentIndex());
    d.laParZnak->setVisible(podvojne);
    d.fedParZnak->setVisible(podvojne);
    d.paPU->setVisible(podvojne);
    d.paPUDetail->setVisible(podvojne);
    // Shown only when the unit is neither podvojne nor a household; a household sees neither this
    // panel nor paPU unless it is podvojne.
    d.paJU->setVisible(!podvojne && !domacnost);
    for (QWidget *w : {static_cast<QWidget *>(d.laZpusUctovani), static_cast<QWidget *>(d.fedZpusUctovani),
                       static_cast<QWidget *>(d.fedUctovano), static_cast<QWidget *>(d.fedUctovanoNazev)})
        w->setVisible(!domacnost);
    // A focus left on a hidden edit goes to the paid document or the statement.
    if (QWidget *focus = focusWidget(); focus && isAncestorOf(focus) && !focus->isVisibleTo(this)) {
        if (d.fedDokladS->isVisibleTo(this))
            d.fedDokladS->setFocus();
        else
            d.fedDoklad->setFocus();
    }
}

void TfmCBanka::SettingsChanged() {
    TfmCDoklad::SettingsChanged();
    TdmL *l = dmL();
    // The settings are read from the unit's record, so without one the form keeps its appearance.
    // The lambda below relies on this check.
    if (!m_tabDphCizi || !IsFirmaOpen() || !l || !MaZaznamBanky(l->taFirma))
        return;
    const auto firma = [l](const char *pole) {
        return l->taFirma->FieldByName(QLatin1String(pole))->AsBoolean();
    };
    const bool cizi = firma("PouzitCiziMeny");
    const bool domacnost = TdmL::JeDomacnost();
    Ui::fmCBanka &d = *m_detail;
    d.paCiziMeny2->setVisible(cizi);
    if (cizi) {
        // A household has no switch between VAT and currency, so its currency panel is always
        // open; other units see it on page 1.
        d.paCiziMeny->setVisible(domacnost || m_tabDphCizi->currentIndex() == 1);
        m_tabDphCizi->setVisible(!domacnost);
        d.laCelkem->hide();
    } else {
        m_tabDphCizi->hide();
        // Must come before the labels are set: for a household it selects page 1, which hides
        // laDPH and shows laMenaPolozky, and the lines after it turn both round.
        TabSetDPHCiziChange(domacnost ? 1 : 0);
        d.laDPH->show();
        d.laMenaPolozky->hide();
        d.laCelkem->show();
    }
    d.laVlastniMena->setText(PoleBanky(l->taFirma, "Mena") + QStringLiteral(" "));
    d.laVlastniMena->setVisible(cizi);
    bool cleneni = false;
    for (const auto &[edit, pole] : {std::pair{d.fedStredisko, "Strediska"}, std::pair{d.fedVykon, "Vykony"},
                                     std::pair{d.fedZakazka, "Zakazky"}}) {
        // Each edit follows its own setting, and the common caption stays while at least one of
        // them is on: with only Zakazky set, fedZakazka and the caption are visible.
        edit->setVisible(firma(pole));
        cleneni = cleneni || firma(pole);
    }
    d.laCleneni->setVisible(cleneni);
}

// Page 0 shows VAT, page 1 the currency. Besides the tab bar's signal it is called directly when
// the unit or its settings change, so it also has to bring the tab bar to the given index.
void TfmCBanka::TabSetDPHCiziChange(int index) {
    Ui::fmCBanka &d = *m_detail;
    const bool mena = index == 1;
    if (m_tabDphCizi && m_tabDphCizi->currentIndex() != index) {
        // Blocked because the new index would otherwise call this method again through
        // currentChanged.
        const QSignalBlocker block(m_tabDphCizi);
        m_tabDphCizi->setCurrentIndex(index);
    }
    // Noted before anything is hidden, as Qt moves the focus away from a widget that disappears.
    // Below, the focus goes to the matching edit of the other page.
    QWidget *focus = focusWidget();
    d.paCiziMeny->setVisible(mena);
    d.laMenaPolozky->setVisible(mena);
    d.paDPH->setVisible(!mena && !TdmL::JeDomacnost());
    d.laDPH->setVisible(!mena);
    d.fedNazevTypuDPH->setVisible(!mena);
    if (mena && focus && d.paDPH->isAncestorOf(focus))
        d.fedCastka->setFocus();
    else if (!mena && focus == d.fedCastka)
        d.fedDatumDPH->setFocus();
}

// ---- menus and tabs ----------------------------------------------------------------------------

void TfmCBanka::UpdateMenus() {
    TfmCDoklad::UpdateMenus();
    if (!IsFirmaOpen() || !m_miZustatekKDatu)
        return;
    const int z = Stranka();
    TTable *p = PolozkyTable();
    const QString uctovano = MaZaznamBanky(p) ? PoleBanky(p, "Uctovano") : QString();
    // Both "A" and "R" count as posted; TabImageIndex gives them different icons.
    const bool zauctovana = uctovano == u"A" || uctovano == u"R";
    const bool polozka = z == kPolozky || z == kDetail;
    // The journal can be opened from every page but the list, while posting and its reversal are
    // limited to the two item pages.
    miOpenDenik()->setEnabled(z > kSeznam && zauctovana);
    miZauctovat()->setEnabled(polozka && MaZaznamBanky(p));
    miOductovat()->setEnabled(polozka && zauctovana);
    m_miZustatekKDatu->setEnabled(MaZaznamBanky(DokladyTable()));
}

int TfmCBanka::TabImageIndex(int tab) const {
    TTable *h = DokladyTable();
    if (!MaZaznamBanky(h))
        return -1;
    switch (tab) {
    case kPolozky:
        return h->FieldByName(QStringLiteral("PocetPolozek"))->AsInteger() < 1 ? siZalPolozkyOff
                                                                               : siZalPolozkyOn;
    case kDetail:
        return h->FieldByName(QStringLiteral("PocetPolozek"))->AsInteger() < 1 ? 9 : 8;
    case kVsechny:
        return 10;
    case kZauctovani: {
        // On the list the items table is not linked to the current statement, so its current item
        // says nothing about it and the icon of no posting is used.
        const QString uctovano = Stranka() > kSeznam ? PoleBanky(PolozkyTable(), "Uctovano") : QString();
        return uctovano == u"A"   ? siZauctovaniOnAuto
               : uctovano == u"R" ? siZauctovaniOnRucne
                                  : siZauctovaniOff;
    }
    default:
        return -1;
    }
}

// ---- F12, the imports --------------------------------------------------------------------------

bool TfmCBanka::OpenListForActiveControl() {
    TTable *p = PolozkyTable();
    // On the page of all items the table is read-only. True tells the caller that the key has been
    // dealt with, so no list is opened after the message.
    if (p && p->ReadOnly()) {
        MsgInfo(kTitulek, QStringLiteral("Navigátor nelze použít pokud není povolen zápis do údaje"));
        return true;
    }
    QWidget *active = GetActiveControl();
    const TField *field = ActiveField();
    // The variable symbol can be reached in two ways, by the edit in the detail or by its column
    // in the grid, and F12 treats both alike.
    const bool varSym =
        active == m_detail->fedVarSym || (active == FDBGrid2() && field && field->FieldName() == u"VarSym");
    // With a filled symbol the data module's VarSym handler runs in place of a list. An empty
    // symbol falls through to the base method.
    if (varSym && MaZaznamBanky(p) && !PoleBanky(p, "VarSym").isEmpty()) {
        dmC()->taBankaPVarSymChange();
        return true;
    }
    return TfmCDoklad::OpenListForActiveControl();
}

void TfmCBanka::miImportHBClick() {
    // The right is checked here too: a shortcut reaches the command whatever the menu shows.
    SystemApp().BoUser().CheckFunction(EntitaBankovniVypisy, RightHomebanking);
    BankImportProvider().ImportHomebanking(*this, m_importDir);
}

void TfmCBanka::miImportAVClick() {
    SystemApp().BoUser().CheckFunction(EntitaBankovniVypisy, RightImportPostovnichPoukazek);
    BankImportProvider().ImportPostovnichPoukazek(*this, m_importDir);
}

// ---- header-left mark --------------------------------------------------------------------------

bool TfmCBanka::eventFilter(QObject *watched, QEvent *event) {
    // The filter sits on the header edits and on the data controls of the item detail. Leaving the
    // first only sets a flag; entering the second may save the statement, so that step goes
    // through RunGuarded. The event itself is passed on to the base class in either case.
    if (auto *control = qobject_cast<QWidget *>(watched); control && !IsCreatingOrDestroying()) {
        if (event->type() == QEvent::FocusOut && ScrollBox1()->isAncestorOf(control))
            dbControlOfMasterExit(control);
        else if (event->type() == QEvent::FocusIn && m_fsb1 && m_fsb1->isAncestorOf(control))
            RunGuarded([&] { DetailControlsEnter(control); });
    }
    return TfmCDoklad::eventFilter(watched, event);
}

void TfmCBanka::dbControlOfMasterExit(QWidget *control) {
    const auto *edit = qobject_cast<QLineEdit *>(control);
    // A disabled or read-only control cannot have changed the header, so leaving it requires no
    // save.
    if (control->isEnabled() && !(edit && edit->isReadOnly()))
        m_hlavickaOpustena = true;
}

void TfmCBanka::DetailControlsEnter(QWidget *control) {
    if (!m_hlavickaOpustena)
        return;
    // Cleared before the save, so that focus events caused by a message box during it do not start
    // a second one.
    m_hlavickaOpustena = false;
    // If the statement cannot be saved, the focus returns to its number, so that the header is put
    // right before the item is edited.
    if (!PostWithMessage(DokladyTable()))
        m_detail->fedDoklad->setFocus();
    control->update();
}

// ---- templates ---------------------------------------------------------------------------------

void TfmCBanka::ApplyTemplateText(const QString &text) {
    TdmC *c = dmC();
    // Texts starting with "@" are item templates; the others belong to the statement and need no
    // link.
    if (!text.startsWith(u'@') || !c)
        return TfmCDoklad::ApplyTemplateText(text);
    // An item template goes through the item rules, which need the item linked to its statement.
    const bool navazano = c->LinkBankaP();
    try {
        TfmCDoklad::ApplyTemplateText(text);
    } catch (...) {
        // The link is released only if this call made it, here after an error and below after
        // success. A link that the current page already had is left in place.
        if (navazano)
            c->UnlinkBankaP();
        throw;
    }
    if (navazano)
        c->UnlinkBankaP();
}

QString TfmCBanka::ProposeTemplateName() {
    if (ActiveDataSource() == PolozkySource())
        return TfmCDoklad::ProposeTemplateName();
    // A statement's template is named after its note, without characters unfit for a file name; an
    // empty note proposes an empty name.
    return RemoveBadFileChars(PoleBanky(DokladyTable(), "Poznamka"));
}

// ---- the window --------------------------------------------------------------------------------

TfmCBanka *fmCBanka() {
    return OpenForm<TfmCBanka>();
}

// The host receives a function rather than a window, so the form is built when the host calls it
// and is returned as its base type TfmAbs.
void RegisterCBankaForm(TFormsHost &host) {
    host.RegisterAgendaForm(QLatin1String(kOknoCBanka),
                            [] { return static_cast<TfmAbs *>(CreateForm<TfmCBanka>()); });
}
