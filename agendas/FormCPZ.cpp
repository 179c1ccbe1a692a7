/*
 * Runs the window of receivables and payables on the shared document window, with a standard
 * detail layout and a second one for households. OknoPZ describes the agenda to the base;
 * SetupDetail and SetupDesign build both layouts, and CompanyChanged chooses which one shows.
 * SettingsChanged fits the panels to the unit's currency use. Row colours and strike-out come from
 * the facts StavRadkuPZ computes, which the grid callbacks read by fixed position. The record
 * commands and lookups query tables through ShowRecordList, then move to the chosen record or copy
 * the choice into the current one.
 */
#include "agendas/FormCPZ.h"

#include "accounting/AgendaWindows.h"
#include "accounting/CashRecordValues.h"
#include "accounting/DmC.h"
#include "forms/FormsHost.h"
#include "forms/GlobalRegisters.h"
#include "forms/RecordList.h"
#include "forms/StatusPanels.h"
#include "lib/DBControls.h"
#include "lib/FDBGrid.h"
#include "lib/FTable.h"
#include "lib/NumberUtils.h"
#include "lib/SqlTexts.h"
#include "registers/CalcFieldHelpers.h"
#include "registers/DmL.h"
#include "registers/LFormulare.h"
#include "registers/RegisterControls.h"
#include "system/NotifyEvents.h"
#include "system/RightsCatalogue.h"
#include "system/SystemApp.h"

#include "ui_FormCPZ.h"

#include <QtGui/QAction>
#include <QtWidgets/QLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTreeWidget>

namespace {

// Edits ending in H belong to the household layout and work on the same fields as their
// counterparts, so they need rows of their own. From fedFirma the focus goes to fedDatumDPH, or to
// fedCelkemVlastni when the first cannot take it. DatumVzdy makes the remembered date the default
// even when it is zero. Precislovani is not set, so renumbering is not offered.
TDokladoveOkno OknoPZ() {
    return {
        .Doklady = &TdmC::dsPZ,
        .HubDoklady = nh::FirstFour,
        .Agendy = {QStringLiteral("PZ"), QStringLiteral("PF"), QStringLiteral("VF")},
        .Entita = EntitaPohledavkyAZavazky,
        .SkupinaSestav = QStringLiteral("PohledavkyZavazky"),
        .TabulkaZauctovani = QStringLiteral("ZauctPZ.DB"),
        .AgendaZauctovani = QStringLiteral("PZ"),
        .CastkaZauctovani = "CelkemVlastni",
        .PoleRady = "DoklSRada",
        .PoleCisla = "DoklSCislo",
        .UhrazovanyZauctovani = false,
        .DatumVzdy = true,
        .DefBoxHeight = true,
        .Vychozi = &TdmC::PZFieldDefault,
        .Enter = {{"fedDruh", TPodminkaEnter::Vyplneno, "Druh", {"fedText"}},
                  {"fedDruhH", TPodminkaEnter::Vyplneno, "Druh", {"fedTextH"}},
                  {"fedFirma", TPodminkaEnter::FirmaExistuje, "Firma", {"fedDatumDPH", "fedCelkemVlastni"}},
                  {"fedFirmaH", TPodminkaEnter::FirmaExistuje, "Firma", {"fedCelkemVlastniH"}},
                  {"fedDatumDPH", TPodminkaEnter::Prazdne, "DatumDPH", {"fedCelkemVlastni"}}},
        .PoVyberu =
            {{"fedFirma", TPodminkaEnter::FirmaExistuje, "Firma", {"fedDatumDPH", "fedCelkemVlastni"}},
             {"fedFirmaH", TPodminkaEnter::FirmaExistuje, "Firma", {"fedCelkemVlastniH"}}},
        .Texty = {QStringLiteral("fedText"), QStringLiteral("fedTextH")},
    };
}

// Gives an empty text for a null data set or an absent field, so a caller cannot tell these from
// an empty value. Cislo and Pravda answer 0 and false in the same way.
QString Hodnota(const TDataSet *d, const char *name) {
    const TField *f = d ? d->FindField(QLatin1String(name)) : nullptr;
    return f ? f->AsString() : QString();
}

double Cislo(const TDataSet *d, const char *name) {
    const TField *f = d ? d->FindField(QLatin1String(name)) : nullptr;
    return f ? f->AsFloat() : 0.0;
}

bool Pravda(const TDataSet *d, const char *name) {
    const TField *f = d ? d->FindField(QLatin1String(name)) : nullptr;
    return f && !f->IsNull() && f->AsBoolean();
}

// The facts a grid row of the window carries after the family's own: cancelled, settled, invoice.
enum { kFaktStorno = 1, kFaktVyrovnano, kFaktFaktura };

const QColor kStribrna(192, 192, 192);
const QColor kSvetleSeda(240, 240, 240);

} // namespace

// Derives the row flags from the current record; a null, closed or empty set leaves them at their
// defaults. A record with an empty DokladS gets Stornovano alone, so even a cancelled one is not
// reported as settled.
TStavRadkuPZ StavRadkuPZ(const TDataSet *pz) {
    TStavRadkuPZ s;
    if (!pz || !pz->Active() || pz->IsEmpty())
        return s;
    s.Stornovano = Pravda(pz, "Stornovano");
    if (Hodnota(pz, "DokladS").isEmpty())
        return s;
    // A zero remainder means settled only if there was an amount to pay. With Celkem 1000 and
    // CaKUhrade 0 the record is settled; with both at 0 it is not, unless it is cancelled or
    // UhrazenoVse is set.
    const bool nicKUhrade = RoundEx(-2, Cislo(pz, "CaKUhrade")) == 0 && Cislo(pz, "Celkem") != 0;
    s.Vyrovnano = nicKUhrade || s.Stornovano || Pravda(pz, "UhrazenoVse");
    const QString agenda = Hodnota(pz, "Agenda");
    s.Faktura = agenda == u"PF" || agenda == u"VF";
    return s;
}

TfmCPZ::TfmCPZ() : TfmCDoklad(OknoPZ()), m_detail(std::make_unique<Ui::fmCPZ>()) {
    setObjectName(QStringLiteral("fmCPZ"));
    setWindowTitle(QStringLiteral("Pohledávky a závazky"));
}

TfmCPZ::~TfmCPZ() = default;

QTabBar *TfmCPZ::TabSetDPHCizi() const {
    return m_detail->TabSetDPHCizi;
}

// Builds both layouts from one Ui object. The height is read right after SetSplitToDetail, because
// NastavSplit later overwrites the design split. CompanyChanged takes the larger of it and a
// layout minimum: a measured 200 gives 259 for the standard layout and 200 for the household one,
// whose minimum is 129.
void TfmCPZ::SetupDetail(QWidget *contents) {
    SetupDetailUi(*m_detail, contents);
    SetSplitToDetail();
    // The height at which the detail shows whole; the household layout, under the series tree,
    // fits in it too.
    m_vyskaDetailu = DesignSplit();
    // What is settled and its state, paid before the year-end included.
    FDBGrid1()->SetColumns({"DokladS", "KdyVystaveno", "DatumSpl", "Text", "Firma", "CelkemVlastni",
                            "CaVyrovnanoVlastni", "VarSym", "Uctovano", "CaStavUhrad"});
    // The tabs are added before the connection is made, because the first addTab selects its tab
    // and emits currentChanged.
    QTabBar *tabs = m_detail->TabSetDPHCizi;
    tabs->addTab(QStringLiteral("DP&H"));
    tabs->addTab(QStringLiteral("M&ěna"));
    connect(tabs, &QTabBar::currentChanged, this,
            [this](int index) { RunGuarded([this, index] { TabSetDPHCiziChange(index); }); });
    // The household layout has a scroll box of its own beside the form's, which holds the
    // standard layout (placed by SetupDesign).
    m_scrollBoxDU = new TFScrollBox(paTop());
    m_scrollBoxDU->setObjectName(QStringLiteral("ScrollBoxDU"));
    m_scrollBoxDU->setWidget(m_detail->ScrollBoxDUContents);
    m_scrollBoxDU->hide();
}

// Needs the scroll box made in SetupDetail, and ScrollBox1 must already stand in the splitter when
// its index is looked up. Otherwise indexOf would give -1 and the household box would land at
// position 0.
void TfmCPZ::SetupDesign() {
    TfmCDoklad::SetupDesign();
    // The household layout stands beside ScrollBox1 in the tree's splitter; one of them shows.
    QSplitter *splitter = Splitter2();
    splitter->insertWidget(splitter->indexOf(ScrollBox1()) + 1, m_scrollBoxDU);
    splitter->setStretchFactor(splitter->indexOf(m_scrollBoxDU), 1);
    m_scrollBoxDU->hide();
}

void TfmCPZ::FormCreate() {
    PridejPrikazyPZ();
    TfmCDoklad::FormCreate();
    PojmenujPrikazyUctovani();
    // The strike-out is written in both directions, so a font reused from a cancelled row does not
    // carry it to the next. A row with no facts yields an invalid variant, which reads as false.
    FDBGrid1()->OnCellFont = [this](TFDBGrid *grid, int row, QFont &font) {
        font.setStrikeOut(RowFacts(grid, row).value(kFaktStorno).toBool());
    };
    m_detail->TabSetDPHCizi->setCurrentIndex(0);
    // When index 0 is current already, setCurrentIndex emits nothing; the direct call makes the
    // panels match the tab regardless.
    TabSetDPHCiziChange(0);
}

// Makes the window's own commands and keeps pointers to them for UpdateMenus. Without a functions
// menu the actions still exist as children of the window, while the separators stay null.
void TfmCPZ::PridejPrikazyPZ() {
    QMenu *functions = FunctionsMenu();
    const auto item = [this, functions](const char *name, const QString &caption, const QString &hint,
                                        void (TfmCPZ::*click)()) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        a->setStatusTip(hint);
        a->setToolTip(hint);
        if (click)
            connect(a, &QAction::triggered, this,
                    [this, click] { RunGuarded([this, click] { (this->*click)(); }); });
        if (functions)
            functions->addAction(a);
        return a;
    };
    m_miZobrazitPlatby =
        item("miZobrazitPlatby", QStringLiteral("&Provedené úhrady"),
             QStringLiteral("Zobrazí úhrady vybraného dokladu"), &TfmCPZ::miZobrazitPlatbyClick);
    m_miZobrazitPlatby->setShortcut(QKeySequence(Qt::Key_F7));
    m_miZobrazitPlatby->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // A WidgetWithChildrenShortcut is tied to the widgets the action was added to, so F7 works
    // throughout the window only because the action is added here as well as to the menu.
    addAction(m_miZobrazitPlatby);
    m_miSouvisejiciPZ = item("miSouvisejiciPZ", QStringLiteral("&Související pohledávky a závazky"),
                             QStringLiteral("Zobrazí záznamy se stejným souvisejícím dokladem"),
                             &TfmCPZ::miSouvisejiciPZClick);
    m_miOpakovaneZaznamy =
        item("miOpakovaneZaznamy", QStringLiteral("Op&akování záznamu"),
             QStringLiteral("Otevře dialog pro vytvoření opakované kopie aktuálního záznamu"),
             &TfmCPZ::miOpakovaneZaznamyClick);
    // Opening the invoice of a "PF"/"VF" record has nothing to open in this program: the item
    // stays hidden like the other commands without an action.
    m_miPrvotniDokladFaktura = item(
        "miPrvotniDokladFaktura", QStringLiteral("&Otevřít prvotní doklad (fakturu)"),
        QStringLiteral("Otevře agendu přijatých nebo vydaných faktur a vyhledá odpovídající doklad (jen u "
                       "dokladových řad přijatých a vydaných faktur)"),
        nullptr);
    m_miPrvotniDokladFaktura->setVisible(false);
    m_miRozdeleniMenu1 = functions ? functions->addSeparator() : nullptr;
    if (m_miRozdeleniMenu1)
        m_miRozdeleniMenu1->setObjectName(QStringLiteral("miRozdeleniMenu1"));
    m_miZuctovatZalohy = item(
        "miZuctovatZalohy", QStringLiteral("Zúčto&vat zálohy"),
        QStringLiteral("Otevře dialog pro výběr zaplacených záloh k jejich zúčtování (funkce není aktivní "
                       "pouze u typu dokladu D dobropis, P - proforma, Z zálohová faktura)"),
        &TfmCPZ::miZuctovatZalohyClick);
    m_miZuctovatRozdilyPlateb =
        item("miZuctovatRozdilyPlateb", QStringLiteral("Zúčtovat roz&díly plateb"),
             QStringLiteral("Provede zúčtování kurzových rozdílů a haléřového vyrovnání u všech pohledávek a "
                            "závazků, které mají nedoplatek, resp. přeplatek menší než určená hodnota"),
             &TfmCPZ::miZuctovatRozdilyPlatebClick);
    m_miZuctovaniPU = functions ? functions->addSeparator() : nullptr;
    if (m_miZuctovaniPU)
        m_miZuctovaniPU->setObjectName(QStringLiteral("miZuctovaniPU"));
}

// The posting commands of the family under this window's names, captions and hints.
void TfmCPZ::PojmenujPrikazyUctovani() {
    // The base's actions are changed in place, so their handlers stay connected. Note that
    // miZauctovat gets the object name miZauctovani, which a search by name has to use.
    const struct {
        QAction *akce;
        const char *jmeno;
        QString titulek, napoveda;
    } prikazy[] = {
        {miZauctovat(), "miZauctovani", QStringLiteral("&Zaúčtovat"),
         QStringLiteral("Zaúčtovat záznam do deníku nebo aktualizovat zaúčtování")},
        {miOpenDenik(), "miOpenDenik", QStringLiteral("O&tevřít zaúčtování"),
         QStringLiteral("Otevřít deník se záznamem zaúčtování")},
        {miOductovat(), "miOductovat", QStringLiteral("Z&rušit zaúčtování"),
         QStringLiteral("Zrušit zaúčtování")},
    };
    for (const auto &p : prikazy) {
        if (!p.akce)
            continue;
        p.akce->setObjectName(QLatin1String(p.jmeno));
        p.akce->setText(p.titulek);
        p.akce->setStatusTip(p.napoveda);
        p.akce->setToolTip(p.napoveda);
    }
}

// Sets the split height and the default width together, then resizes the window if it stood at its
// default size, or if the height changed and vzdy is set. With vzdy false, a window away from its
// default size keeps its own. While the window is being created or destroyed, the values are
// stored without resizing.
void TfmCPZ::NastavSplit(int vyska, int sirka, bool vzdy) {
    // Whether the window stood at its default size before the change.
    const bool vychozi = !IsCreatingOrDestroying() && IsPlacementValid(*this);
    const bool zmena = DesignSplit() != vyska;
    if (zmena) {
        SetDesignSplit(vyska);
        if (!IsCreatingOrDestroying() && !IsDetailMaximized() && !IsGridMaximized())
            SetViewMode(5);
    }
    m_vychoziSirka = sirka;
    SetRestoreWidth(sirka);
    if (!IsCreatingOrDestroying() && (vychozi || (zmena && vzdy)))
        RestoreDefaultSize();
}

int TfmCPZ::GetDefaultWidth() const {
    return m_vychoziSirka > 0 ? m_vychoziSirka : TfmCDoklad::GetDefaultWidth();
}

// Everything after the base call needs an open company and module L. Visibility is set both ways
// on each change, because the previous company may have been of another kind.
void TfmCPZ::CompanyChanged() {
    TfmCDoklad::CompanyChanged();
    TdmL *l = dmL();
    if (!IsFirmaOpen() || !l)
        return;
    const bool podvojne = TdmL::JePodvojne();
    const bool domacnost = TdmL::JeDomacnost();
    SetCaption(l->Texty().PohledavkyAZavazky);
    SetBaseCaption(l->Texty().PohledavkyAZavazky);
    if (TabSet1()) {
        // The first page is shown before the tabs are hidden, since a unit without double entry
        // would otherwise have no tab to leave the posting page by.
        TabSet1Change(0);
        TabSet1()->setVisible(podvojne);
    }
    UpravEditovatelnost();
    ScrollBox1()->setVisible(!domacnost);
    m_scrollBoxDU->setVisible(domacnost);
    m_detail->fedParZnak->setVisible(podvojne);
    m_detail->laParZnak->setVisible(podvojne);
    m_detail->paPU->setVisible(podvojne);
    m_detail->paJU->setVisible(!podvojne);
    // The focus never stays on an edit that was just hidden.
    QWidget *focus = focusWidget();
    if (focus && m_detail->paPU->isAncestorOf(focus) && !podvojne)
        (domacnost ? m_detail->fedCelkemVlastniH : m_detail->fedCelkemVlastni)->setFocus();
    if (m_miSouvisejiciPZ)
        m_miSouvisejiciPZ->setVisible(!domacnost);
    // The detail's height in the split view: the classic one of the layout, and never less than
    // shows this design's detail whole.
    if (domacnost)
        NastavSplit(std::max(129, m_vyskaDetailu), Pravda(l->taFirma, "PouzitCiziMeny") ? 723 : 588, true);
    else
        NastavSplit(std::max(259, m_vyskaDetailu), 628, true);
    UpdateMenus();
}

// Without foreign currencies the tab bar is hidden, so the VAT panel is forced; otherwise the
// detail could stay on the currency panel with no tab to leave it.
void TfmCPZ::SettingsChanged() {
    TfmCDoklad::SettingsChanged();
    TdmL *l = dmL();
    if (!IsFirmaOpen() || !l || !l->taFirma->Active() || l->taFirma->IsEmpty())
        return;
    UpravEditovatelnost();
    const bool cizi = Pravda(l->taFirma, "PouzitCiziMeny");
    const QString mena = Hodnota(l->taFirma, "Mena");
    m_detail->paMena2->setVisible(cizi);
    m_detail->TabSetDPHCizi->setVisible(cizi);
    m_detail->gbCelkem->setTitle(cizi ? QString() : QStringLiteral(" Celkem "));
    if (!cizi)
        TabSetDPHCiziChange(0);
    m_detail->laMena->setText(mena);
    m_detail->laMena->setVisible(cizi);
    m_detail->laMenaH->setText(mena + u' ');
    m_detail->laMenaH->setVisible(cizi);
    // Passing the present height means no height change, and vzdy is false, so the window is
    // resized only if it stood at its default size. A negative design height is replaced by 129.
    if (TdmL::JeDomacnost())
        NastavSplit(DesignSplit() >= 0 ? DesignSplit() : 129, cizi ? 722 : 587, false);
}

void TfmCPZ::WireLookups() {
    TfmCDoklad::WireLookups();
    UpravEditovatelnost();
}

// The direction's editability rests on the unit's kind alone, so it is set before the test for a
// readable taFirma record. Each remaining edit follows its flag in that record, one flag governing
// both the H edit and its PU counterpart; a null flag counts as off.
void TfmCPZ::UpravEditovatelnost() {
    TdmL *l = dmL();
    if (!IsFirmaOpen() || !l)
        return;
    NastavEditovatelnost(m_detail->fedSmerPlatby, TdmL::JePodvojne());
    if (!l->taFirma->Active() || l->taFirma->IsEmpty())
        return;
    const std::pair<TFDBEdit *, const char *> cleneni[] = {
        {m_detail->fedStrediskoH, "Strediska"}, {m_detail->fedVykonH, "Vykony"},
        {m_detail->fedZakazkaH, "Zakazky"},     {m_detail->fedStrediskoPU, "Strediska"},
        {m_detail->fedVykonPU, "Vykony"},       {m_detail->fedZakazkaPU, "Zakazky"}};
    for (const auto &[edit, pole] : cleneni)
        NastavEditovatelnost(edit, Pravda(l->taFirma, pole));
}

// Swaps the currency and VAT panels and keeps the tab in step. Where the tab differs,
// setCurrentIndex enters this method again through currentChanged, but the index is equal by then,
// so it goes no deeper.
void TfmCPZ::TabSetDPHCiziChange(int index) {
    const bool mena = index == 1;
    // A VAT editor with the focus passes it to the rate, and back to the VAT date.
    QWidget *focus = focusWidget();
    // The focus was read before this point, since hiding a panel makes Qt move it elsewhere.
    m_detail->paCiziMeny->setVisible(mena);
    m_detail->paDPH->setVisible(!mena);
    if (mena && focus && m_detail->paDPH->isAncestorOf(focus))
        m_detail->fedKurz->setFocus();
    else if (!mena && focus == m_detail->fedKurz)
        m_detail->fedDatumDPH->setFocus();
    if (m_detail->TabSetDPHCizi->currentIndex() != index)
        m_detail->TabSetDPHCizi->setCurrentIndex(index);
}

// The test of m_miZobrazitPlatby stands for the whole set made by PridejPrikazyPZ; several of
// those actions are used below without a test of their own. The separators can be null, so the
// loop checks for it.
void TfmCPZ::UpdateMenus() {
    TfmCDoklad::UpdateMenus();
    if (!IsFirmaOpen() || !m_miZobrazitPlatby)
        return;
    const bool podvojne = TdmL::JePodvojne();
    const bool domacnost = TdmL::JeDomacnost();
    for (QAction *a : {miZauctovat(), miOductovat(), miOpenDenik(), m_miRozdeleniMenu1, m_miZuctovaniPU,
                       m_miZuctovatZalohy, m_miZuctovatRozdilyPlateb})
        if (a)
            a->setVisible(podvojne);
    m_miSouvisejiciPZ->setVisible(!domacnost);
    m_miPrvotniDokladFaktura->setVisible(false);
    TTable *pz = PZ();
    const bool zaznam = pz && pz->Active() && !pz->IsEmpty();
    const QString agenda = zaznam ? Hodnota(pz, "Agenda") : QString();
    m_miOpakovaneZaznamy->setEnabled(!m_opakovani && agenda != u"PF" && agenda != u"VF");
    m_miZuctovatZalohy->setEnabled(zaznam && Hodnota(pz, "TypDokladu") == u"F");
}

// Appends the window's facts behind the base's for the document grid. Their order must follow the
// kFakt constants, which start at 1 and so fit only while the base supplies exactly one fact.
QVariantList TfmCPZ::GridRowFacts(TFDBGrid *grid) {
    QVariantList facts = TfmCDoklad::GridRowFacts(grid);
    if (grid != FDBGrid1())
        return facts;
    const TStavRadkuPZ s = StavRadkuPZ(grid->DataSet());
    facts << s.Stornovano << s.Vyrovnano << s.Faktura;
    return facts;
}

// Settled is tested before invoice, so a settled invoice gets the settled colour. The base is
// called last and receives the colour already chosen. Highlighted rows are left to it, as is the
// whole grid while a new record is being inserted.
void TfmCPZ::CalcCellColor(TFDBGrid *grid, int row, bool highlighted, QColor &color, QColor &fontColor) {
    if (grid == FDBGrid1() && !highlighted && !(PZ() && PZ()->State() == dsInsert)) {
        const QVariantList facts = RowFacts(grid, row);
        if (facts.value(kFaktVyrovnano).toBool())
            color = kStribrna;
        else if (facts.value(kFaktFaktura).toBool())
            color = kSvetleSeda;
    }
    TfmCDoklad::CalcCellColor(grid, row, highlighted, color, fontColor);
}

// ---- payments and related records -------------------------------------------------------------

void TfmCPZ::miZobrazitPlatbyClick() {
    // Lists the payments of the current document from four sources and opens the chosen one in its
    // own agenda. Journal rows count only with Uhrada true. A bank item takes its date and
    // document mark from its header, joined by DoklRada and DoklCislo.
    TdmC *c = dmC();
    TdmL *l = dmL();
    TTable *pz = PZ();
    if (!c || !l || !pz || !pz->Active() || pz->IsEmpty())
        return;
    const QString dokladS = Hodnota(pz, "DokladS");
    // The table names fill %1 to %5 in order, bank items before bank headers. Each part of the
    // union has its own parameter, so the same DokladS is passed four times.
    const QString sql =
        QStringLiteral("SELECT KdyUcPripad,Castka,Doklad FROM %1 WHERE DokladS=:DokladP UNION ALL\r\n"
                       "SELECT tBH.KdyVystaveno,tBP.Castka,tBH.Doklad FROM %2 tBP LEFT OUTER JOIN %3 tBH "
                       "ON tBP.DoklRada=tBH.DoklRada AND tBP.DoklCislo=tBH.DoklCislo "
                       "WHERE tBP.DokladS=:DokladB UNION ALL\r\n"
                       "SELECT KdyUcPripad,Castka,Doklad FROM %4 WHERE DokladS=:DokladID UNION ALL\r\n"
                       "SELECT KdyUcPripad,Celkem,Doklad FROM %5 WHERE (DokladS=:DokladD)AND(Uhrada=TRUE) "
                       "ORDER BY KdyUcPripad")
            .arg(SQLTableName(c->taPokladna), SQLTableName(c->taBankaP), SQLTableName(c->taBanka),
                 SQLTableName(c->taIntDokl), SQLTableName(c->taDenik));
    QVariantList values;
    if (!ShowRecordList(QStringLiteral("Úhrady"), sql, {dokladS, dokladS, dokladS, dokladS},
                        {c->taPokladna, c->taBanka, c->taBankaP, c->taIntDokl, c->taDenik}, true, values) ||
        values.size() < 3)
        return;
    // The third selected column is the payment's document mark. It is split into series and
    // number, and the series register then gives the agenda to open; a mark that cannot be split
    // ends the command silently.
    const QString doklad = values[2].toString();
    QString rada, cislo;
    if (!l->RozdelOznaceniDokladu(doklad, rada, cislo))
        return;
    const QString agenda = HodnotaRegistru(l->taDoklRady, "Rada", rada, "Agenda").toString();
    OtevriDokladVAgende(agenda, doklad, dokladS);
}

// For a record B that names A as its SouvisejiciDoklad, the list holds A itself, other records
// naming A, and records naming B. The last condition leaves out B.
void TfmCPZ::miSouvisejiciPZClick() {
    TdmC *c = dmC();
    TTable *pz = PZ();
    if (!c || !pz || !pz->Active() || pz->IsEmpty())
        return;
    const QString dokladS = Hodnota(pz, "DokladS");
    const QString souvisejici = Hodnota(pz, "SouvisejiciDoklad");
    const QString sql = QStringLiteral("SELECT DokladS,KdyVystaveno,CelkemVlastni,Text FROM %1 WHERE "
                                       "(DokladS=:Souv1 OR SouvisejiciDoklad=:Doklad1 OR "
                                       "(SouvisejiciDoklad=:Souv2 AND SouvisejiciDoklad<>'') ) "
                                       "AND DokladS<>:Doklad2 ORDER BY KdyVystaveno")
                            .arg(SQLTableName(c->taPZ));
    QVariantList values;
    if (!ShowRecordList(QStringLiteral("Související pohledávky a závazky"), sql,
                        {souvisejici, dokladS, souvisejici, dokladS}, {c->taPZ}, true, values) ||
        values.isEmpty())
        return;
    const QString hledany = values[0].toString();
    // The rows now offered are searched first, so the selected series stays selected when it
    // already holds the record.
    if (pz->Locate(QStringLiteral("DokladS"), hledany))
        return;
    // The selected series hides it: all series, and the search again.
    if (QTreeWidgetItem *root = twNavig()->topLevelItem(0)) {
        twNavig()->setCurrentItem(root);
        twNavigChange(root);
    }
    pz->Locate(QStringLiteral("DokladS"), hledany);
}

// ---- lookups ----------------------------------------------------------------------------------

bool TfmCPZ::LookupOpenByKey() {
    // Two fields open lists of their own; any other field, and an account lookup that
    // VyberUcetFirmy declines, goes to the base.
    TField *field = ActiveField();
    if (field && field->DataSet() == PZ()) {
        if (field->FieldName() == u"BaUcet" && VyberUcetFirmy())
            return true;
        if (field->FieldName() == u"SouvisejiciDoklad") {
            VyberSouvisejiciDoklad();
            return true;
        }
    }
    return TfmCDoklad::LookupOpenByKey();
}

// Offers the partner's bank accounts and returns whether the lookup was dealt with; false hands it
// to the standard one. Direction V with type F gives the partner's accounts and V with D the
// standard lookup, while P with D gives the partner's and P with F the standard.
bool TfmCPZ::VyberUcetFirmy() {
    TdmL *l = dmL();
    TTable *pz = PZ();
    if (!l || !pz || !pz->Active())
        return false;
    const QString smer = Hodnota(pz, "SmerPlatby");
    const QString typ = Hodnota(pz, "TypDokladu");
    // A payable is paid to the partner's account, and so is a credit note of a receivable; the
    // others are paid to the unit's own accounts (the standard lookup).
    if (!((smer == u"V" && typ != u"D") || (smer == u"P" && typ == u"D")))
        return false;
    const QString firma = Hodnota(pz, "Firma");
    const auto adresa = [&](const char *name) {
        return HodnotaRegistru(l->taAdresy, "Firma", firma, name).toString();
    };
    const QString caption =
        QStringLiteral("Vyberte účet firmy") +
        QStringLiteral(" %1 %2").arg(firma, SpojText(adresa("Nazev"), adresa("Prijmeni"), adresa("Misto")));
    const QString sql = QStringLiteral("SELECT BaUcet,KodBanky,SpecSym FROM %1 WHERE Firma=:Firma1 \r\n"
                                       "UNION ALL\r\n"
                                       "SELECT BaUcet,KodBanky,SpecSym FROM %2 WHERE Firma=:Firma2")
                            .arg(SQLTableName(l->taAdresy), SQLTableName(l->taAdrUct));
    QVariantList values;
    // Leaving the list without a choice still returns true, or the standard lookup would open
    // right after it.
    if (!ShowRecordList(caption, sql, {firma, firma}, {l->taAdresy, l->taAdrUct}, false, values) ||
        values.size() < 3)
        return true;
    // Editing starts only after a choice, so a dismissed list leaves the record untouched. A
    // record already being edited or inserted simply continues.
    if (pz->State() != dsEdit && pz->State() != dsInsert)
        pz->Edit();
    pz->FieldByName(QStringLiteral("BaUcet"))->SetAsVariant(values[0]);
    pz->FieldByName(QStringLiteral("KodBanky"))->SetAsVariant(values[1]);
    pz->FieldByName(QStringLiteral("SpecSym"))->SetAsVariant(values[2]);
    m_detail->fedKonSym->setFocus();
    return true;
}

// Offers the other documents of the same partner and writes the chosen DokladS into
// SouvisejiciDoklad. The current document is excluded, so this list cannot link it to itself.
void TfmCPZ::VyberSouvisejiciDoklad() {
    TdmC *c = dmC();
    TTable *pz = PZ();
    if (!c || !pz || !pz->Active())
        return;
    const QString sql = QStringLiteral("SELECT DokladS,KdyVystaveno,Text,CelkemVlastni FROM %1 WHERE "
                                       "Firma=:Firma AND DokladS<>:DokladS ORDER BY KdyVystaveno")
                            .arg(SQLTableName(c->taPZ));
    QVariantList values;
    if (!ShowRecordList(QStringLiteral("Pohledávky a závazky k firmě") + u' ' + Hodnota(pz, "CaFirmaNazev"),
                        sql, {Hodnota(pz, "Firma"), Hodnota(pz, "DokladS")}, {c->taPZ}, false, values) ||
        values.isEmpty())
        return;
    if (pz->State() != dsEdit && pz->State() != dsInsert)
        pz->Edit();
    pz->FieldByName(QStringLiteral("SouvisejiciDoklad"))->SetAsVariant(values[0]);
    (TdmL::JeDomacnost() ? m_detail->fedKdyVystavenoH : m_detail->fedKdyVystaveno)->setFocus();
}

TfmCPZ *fmCPZ() {
    return OpenForm<TfmCPZ>();
}

// The cast makes the creator return a TfmAbs pointer instead of one to TfmCPZ.
void RegisterCPZForm(TFormsHost &host) {
    host.RegisterAgendaForm(QLatin1String(kOknoCPZ),
                            [] { return static_cast<TfmAbs *>(CreateForm<TfmCPZ>()); });
}
