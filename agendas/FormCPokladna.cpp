/*
 * Runs the cash desk window on top of a general document window, which receives a description of
 * its tables, agenda and focus rules and calls back into the overrides here. The window has a
 * standard and a household layout; a change of company or settings picks the layout, its panels
 * and its default width. The balance text follows the tree's node and is recomputed when documents
 * are saved, deleted, refreshed or imported. A summary document takes its amounts from its items,
 * so entering the items grid first saves the header, and editing an item locks header and tree.
 * After a save the window offers a paired document in another series when the document's kind
 * names a counterpart.
 */
#include "agendas/FormCPokladna.h"

#include "accounting/AgendaWindows.h"
#include "accounting/CashRecordValues.h"
#include "accounting/DmC.h"
#include "agendas/Logging.h"
#include "agendas/Preciselovani.h"
#include "agendas/Zustatky.h"
#include "forms/FormsHost.h"
#include "forms/GlobalRegisters.h"
#include "forms/RecordList.h"
#include "forms/StatusPanels.h"
#include "lib/DBControls.h"
#include "lib/DataSetUtils.h"
#include "lib/FDBGrid.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "lib/SqlTexts.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Formatting.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TTable.h"
#include "platform/ui/ControlEvents.h"
#include "registers/DmL.h"
#include "registers/RegisterControls.h"
#include "registers/SeriesNavigator.h"
#include "system/AgendaHelpers.h"
#include "system/NotifyEvents.h"
#include "system/RightsCatalogue.h"
#include "system/SystemApp.h"

#include "ui_FormCPokladna.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTreeWidget>

#include <algorithm>

namespace {

// The header fields a summary document takes from its items.
const char *const kSouhrnnaPole[] = {"Castka", "CastkaVlastni", "DatumDPH", "TypDPH", "ZaklDPHz",
                                     "DPHz",   "ZaklDPHs",      "DPHs",     "BezDane"};
// What a paired document takes over from the current one, in this order.
const char *const kPrevzata[] = {"KdyVystaveno", "KdyUcPripad",   "Castka",  "Kurz",
                                 "KurzMn",       "CastkaVlastni", "ParZnak", "VarSym"};
// The editors of the VAT tab and of the currency tab, by name.
const char *const kEditoryDPH[] = {"fedDatumDPH", "fedTypDPH", "fedZaklDPHz", "fedDPHz",
                                   "fedZaklDPHs", "fedDPHs",   "fedBezDane",  "cbZpracovatDPH"};
// The names are matched against object names by findChild. A control renamed in the form is simply
// not found, and the focus then no longer moves with the tab.
const char *const kEditoryMeny[] = {"fedKurz", "fedMena", "fedCastka"};

// The split heights of the standard and of the household layout.
constexpr int kVyskaStandard = 234;
constexpr int kVyskaDomacnost = 106;
// The household window's default width, wider with the currency panel.
// The tree and the splitter's handle beside the household's panel.
constexpr int kStromDomacnosti = 150;

// The least size of the household's panel: its shown controls and a margin.
QSize VelikostPaneluDomacnosti(const QWidget *panel) {
    // Unites the geometry of the direct children. QRect's right and bottom are inclusive, hence
    // the +1 before the margin: a control at x 10 and 100 wide ends at 109, which gives 116.
    // isHidden is asked rather than isVisible, so the result is right even before the window
    // itself is shown. A panel with no shown control gives 6 by 2.
    QRect obsah;
    for (const QWidget *w : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!w->isHidden())
            obsah |= w->geometry();
    return {obsah.right() + 1 + 6, obsah.bottom() + 1 + 2};
}

// Pure data for the base class constructor, which runs before this class has its controls. That is
// why editors are given by name and data sources by member pointer. Editors ending in H belong to
// the household layout, so the focus rules list both sets; a new editor needs its rule in each
// layout it appears in.
TDokladoveOkno OknoPokladny() {
    return {
        .Doklady = &TdmC::dsPokladna,
        .HubDoklady = nh::All,
        .Polozky = &TdmC::dsPokladnaSD,
        .HubPolozky = nh::FirstFour,
        .Agendy = {QStringLiteral("P")},
        .Entita = EntitaPokladna,
        .SkupinaSestav = QStringLiteral("Pokladna"),
        .TabulkaZauctovani = QStringLiteral("ZauctP.DB"),
        .AgendaZauctovani = QStringLiteral("P"),
        .DefBoxHeight = true,
        .StrankyPolozek = {QStringLiteral("&Položky souhrnného dokladu")},
        .PoleSlozeny = "SlozenyDokl",
        .Precislovani = RenumberCPokladna,
        .NapovedaPrecislovani =
            QStringLiteral("Přečísluje doklady počínaje aktuálním záznamem v pořadí okamžiku "
                           "uskutečnění platby"),
        .Vychozi = &TdmC::VychoziHodnotaPokladny,
        .VychoziPolozky = &TdmC::VychoziHodnotaPolozkyPokladny,
        .Enter = {{"fedFirma",
                   TPodminkaEnter::FirmaExistuje,
                   "Firma",
                   {"fedDatumDPH", "fedKurz", "fedFirmaNazev"}},
                  {"fedFirmaJmeno",
                   TPodminkaEnter::Prazdne,
                   "FirmaNazev;FirmaJmeno",
                   {"fedDatumDPH", "fedKurz", "fedFirmaUlice"}},
                  {"fedDatumDPH", TPodminkaEnter::Prazdne, "DatumDPH", {"fedCastkaVlastni"}},
                  {"fedDruh", TPodminkaEnter::Vyplneno, "Druh", {"fedText"}},
                  {"fedFirmaH", TPodminkaEnter::FirmaExistujeNeboPrazdna, "Firma", {"fedCastkaVlastniH"}},
                  {"fedDruhH", TPodminkaEnter::Vyplneno, "Druh", {"fedTextH"}},
                  {"fedCastkaVlastniH", TPodminkaEnter::Vyplneno, "Druh", {"fedStrediskoH"}}},
        .PoVyberu = {{"fedFirma", TPodminkaEnter::FirmaExistuje, "Firma", {"fedDatumDPH", "fedKurz"}},
                     {"fedFirmaH", TPodminkaEnter::FirmaExistuje, "Firma", {"fedCastkaVlastniH"}},
                     {"fedDatumDPH", TPodminkaEnter::Prazdne, "DatumDPH", {"fedCastkaVlastni"}},
                     {"fedDruh", TPodminkaEnter::Vyplneno, "Druh", {"fedDruhNazev"}},
                     {"fedDruhH", TPodminkaEnter::Vyplneno, "Druh", {"fedNazevDruhuH"}}},
        .Texty = {QStringLiteral("fedText"), QStringLiteral("fedTextH")},
    };
}

bool DokladVEditaci(const TDataSet *dataSet) {
    return dataSet && (dataSet->State() == dsEdit || dataSet->State() == dsInsert);
}

// The widget itself is compared separately because isAncestorOf is false for the widget it is
// called on.
bool MaFokusUvnitr(const QWidget *w) {
    const QWidget *focus = QApplication::focusWidget();
    return w && focus && (focus == w || w->isAncestorOf(focus));
}

// Uses FindField, so a null dataset or an unknown field gives an empty string instead of a
// failure.
QString PolePokladny(const TDataSet *dataSet, const char *field) {
    const TField *f = dataSet ? dataSet->FindField(QLatin1String(field)) : nullptr;
    return f ? f->AsString() : QString();
}

} // namespace

// The form's control structure is allocated here but filled in SetupDetail; until then its
// pointers must not be used.
TfmCPokladna::TfmCPokladna() : TfmCDoklad(OknoPokladny()), m_detail(std::make_unique<Ui::fmCPokladna>()) {
    setObjectName(QStringLiteral("fmCPokladna"));
    setWindowTitle(QStringLiteral("Pokladna"));
}

// Defined in this file because unique_ptr needs the complete type of the form's controls to delete
// it, and the ui header is included here.
TfmCPokladna::~TfmCPokladna() = default;

TFScrollBox *TfmCPokladna::ScrollBoxDU() const {
    return m_detail->ScrollBoxDU;
}
TTabSet *TfmCPokladna::TabSetDPHCizi() const {
    return m_detail->TabSetDPHCizi;
}
QWidget *TfmCPokladna::paDPH() const {
    return m_detail->paDPH;
}
QWidget *TfmCPokladna::paCiziMeny() const {
    return m_detail->paCiziMeny;
}
QWidget *TfmCPokladna::paMenaH() const {
    return m_detail->paMenaH;
}
QWidget *TfmCPokladna::paPU() const {
    return m_detail->paPU;
}
QWidget *TfmCPokladna::paJU() const {
    return m_detail->paJU;
}

// ---- creation and destruction ------------------------------------------------------------------

void TfmCPokladna::SetupDetail(QWidget *contents) {
    // Fills m_detail; the rest of the method and the accessors above depend on it.
    SetupDetailUi(*m_detail, contents);
    FDBGrid1()->SetColumns({"Doklad", "KdyVystaveno", "Text", "Druh", "CastkaVlastni", "Castka", "Kurz",
                            "Firma", "Sloupec", "Stredisko", "DokladS"});
    // The tabs are added before the signal is connected. The first tab added becomes current and
    // emits currentChanged, which would otherwise switch panels during set-up.
    TTabSet *tabs = m_detail->TabSetDPHCizi;
    tabs->addTab(QStringLiteral("DP&H"));
    tabs->addTab(QStringLiteral("M&ěna"));
    connect(tabs, &QTabBar::currentChanged, this, [this](int index) {
        // The tab bar reports -1 when no tab is current.
        if (index >= 0)
            RunGuarded([&] { ShowVatOrCurrency(index); });
    });
    // The header's editors and check boxes note whether the control left last was editable.
    for (QWidget *w : contents->findChildren<QWidget *>())
        if (dynamic_cast<TFDataControl *>(w))
            w->installEventFilter(this);
}

void TfmCPokladna::SetupDesign() {
    TfmCDoklad::SetupDesign();
    // The household layout stands beside ScrollBox1 in the tree's splitter; one of them shows.
    QSplitter *splitter = Splitter2();
    splitter->insertWidget(splitter->indexOf(ScrollBox1()) + 1, m_detail->ScrollBoxDU);
    splitter->setStretchFactor(splitter->indexOf(m_detail->ScrollBoxDU), 1);
    // Stays hidden until UkazLayout knows the company and picks a layout.
    m_detail->ScrollBoxDU->hide();
    // Builds one menu command: the action, its hints and a guarded call of the given method.
    // RunGuarded stands between the signal and the method, so an exception is not thrown through
    // Qt's signal delivery.
    auto item = [this](const char *name, const QString &caption, const QString &hint,
                       void (TfmCPokladna::*click)()) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        a->setStatusTip(hint);
        a->setToolTip(hint);
        connect(a, &QAction::triggered, this,
                [this, click] { RunGuarded([this, click] { (this->*click)(); }); });
        if (QMenu *functions = FunctionsMenu())
            functions->addAction(a);
        // Added to the window as well as to the menu: a shortcut limited to a widget and its
        // children works for the widget the action belongs to.
        addAction(a);
        return a;
    };
    m_miPrevod = item("miPrevod", QStringLiteral("&Převod do jiné pokladny"),
                      QStringLiteral("Vytvoření párového záznamu v jiné pokladně (u druhu který má vyplněn "
                                     "související druh\r\n)"),
                      &TfmCPokladna::miPrevodClick);
    m_miChangeGrid = item("miChangeGrid", QStringLiteral("Přepnout &seznam/ položky "),
                          QStringLiteral("Přepnout mezi zobrazením seznamu  dokladů a položkami dokladu"),
                          &TfmCPokladna::miChangeGridClick);
    m_miChangeGrid->setShortcut(QKeySequence(Qt::Key_F7));
    // F7 works while the focus is inside this window, so it does not reach over into another open
    // one.
    m_miChangeGrid->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_miZustatekKDatu = item("miZustatekKDatu", QStringLiteral("Zůstatek k &datu "),
                             QStringLiteral("Zůstatek hotovosti k datu dle aktuálního záznamu"),
                             &TfmCPokladna::miZustatekKDatuClick);
}

void TfmCPokladna::FormCreate() {
    SetItemsWritable();
    TfmCDoklad::FormCreate();
    if (TFDBGrid *grid = FDBGrid2()) {
        // The item's own entries; its keys, the partner's copied address and the change stamps
        // stay out of the grid.
        grid->SetColumns({"Text", "Firma", "Castka", "CastkaVlastni", "DatumDPH", "TypDPH", "ZaklDPHz",
                          "DPHz", "ZaklDPHs", "DPHs", "BezDane", "Poznamka"});
        // The grid's FocusIn has to arrive in eventFilter, which starts the saving of the header.
        grid->installEventFilter(this);
        grid->hide();
    }
    ShowVatOrCurrency(0);
}

void TfmCPokladna::FormDestroy() {
    SetItemsWritable();
    // The items table comes from the data module and outlives the window, so the index and the
    // link to the header are removed before the base class finishes.
    if (TTable *polozky = PolozkyTable()) {
        polozky->SetIndexName(QString());
        polozky->SetMasterSource(nullptr);
        polozky->SetMasterFields(QString());
    }
    TfmCDoklad::FormDestroy();
}

void TfmCPokladna::FormActivate() {
    TfmCDoklad::FormActivate();
    ShowBalance();
}

bool TfmCPokladna::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::FocusOut) {
        // Remembers for FDBGrid2Enter whether the header control just left could be edited. Qt
        // sends FocusOut to the old control before FocusIn to the new one, so the flag is current
        // when the items grid is entered. Controls of another data source leave it unchanged.
        if (auto *control = dynamic_cast<TFDataControl *>(watched);
            control && watched != FDBGrid2() && control->DataSource() == DokladySource())
            m_hlavickaEditovatelna = !control->IsReadOnly();
    } else if (event->type() == QEvent::FocusIn && watched == FDBGrid2()) {
        // Guarded because an exception must not leave a Qt event handler.
        RunGuarded([this] { FDBGrid2Enter(); });
    }
    return TfmCDoklad::eventFilter(watched, event);
}

// ---- layout ------------------------------------------------------------------------------------

void TfmCPokladna::UkazLayout() {
    const bool domacnost = TdmL::JeDomacnost();
    // Exactly one of the two scroll boxes is shown. The household layout has no pages, so the tab
    // set and the command for switching pages go with the standard one.
    TabSet1()->setVisible(!domacnost);
    ScrollBox1()->setVisible(!domacnost);
    m_detail->ScrollBoxDU->setVisible(domacnost);
    if (m_miChangeGrid) {
        m_miChangeGrid->setVisible(!domacnost);
        m_miChangeGrid->setEnabled(!domacnost);
    }
}

void TfmCPokladna::NastavSplit(int vyska) {
    // An unchanged height ends here, so the user's split is not reset by each change of company.
    if (DesignSplit() == vyska)
        return;
    SetDesignSplit(vyska);
    // A maximized detail or grid stays as it is; in that case only the stored split height
    // changes.
    if (!IsDetailMaximized() && !IsGridMaximized())
        SetViewMode(5);
}

void TfmCPokladna::CompanyChanged() {
    TfmCDoklad::CompanyChanged();
    TdmL *l = dmL();
    if (!IsFirmaOpen() || !l)
        return;
    SetCaption(l->Texty().Pokladna);
    UkazLayout();
    TabSet1Change(0);
    const bool domacnost = TdmL::JeDomacnost();
    const bool podvojne = TdmL::JePodvojne();
    // The focus is read before any panel is hidden, because Qt moves it away from a widget that
    // disappears. presun then compares against this remembered control.
    QWidget *fokus = QApplication::focusWidget();
    // Moves the focus to na if the remembered control is one of those listed; otherwise it does
    // nothing.
    const auto presun = [this, fokus](std::initializer_list<QWidget *> z, QWidget *na) {
        for (QWidget *w : z)
            if (w && w == fokus && na) {
                na->setFocus();
                return;
            }
    };
    // The two conditions are exact opposites, so one of the panels is always shown; a household
    // gets paJU whatever its accounting mode.
    m_detail->paPU->setVisible(podvojne && !domacnost);
    m_detail->paJU->setVisible(!podvojne || domacnost);
    m_detail->fedParZnak->setVisible(podvojne && !domacnost);
    m_detail->laParZnak->setVisible(podvojne && !domacnost);
    if (podvojne && !domacnost)
        presun({m_detail->fedSloupec}, m_detail->fedUcetMD);
    else {
        presun({m_detail->fedUcetMD, m_detail->fedUcetD}, m_detail->fedSloupec);
        presun({m_detail->fedParZnak}, m_detail->fedDokladS);
    }
    if (!domacnost) {
        NastavSplit(kVyskaStandard);
    } else {
        NastavSplit(kVyskaDomacnost);
        // The tree's share plus the measured panel: a panel 400 wide gives a default of 550.
        m_vychoziSirka = kStromDomacnosti + VelikostPaneluDomacnosti(m_detail->paDU).width();
    }
    UpdateSummaryFields();
}

int TfmCPokladna::GetDefaultWidth() const {
    // m_vychoziSirka keeps its value after a change to a company that is not a household, so the
    // mode is asked again here.
    if (m_vychoziSirka > 0 && IsFirmaOpen() && TdmL::JeDomacnost())
        return m_vychoziSirka;
    return TfmCDoklad::GetDefaultWidth();
}

void TfmCPokladna::SettingsChanged() {
    TfmCDoklad::SettingsChanged();
    TdmL *l = dmL();
    if (!m_detail->TabSetDPHCizi || !l || !l->taFirma->Active() || l->taFirma->IsEmpty())
        return;
    TTable *firma = l->taFirma;
    const bool cizi = firma->FieldByName(QStringLiteral("PouzitCiziMeny"))->AsBoolean();
    // The company's switch for foreign currencies governs the currency panel, the tabs and the
    // label that replaces them.
    m_detail->paMenaH->setVisible(cizi);
    m_detail->TabSetDPHCizi->setVisible(cizi);
    m_detail->laGrCelkem->setVisible(!cizi);
    // With the tabs hidden the user could not leave the currency page, so the VAT page is forced.
    if (!cizi) {
        ShowVatOrCurrency(0);
        m_detail->laGrDPH->show();
        m_detail->laGrMena->hide();
    }
    if (!IsFirmaOpen())
        return;
    const QString mena = firma->FieldByName(QStringLiteral("Mena"))->AsString();
    const bool domacnost = TdmL::JeDomacnost();
    if (domacnost) {
        // Caption and visibility are settled before the panel is measured, since the measure
        // counts shown controls.
        m_detail->laMenaVlastniH->SetCaption(mena + u' ');
        m_detail->laMenaVlastniH->setVisible(cizi);
        // The panel keeps room for its controls: a smaller window scrolls it rather than
        // cutting off the currency beside the amount, the currency's panel or the last row.
        m_detail->paDU->setMinimumSize(VelikostPaneluDomacnosti(m_detail->paDU));
        // Asked before m_vychoziSirka changes, because GetDefaultWidth answers from that field.
        // The window is resized only if the answer was yes and it is not being created or
        // destroyed.
        const bool vychozi = IsPlacementValid(*this);
        m_vychoziSirka = kStromDomacnosti + m_detail->paDU->minimumWidth();
        if (vychozi && !IsCreatingOrDestroying())
            RestoreDefaultSize();
        // Each editor follows the company's switch for the field of the same purpose, so a
        // household enters only the breakdowns it uses.
        const std::pair<TFDBEdit *, const char *> cleneni[] = {{m_detail->fedStrediskoH, "Strediska"},
                                                               {m_detail->fedVykonH, "Vykony"},
                                                               {m_detail->fedZakazkaH, "Zakazky"}};
        for (const auto &[edit, pole] : cleneni)
            NastavEditovatelnost(edit, firma->FieldByName(QLatin1String(pole))->AsBoolean());
    } else {
        m_detail->laMenaVlastni->SetCaption(mena);
        m_detail->laMenaVlastni->setVisible(cizi);
    }
}

void TfmCPokladna::ShowVatOrCurrency(int tab) {
    // Any value other than 1 selects the VAT page.
    m_dphCizi = tab == 1 ? 1 : 0;
    {
        // setCurrentIndex would emit currentChanged and call this method again.
        const QSignalBlocker block(m_detail->TabSetDPHCizi);
        m_detail->TabSetDPHCizi->setCurrentIndex(m_dphCizi);
    }
    // Taken before panels are shown or hidden, so melFokus judges where the user was.
    QWidget *fokus = QApplication::focusWidget();
    const auto melFokus = [this, fokus](const auto &jmena) {
        for (const char *jmeno : jmena)
            if (fokus && fokus == findChild<QWidget *>(QLatin1String(jmeno)))
                return true;
        return false;
    };
    if (m_dphCizi == 1) {
        // The new panel is shown first, then the focus moves, and the old panel is hidden last.
        // Hiding it earlier would let Qt pass the focus to some other control, and a control in a
        // hidden panel could not take it.
        m_detail->paCiziMeny->show();
        m_detail->laGrDPH->hide();
        m_detail->laGrMena->show();
        m_detail->fedCaNazevTypuDPH->hide();
        if (melFokus(kEditoryDPH))
            m_detail->fedKurz->setFocus();
        m_detail->paDPH->hide();
    } else {
        m_detail->paDPH->show();
        m_detail->laGrDPH->show();
        m_detail->fedCaNazevTypuDPH->show();
        m_detail->laGrMena->hide();
        if (melFokus(kEditoryMeny))
            m_detail->fedDatumDPH->setFocus();
        m_detail->paCiziMeny->hide();
    }
}

void TfmCPokladna::UpdateMenus() {
    TfmCDoklad::UpdateMenus();
    if (!IsFirmaOpen() || !m_miPrevod)
        return;
    m_miChangeGrid->setVisible(!TdmL::JeDomacnost());
    // The transfer is available only for a document whose kind names a counterpart;
    // TransferToOtherDesk tests the same again.
    m_miPrevod->setEnabled(!ProtiDruh().isEmpty());
}

// ---- balances ----------------------------------------------------------------------------------

QString TfmCPokladna::MenaZustatku(const QString &rada) const {
    // No series means the sum over all desks, which is expressed in the home currency.
    if (rada.isEmpty())
        return DomaciMena();
    return MenaRady(rada);
}

void TfmCPokladna::ShowBalance() {
    if (IsDestroying())
        return;
    QTreeWidgetItem *node = twNavig()->currentItem();
    // Without a company, a node or the data module the old text is dropped, so a balance of the
    // previous company does not linger.
    if (!IsFirmaOpen() || !node || !dmC()) {
        m_zustatek.clear();
        return;
    }
    // The root gives an empty series and so the sum of all desks; a series node gives the balance
    // of that series.
    const QString rada = RadaUzlu(node);
    const double zustatek = rada.isEmpty() ? ZustatekVsechPokladen() : ZustatekRadyPokladny(rada);
    // The text is kept in m_zustatek, and ZobrazStavAgendy at the end brings the status display up
    // to date.
    m_zustatek = QStringLiteral("Zůstatek %1 %2").arg(FormatCisloN(zustatek, 9), MenaZustatku(rada));
    StatusPanel(2)->setToolTip(
        rada.isEmpty()
            ? QStringLiteral("Součet zůstatků hotovosti ve všech dokladových řadách, u cizích měn v "
                             "přepočtu na vlastní měnu.")
            : QStringLiteral("Konečný zůstatek hotovosti v pokladně - dokladové řadě."));
    ZobrazStavAgendy();
}

void TfmCPokladna::miZustatekKDatuClick() {
    TTable *doklady = DokladyTable();
    if (!doklady || !doklady->Active() || doklady->IsEmpty())
        return;
    const QString rada = PolePokladny(doklady, "DoklRada");
    const TField *datum = doklady->FieldByName(QStringLiteral("KdyUcPripad"));
    // A document without a date passes an empty TDateTime on; the message then shows no date.
    const TDateTime kDatu = datum->IsNull() ? TDateTime() : datum->AsDateTime();
    const double zustatek = ZustatekPokladny(rada, kDatu);
    MsgInfo(BaseCaption(),
            QStringLiteral("Zůstatek hotovosti v dokladové řadě %1 k %2:\r\n\r\n%3 %4")
                .arg(rada, datum->AsString(), FormatCisloN(zustatek, 9), PolePokladny(doklady, "CaMena")));
}

// ---- the tree and the data events --------------------------------------------------------------

bool TfmCPokladna::twNavigChanging(QTreeWidgetItem *node) {
    // The base class may refuse the change of node, and then nothing here may be touched.
    if (!TfmCDoklad::twNavigChanging(node))
        return false;
    // At the root the series' link of the items is gone: on the items or posting page they
    // follow the current document again.
    if (!IsFirmaOpen() || Updating || AbsoluteIndex(node) != 0 || Stranka() == 0)
        return true;
    // Skipped when the items already follow the documents. The source is set last, so the link
    // comes into force with its fields already in place.
    if (TTable *polozky = PolozkyTable(); polozky && polozky->MasterSource() != DokladySource()) {
        polozky->SetIndexName(QString());
        polozky->SetMasterFields(Okno().VazbaPolozek);
        polozky->SetMasterSource(DokladySource());
    }
    return true;
}

void TfmCPokladna::twNavigChange(QTreeWidgetItem *node) {
    TfmCDoklad::twNavigChange(node);
    if (!IsFirmaOpen() || Updating || IsDestroying())
        return;
    ShowBalance();
}

void TfmCPokladna::StateChange(TDataSource *source) {
    TfmCDoklad::StateChange(source);
    if (IsDestroying() || !source)
        return;
    TDataSet *dataSet = source->DataSet();
    if (source == PolozkySource() && dataSet) {
        // An item being edited holds the header and the tree.
        if (DokladVEditaci(dataSet) && MaFokusUvnitr(FDBGrid2())) {
            // Controls of both layouts are locked, so the lock does not depend on which of them is
            // shown. It applies when the edit comes from the items grid, which is why the focus is
            // tested.
            LockControls(ScrollBox1()->widget());
            LockControls(m_detail->ScrollBoxDU->widget());
            twNavig()->setEnabled(false);
        } else if (dataSet->State() == dsBrowse) {
            // The return to browsing comes after a save as well as after a cancel, so both release
            // the header and the tree.
            UnlockControls();
            twNavig()->setEnabled(true);
        }
    }
    // The header is back in browsing after a save or a cancel; its amount or its summary flag may
    // have changed.
    if (source == DokladySource() && dataSet && dataSet->State() == dsBrowse) {
        ShowBalance();
        UpdateSummaryFields();
    }
}

void TfmCPokladna::AfterScroll(TDataSet *dataSet) {
    TfmCDoklad::AfterScroll(dataSet);
    if (dataSet == DokladyTable())
        UpdateSummaryFields();
}

void TfmCPokladna::AfterDelete(TDataSet *dataSet) {
    TfmCDoklad::AfterDelete(dataSet);
    if (dataSet == DokladyTable())
        ShowBalance();
}

void TfmCPokladna::RefreshStatus() {
    TfmCDoklad::RefreshStatus();
    UpdateSummaryFields();
}

void TfmCPokladna::DataRefreshed() {
    // The balance comes before the base step here, unlike in AfterDelete, so m_zustatek is already
    // new when the base class runs.
    ShowBalance();
    TfmCDoklad::DataRefreshed();
}

void TfmCPokladna::DataImported(TDataSource *source) {
    ShowBalance();
    TfmCDoklad::DataImported(source);
}

// ---- items -------------------------------------------------------------------------------------

void TfmCPokladna::SetItemsWritable() {
    TTable *polozky = PolozkyTable();
    if (!polozky || !polozky->ReadOnly())
        return;
    // Controls are detached while the table is closed and opened again, so the grid does not show
    // the steps between. EnableControls at the end must match this call.
    polozky->DisableControls();
    const bool otevrena = polozky->Active();
    // Holds the key of the current item. It stays empty for a closed or empty table, and then no
    // position is looked for after the reopening.
    QVariantList klic;
    if (otevrena && !polozky->IsEmpty())
        for (const char *pole : {"DoklRada", "DoklCislo", "Klic"})
            klic << polozky->FieldByName(QLatin1String(pole))->AsVariant();
    // The table is closed before the read-only flag changes and is opened again only if it was
    // open before.
    polozky->Close();
    polozky->SetReadOnly(false);
    if (otevrena) {
        polozky->Open();
        if (!klic.isEmpty())
            polozky->Locate(QStringLiteral("DoklRada;DoklCislo;Klic"), klic);
    }
    polozky->EnableControls();
}

void TfmCPokladna::FDBGrid2Enter() {
    // Leaving a read-only header control needs no saving, so the grid is entered directly.
    if (!m_hlavickaEditovatelna)
        return;
    bool ulozeno = false;
    try {
        // A failed save shows itself either as false or as EAbort; both lead back to the header.
        ulozeno = PostWithMessage(DokladyTable());
    } catch (const EAbort &) {
        ulozeno = false;
    }
    if (!ulozeno) {
        // Items need a stored header, so the user is returned to the first editor of the layout in
        // use.
        QWidget *prvni =
            TdmL::JeDomacnost() ? static_cast<QWidget *>(m_detail->fedDokladH) : m_detail->fedDoklad;
        prvni->setFocus();
    }
    if (TFDBGrid *grid = FDBGrid2())
        grid->viewport()->update();
}

void TfmCPokladna::UpdateSummaryFields() {
    TTable *doklady = DokladyTable();
    TTable *polozky = PolozkyTable();
    // While an item is being edited, or the items table is closed, the fields keep their present
    // state. A window without an items table goes on.
    if (!doklady || (polozky && polozky->State() != dsBrowse))
        return;
    const bool souhrnny = doklady->Active() && !doklady->IsEmpty() &&
                          doklady->FieldByName(QStringLiteral("SlozenyDokl"))->AsBoolean();
    QStringList sloupce;
    for (const char *pole : kSouhrnnaPole) {
        sloupce << QLatin1String(pole);
        // Editors are found by data source and field, not by name, so those of both layouts are
        // covered.
        for (TFDBEdit *edit : findChildren<TFDBEdit *>())
            if (edit->DataSource() == DokladySource() && edit->dataField() == QLatin1String(pole))
                NastavEditovatelnostPole(edit, souhrnny);
    }
    // An empty list frees the grid's columns again when the current document is not a summary.
    FDBGrid1()->GridModel()->SetReadOnlyColumns(souhrnny ? sloupce : QStringList());
    m_detail->cbZpracovatDPH->setEnabled(!souhrnny);
}

void TfmCPokladna::miChangeGridClick() {
    if (TdmL::JeDomacnost())
        return;
    // From the items page it goes to the list; from the list, or from a further page, it goes to
    // the items.
    TabSet1Change(Stranka() == 1 ? 0 : 1);
}

void TfmCPokladna::GridDblClick() {
    // A double click in the items returns to the list, and the base class does not see it.
    if (FDBGrid2() && FDBGrid2()->isVisible() && MaFokusUvnitr(FDBGrid2())) {
        TabSet1Change(0);
        return;
    }
    TfmCDoklad::GridDblClick();
    // Tested after the base class has run, because its handling may have closed the window,
    // changed the page or moved the focus.
    if (!IsDestroying() && IsFirmaOpen() && !TdmL::JeDomacnost() && Stranka() == 0 &&
        MaFokusUvnitr(FDBGrid1()))
        TabSet1Change(1);
}

// ---- transfer to another cash desk ---------------------------------------------------------------

QString TfmCPokladna::ProtiDruh() const {
    TdmL *l = dmL();
    TTable *doklady = DokladyTable();
    if (!l || !doklady || !doklady->Active() || doklady->IsEmpty())
        return QString();
    // Empty at the end in four cases: no current document, no kind, a kind not found, or a kind
    // without a counterpart. Callers read an empty result as no transfer.
    const QString druh = PolePokladny(doklady, "Druh");
    if (druh.trimmed().isEmpty())
        return QString();
    return LookupEx(l->taDruhy, QStringLiteral("Druh"), druh, QStringLiteral("ProtiDruh"), QVariant(), true,
                    true)
        .toString()
        .trimmed();
}

void TfmCPokladna::miPrevodClick() {
    TransferToOtherDesk();
}

void TfmCPokladna::PoUlozeni() {
    // The offer waits until the save has returned: the rules' after-post step is still running.
    if (m_transferCeka)
        return;
    // Several saves before the timer fires lead to one offer.
    m_transferCeka = true;
    // With this as the timer's context, the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [this] {
        m_transferCeka = false;
        if (!IsDestroying())
            RunGuarded([this] { TransferToOtherDesk(); });
    });
}

void TfmCPokladna::TransferToOtherDesk() {
    TTable *doklady = DokladyTable();
    TdmL *l = dmL();
    // Values are copied from a stored document, so one still being edited is not transferred.
    if (!l || !doklady || DokladVEditaci(doklady))
        return;
    const QString protiDruh = ProtiDruh();
    // The ordinary case after a save: the kind has no counterpart, and the user is not asked.
    if (protiDruh.isEmpty())
        return;
    if (MsgQuestion(BaseCaption(),
                    QStringLiteral("Vytvořit párový záznam pro příjem peněz v jiné dokladové řadě?"),
                    mb::YESNO) != IDYES)
        return;
    // The values are copied out now because CreatePairedRecord moves to another series and appends
    // in the same table, after which the source document is no longer current.
    TParovyDoklad doklad;
    for (const char *pole : kPrevzata)
        doklad.hodnoty.insert(QLatin1String(pole), doklady->FieldByName(QLatin1String(pole))->AsVariant());
    doklad.druh = protiDruh;
    // The text is the counterpart kind's name with the source series in brackets: a kind named
    // Vklad and the series P1 give "Vklad (P1)".
    doklad.text = LookupEx(l->taDruhy, QStringLiteral("Druh"), protiDruh, QStringLiteral("Nazev"), QVariant(),
                           true, true)
                      .toString() +
                  QStringLiteral(" (") + PolePokladny(doklady, "DoklRada").trimmed() + u')';
    CreatePairedRecord(doklad);
}

void TfmCPokladna::CreatePairedRecord(const TParovyDoklad &doklad) {
    TdmL *l = dmL();
    QVariantList vybrana;
    // Offers the document series of agenda P; cancelling ends the transfer without a new document.
    if (!ShowRecordList(
            QStringLiteral("Vyberte dokladovou řadu pro převod do jiné pokladny"),
            QStringLiteral("SELECT Rada,Nazev FROM %1 WHERE Agenda=:Agenda").arg(SQLTableName(l->taDoklRady)),
            {QStringLiteral("P")}, {l->taDoklRady}, false, vybrana) ||
        vybrana.isEmpty())
        return;
    const QString rada = vybrana.first().toString();
    QTreeWidgetItem *list = nullptr;
    // Node 0 is the root, so the search starts at 1 and ends when NodeAt returns null.
    for (int i = 1; QTreeWidgetItem *node = NodeAt(i); ++i)
        if (RadaUzlu(node) == rada) {
            list = node;
            break;
        }
    if (!list) {
        qCInfo(lcAgendas).noquote() << "Převod do pokladny" << rada << "není v obsahu okna.";
        return;
    }
    // Selecting the node goes through twNavigChanging, which can refuse. The test that follows
    // keeps the new document from being appended to the series that was open before.
    twNavig()->setCurrentItem(list);
    if (RadaUzlu(twNavig()->currentItem()) != rada)
        return;
    TTable *doklady = DokladyTable();
    // The new document is filled but not posted here; it stays in insertion for the user to check
    // and save.
    doklady->Append();
    // In this order: the kind's rules fill their defaults before the amounts come.
    for (const char *pole : {"KdyVystaveno", "KdyUcPripad", "VarSym", "ParZnak"})
        doklady->FieldByName(QLatin1String(pole))->SetAsVariant(doklad.hodnoty.value(QLatin1String(pole)));
    doklady->FieldByName(QStringLiteral("Text"))->SetAsString(doklad.text);
    doklady->FieldByName(QStringLiteral("Druh"))->SetAsString(doklad.druh);
    for (const char *pole : {"Castka", "Kurz", "KurzMn", "CastkaVlastni"})
        doklady->FieldByName(QLatin1String(pole))->SetAsVariant(doklad.hodnoty.value(QLatin1String(pole)));
}

// ---- lookups ----------------------------------------------------------------------------------

TfmAbsMdiData *TfmCPokladna::LookupOpen() {
    // The base class sets up m_lookup, which is adjusted afterwards.
    TfmAbsMdiData *source = TfmCDoklad::LookupOpen();
    // Reset before the early return, so a flag from an abandoned lookup does not act on the next
    // one.
    m_lookupPSC = false;
    if (!source || source->objectName() != QLatin1String("fmGObce"))
        return source;
    const QString &pole = m_lookup.targetFieldName;
    if (pole == u"FirmaPSC" || pole == u"FirmaMisto") {
        // Whichever of the two fields the lookup was started from, postcode and town are taken
        // over together, so they cannot end up from different places.
        m_lookup.sourceFields = QStringLiteral("PSC;Obec");
        m_lookup.targetFields = QStringLiteral("FirmaPSC;FirmaMisto");
        m_lookupPSC = pole == u"FirmaPSC";
    }
    return source;
}

void TfmCPokladna::AfterLookupChosen(bool chosen) {
    TfmCDoklad::AfterLookupChosen(chosen);
    // Postcode and town are both filled by now, so the focus skips past them to the editor of the
    // state.
    if (chosen && m_lookupPSC && !TdmL::JeDomacnost())
        m_detail->fedStat->setFocus();
    m_lookupPSC = false;
}

// ---- the window's registration -------------------------------------------------------------------

TfmCPokladna *fmCPokladna() {
    return OpenForm<TfmCPokladna>();
}

void RegisterCPokladnaForm(TFormsHost &host) {
    // The host receives a factory, so the window is created when the lambda is called and not at
    // registration.
    host.RegisterAgendaForm(QLatin1String(kOknoCPokladna),
                            [] { return static_cast<TfmAbs *>(CreateForm<TfmCPokladna>()); });
}
