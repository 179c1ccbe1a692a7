/*
 * Drives the journal window: a grid of posted rows with a detail panel that changes with the
 * unit's kind of book-keeping. OknoDeniku describes the window to the base TfmCDoklad, and most
 * overrides call the base and add what the journal needs before or after it. The kind of unit,
 * asked from TdmL, decides the columns, the detail box, the grey rows and the menu commands. From
 * the current row the user reaches the source document, a new split row or the balances of its two
 * accounts; the DATEV export needs no row. Code that writes rows past the journal's rules lowers
 * PravidlaDenikuZapnuta for that time and puts the earlier value back, also on an exception.
 */
#include "agendas/FormCDenik.h"

#include "accounting/AgendaWindows.h"
#include "accounting/DmC.h"
#include "agendas/Logging.h"
#include "agendas/Zustatky.h"
#include "forms/FormsHost.h"
#include "forms/FormsProviders.h"
#include "forms/GlobalRegisters.h"
#include "forms/Pohledy.h"
#include "lib/DBControls.h"
#include "lib/DataSetUtils.h"
#include "lib/FDBGrid.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "lib/SqlTexts.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Formatting.h"
#include "platform/sql/TQuery.h"
#include "platform/ui/DialogService.h"
#include "registers/AgendaServices.h"
#include "registers/DmL.h"
#include "registers/LFormulare.h"
#include "system/NotifyEvents.h"
#include "system/RightsCatalogue.h"

#include "ui_FormCDenik.h"

#include <QtCore/QFileInfo>
#include <QtGui/QAction>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMenu>

#include <algorithm>

namespace {

// Light grey of the alternating rows.
const QColor kSedaDeniku = QColor(0xF0, 0xF0, 0xF0);

// The grid's columns as designed. The direction of the money beside the amount: without it a
// household's (or a single-entry unit's) journal shows the amount but not whether it came in or
// went out.
const char *const kSloupceDeniku[] = {"Doklad",     "KdyUcPripad", "Druh",    "Text",  "UcetMD",      "UcetD",
                                      "SmerPlatby", "Celkem",      "DokladS", "Firma", "CaFirmaNazev"};

// The columns that one kind of book-keeping shows and another does not: the accounts are not
// kept in a household, a double-entry unit's accounts tell the direction of the money.
struct SloupecDruhu {
    const char *pole;
    bool domacnost, jednoduche, podvojne;
};
// Columns not listed here keep whatever the stored view says. SmerPlatby is the inverse of the
// double-entry case: it is shown exactly where the accounts do not already tell the direction.
constexpr SloupecDruhu kSloupceDruhu[] = {
    {"UcetMD", false, true, true},
    {"UcetD", false, true, true},
    {"SmerPlatby", true, true, false},
};

// Designated initializers must follow the order in which TDokladoveOkno declares its members; a
// member left out takes its default.
TDokladoveOkno OknoDeniku() {
    return {
        .Doklady = &TdmC::dsDenik,
        .HubDoklady = nh::FirstFour,
        .Agendy = {QStringLiteral("P"), QStringLiteral("B"), QStringLiteral("ID")},
        .AgendyPodvojne = {QStringLiteral("PF"), QStringLiteral("VF"), QStringLiteral("PZ")},
        .Entita = EntitaDenik,
        .SkupinaSestav = QStringLiteral("Denik"),
        .PoleData = "KdyUcPripad",
        .PoleVychozihoData = "KdyUcPripad",
        .DefBoxHeight = true,
        .Vychozi = &TdmC::VychoziHodnotaDeniku,
        .VzorNemeni = {QStringLiteral("Doklad"), QStringLiteral("KdyUcPripad"), QStringLiteral("DoklRada"),
                       QStringLiteral("DoklCislo")},
        .PoVyberu = {{"fedDruh", TPodminkaEnter::Vyplneno, "Druh", {"fedText"}}},
    };
}

// A null dataset and an unknown field both give an empty string, so callers need only one test.
// FieldByName is used elsewhere for fields that have to exist.
QString TextDeniku(const TDataSet *d, const char *field) {
    const TField *f = d ? d->FindField(QLatin1String(field)) : nullptr;
    return f ? f->AsString() : QString();
}

// Moves the table of an agenda window to the record, past its master link.
bool NajdiVAgende(TTable *table, const QString &keys, const QVariantList &values) {
    // A closed or null table counts as not found, which PrvotniDoklad then reports like a missing
    // record.
    if (!table || !table->Active())
        return false;
    // With the master link left on, only the rows of the master's current record could be found.
    TLocateExParams params;
    params.DropMasterSource = true;
    bool found = false;
    try {
        found = LocateExStart(table, keys, values, params);
    } catch (...) {
        // LocateExEnd gets the same params that LocateExStart filled, on this path as on the
        // normal one, so no start stays without its end.
        LocateExEnd(table, params);
        throw;
    }
    LocateExEnd(table, params);
    return found;
}

// The account as the balance box shows it: padded with blanks and cut to 6 characters.
QString UcetNaSest(const QString &ucet) {
    // The last argument turns on the cutting: "221" becomes "221" and three blanks, "22100100"
    // becomes "221001". The equal width keeps the two lines of the balance box alike.
    return ucet.leftJustified(6, u' ', true);
}

} // namespace

// Only the description, name and caption are set here. The controls behind m_detail do not exist
// until SetupDetail has run.
TfmCDenik::TfmCDenik() : TfmCDoklad(OknoDeniku()), m_detail(std::make_unique<Ui::fmCDenik>()) {
    setObjectName(QStringLiteral("fmCDenik"));
    setWindowTitle(QStringLiteral("Deník"));
}

// Defined here because the unique_ptr can delete Ui::fmCDenik only where ui_FormCDenik.h has made
// it a complete type.
TfmCDenik::~TfmCDenik() = default;

// The detail's controls are created first, then the grid gets its columns in the designed order,
// the same order PohledColumnsCompleted uses to place a column shown anew.
void TfmCDenik::SetupDetail(QWidget *contents) {
    SetupDetailUi(*m_detail, contents);
    QStringList sloupce;
    for (const char *pole : kSloupceDeniku)
        sloupce << QLatin1String(pole);
    FDBGrid1()->SetColumns(sloupce);
}

// Adapts a stored view to the kind of the open unit in three steps: set which columns are
// available, collect those that must appear again, then fit these among the shown ones and
// renumber. The base completes the view first. Views of other datasets pass unchanged.
void TfmCDenik::PohledColumnsCompleted(TDataPohled &part) {
    TfmCDoklad::PohledColumnsCompleted(part);
    TdmC *c = dmC();
    if (!IsFirmaOpen() || !c || part.DataSet() != c->taDenik)
        return;
    // A view stored under another kind of unit (a column left out there is stored as hidden)
    // neither hides the columns of this kind nor shows those this kind leaves out.
    const bool domacnost = TdmL::JeDomacnost();
    const bool podvojne = TdmL::JePodvojne();
    QStringList pridat;
    for (const SloupecDruhu &druh : kSloupceDruhu) {
        TSloupec *s = part.Sloupce.FindColumn(QLatin1String(druh.pole));
        if (!s)
            continue;
        // A household is tested first, then double entry; what remains is single entry.
        s->Available = domacnost ? druh.domacnost : podvojne ? druh.podvojne : druh.jednoduche;
        // A column counts as missing also when it is visible but has no position, since it could
        // not be ordered among the others.
        if (s->Available && (!s->Visible || s->ColumnIndex == kNoColumnIndex)) {
            s->Visible = true;
            pridat << s->Field;
        }
    }
    // With nothing to add, the user's own column order stays untouched.
    if (pridat.isEmpty())
        return;
    // The shown columns in their order; a column shown anew goes after the nearest column that
    // precedes it in the design.
    std::vector<TSloupec *> shown;
    // The pointers lead into part.Sloupce.Items, so that list must not grow or shrink until the
    // renumbering is done. The columns in pridat are left out because their stored position means
    // nothing here.
    for (TSloupec &s : part.Sloupce.Items)
        if (s.Shown() && !pridat.contains(s.Field))
            shown.push_back(&s);
    std::stable_sort(shown.begin(), shown.end(),
                     [](const TSloupec *a, const TSloupec *b) { return a->ColumnIndex < b->ColumnIndex; });
    // Going through the design in order lets a column added in one pass serve as the predecessor
    // in the next. With Doklad, Druh, Text and Celkem shown and both accounts missing, UcetMD goes
    // after Text and UcetD after UcetMD, giving Doklad, Druh, Text, UcetMD, UcetD, Celkem.
    for (const char *pole : kSloupceDeniku) {
        if (!pridat.contains(QLatin1String(pole)))
            continue;
        // A column with no shown predecessor goes to the front. The iterator is found afresh in
        // each pass because the insert below invalidates it.
        auto at = shown.begin();
        for (const char *pred : kSloupceDeniku) {
            if (qstrcmp(pred, pole) == 0)
                break;
            const auto it = std::find_if(shown.begin(), shown.end(), [pred](const TSloupec *s) {
                return s->Field == QLatin1String(pred);
            });
            if (it != shown.end())
                at = it + 1;
        }
        shown.insert(at, part.Sloupce.FindColumn(QLatin1String(pole)));
    }
    // Positions are numbered from 0 without gaps, so an added column cannot share its index with
    // an old one.
    for (int i = 0; i < int(shown.size()); ++i)
        shown[std::size_t(i)]->ColumnIndex = i;
}

// The commands are added after the base's setup because PridejPrikazy reads the functions menu and
// the base's posting actions.
void TfmCDenik::SetupDesign() {
    TfmCDoklad::SetupDesign();
    PridejPrikazy();
}

void TfmCDenik::PridejPrikazy() {
    QMenu *functions = FunctionsMenu();
    // Builds one command owned by the window and adds it to the functions menu if there is one.
    // The click runs inside RunGuarded, so the handlers may let exceptions out.
    const auto item = [this, functions](const char *name, const QString &caption, const QString &hint,
                                        void (TfmCDenik::*click)()) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        a->setStatusTip(hint);
        a->setToolTip(hint);
        connect(a, &QAction::triggered, this,
                [this, click] { RunGuarded([this, click] { (this->*click)(); }); });
        if (functions)
            functions->addAction(a);
        return a;
    };
    m_miPrvotniDoklad =
        item("miPrvotniDoklad", QStringLiteral("&Prvotní doklad"),
             QStringLiteral("Otevřít doklad v prvotní evidenci (lze i poklepáním na tabulku)"),
             &TfmCDenik::PrvotniDoklad);
    m_miPrvotniDoklad->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F7));
    // This context makes the shortcut work only while the focus is in a widget holding the action
    // or in one of its children. Hence the action is also added to the window itself, not just to
    // the menu.
    m_miPrvotniDoklad->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(m_miPrvotniDoklad);
    m_miRozuctovat =
        item("miRozuctovat", QStringLiteral("&Rozúčtovat"),
             QStringLiteral("Vytvořit nový záznam pro rozúčtování dokladu"), &TfmCDenik::Rozuctovani);
    m_miZustatek = item("miZustatek", QStringLiteral("Zůstatek účtů k datu"),
                        QStringLiteral("Zobrazit zůstatek na účtech MD a Dal k datu aktuálního záznamu"),
                        &TfmCDenik::ZustatkyUctu);
    m_miDATEV = item(
        "miDATEV", QStringLiteral("Export ve formátu &DATEV"),
        QStringLiteral("Export účetních dat ve formátu DATEV pro výměnu v rámci Komory daňových poradců"),
        &TfmCDenik::ExportDATEV);
    // The document window's own posting commands do not belong to the journal.
    for (QAction *a : {miZauctovat(), miOductovat(), miOpenDenik()})
        if (a) {
            if (functions)
                functions->removeAction(a);
            removeAction(a);
            a->setVisible(false);
        }
}

void TfmCDenik::FormCreate() {
    // The master field is set before the base's creation steps run.
    if (TdmC *c = dmC())
        c->taDenik->SetMasterFields(QStringLiteral("DoklRada"));
    TfmCDoklad::FormCreate();
    FDBGrid1()->setColumnWidth(int(FDBGrid1()->Columns().indexOf(QStringLiteral("Celkem"))), 72);
}

// The caption follows the texts of dmL; without that module the designed caption serves.
QString TfmCDenik::Titulek() const {
    TdmL *l = dmL();
    return l ? l->Texty().Denik : BaseCaption();
}

// ---- the unit and its settings -------------------------------------------------------------------

void TfmCDenik::CompanyChanged() {
    // With no unit open the last layout stays and only the base reacts. Otherwise the detail is
    // laid out for a household, single entry or double entry, and the focus is moved off controls
    // that the new kind does not use.
    if (IsFirmaOpen()) {
        const bool domacnost = TdmL::JeDomacnost();
        const bool podvojne = TdmL::JePodvojne();
        m_detail->FScrollBox1->setVisible(!domacnost);
        m_detail->FScrollBoxDU->setVisible(domacnost);
        // The detail's least size is that of the box shown.
        if (QWidget *contents = ScrollBox1()->widget()) {
            const QWidget *box = domacnost ? m_detail->FScrollBoxDU : m_detail->FScrollBox1;
            contents->setMinimumSize(box->size());
        }
        SetCaption(Titulek());
        QWidget *active = GetActiveControl();
        // These two values are the household's; the other branches replace them with 196 and 150
        // for single entry, and 214 and 150 for double entry.
        int sirkaDruhu = 191;
        int vyska = 105;
        if (!domacnost && !podvojne) {
            m_helpContext = -20501010;
            setProperty("helpContext", m_helpContext);
            m_detail->paJU->show();
            m_detail->bvJU->show();
            m_detail->paDPH->show();
            m_detail->paPU->hide();
            // The focus passes from the account fields to fedSloupec here, and the double-entry
            // branch moves it the opposite way.
            if (active == m_detail->fedUcetMD || active == m_detail->fedUcetD)
                m_detail->fedSloupec->setFocus();
            sirkaDruhu = 196;
            vyska = 150;
        } else if (podvojne) {
            m_helpContext = -20502040;
            setProperty("helpContext", m_helpContext);
            m_detail->paPU->show();
            m_detail->paJU->hide();
            m_detail->bvJU->hide();
            m_detail->paDPH->hide();
            if (active == m_detail->fedSloupec)
                m_detail->fedUcetMD->setFocus();
            sirkaDruhu = 214;
            vyska = 150;
        } else if (active == m_detail->fedParZnak) {
            m_detail->fedDoklad->setFocus();
        }
        // The pairing symbol and the payment direction exclude each other: double entry shows the
        // first, the other kinds the second.
        m_detail->laParZnak->setVisible(podvojne);
        m_detail->fedParZnak->setVisible(podvojne);
        m_detail->laSmerPlatby->setVisible(!podvojne);
        m_detail->fedSmerPlatby->setVisible(!podvojne);
        m_detail->fedSmerPlatbyNazev->setVisible(!podvojne);
        m_detail->fedDruhNazev->resize(sirkaDruhu, m_detail->fedDruhNazev->height());
        SetRestoreWidth(domacnost ? 580 : 627);
        // During creation only the design value of the split is changed. In a living window the
        // split itself moves and the size is restored.
        if (!IsCreatingOrDestroying()) {
            if (DesignSplit() != vyska) {
                SetSplitPos(vyska);
                // A detail or grid that the user has maximized keeps its view mode.
                if (!IsDetailMaximized() && !IsGridMaximized())
                    SetViewMode(5);
                RestoreDefaultSize();
            } else if (IsPlacementValid(*this)) {
                RestoreDefaultSize();
            }
        } else if (DesignSplit() != vyska) {
            SetDesignSplit(vyska);
        }
    }
    // The base runs last and so finds the panels, caption and split already set for the new unit.
    TfmCDoklad::CompanyChanged();
}

void TfmCDenik::UpdateMenus() {
    TfmCDoklad::UpdateMenus();
    // Hidden again after each base update, so that the base cannot bring the posting commands
    // back.
    for (QAction *a : {miZauctovat(), miOductovat(), miOpenDenik()})
        if (a)
            a->setVisible(false);
    // Without an open unit there is no kind to ask for, so the commands below keep their last
    // visibility.
    if (!IsFirmaOpen())
        return;
    m_miRozuctovat->setVisible(!TdmL::JeDomacnost());
    const bool podvojne = TdmL::JePodvojne();
    m_miZustatek->setVisible(podvojne);
    m_miDATEV->setVisible(podvojne);
}

QWidget *TfmCDenik::DetailControlOfField(TField *field) const {
    // A null field means that no particular control is wanted; a household then gets fedDokladH,
    // and every other request goes to the base.
    if (!field && IsFirmaOpen() && TdmL::JeDomacnost())
        return m_detail->fedDokladH;
    return TfmCDoklad::DetailControlOfField(field);
}

// ---- grid colours --------------------------------------------------------------------------------

QVariantList TfmCDenik::GridRowFacts(TFDBGrid *grid) {
    // The grey flag is appended as the last fact, and CalcCellColor reads it by that position.
    // Whatever is added to the facts later must keep it last.
    QVariantList facts = TfmCDoklad::GridRowFacts(grid);
    TDataSet *d = grid ? grid->DataSet() : nullptr;
    bool seda = false;
    if (d && d->Active() && grid == FDBGrid1() && IsFirmaOpen() && !TextDeniku(d, "DoklRada").isEmpty()) {
        if (TdmL::JePodvojne()) {
            const QString cislo = TextDeniku(d, "DoklCislo");
            // Rows of one document share its number and therefore one shade. The parity is that of
            // the last character's code, which for digits equals the digit's own: "0017" ends in
            // 7, code 55, and is grey; "0018" ends in 8, code 56, and is not.
            seda = !cislo.isEmpty() && cislo.back().unicode() % 2 == 1;
        } else {
            // Outside double entry the row with Poradi 0 is grey, while split rows, numbered from
            // 1 by Rozuctovani, stay plain.
            seda = d->FieldByName(QStringLiteral("Poradi"))->AsInteger() == 0;
        }
    }
    facts << seda;
    return facts;
}

void TfmCDenik::CalcCellColor(TFDBGrid *grid, int row, bool highlighted, QColor &color, QColor &fontColor) {
    TDataSet *d = grid ? grid->DataSet() : nullptr;
    const QVariantList facts = RowFacts(grid, row);
    // Highlighted rows and a table in insert state get no grey. The colour is set before the base
    // is called, so the base can still replace it.
    if (!highlighted && d && d->State() != dsInsert && !facts.isEmpty() && facts.last().toBool())
        color = kSedaDeniku;
    TfmCDoklad::CalcCellColor(grid, row, highlighted, color, fontColor);
}

void TfmCDenik::GridDblClick() {
    // While the window serves as a lookup for another one, a double click belongs to the base;
    // otherwise it opens the source document.
    if (LookupTarget() && FormsHost().LookupMode())
        return TfmCDoklad::GridDblClick();
    PrvotniDoklad();
}

// ---- templates -----------------------------------------------------------------------------------

void TfmCDenik::ApplyTemplateText(const QString &text) {
    TdmC *c = dmC();
    if (!c)
        return;
    // The journal takes a new row by hand only past its refusal of new rows, as a split row
    // does; the row's checks run when it is saved.
    const bool pravidla = c->PravidlaDenikuZapnuta;
    c->PravidlaDenikuZapnuta = false;
    try {
        TfmCDoklad::ApplyTemplateText(text);
    } catch (...) {
        c->PravidlaDenikuZapnuta = pravidla;
        throw;
    }
    c->PravidlaDenikuZapnuta = pravidla;
}

// ---- source document -------------------------------------------------------------------------------

void TfmCDenik::NeniKDispozici(const QString &agenda) const {
    // Writes the same text to the log and to a message box. It returns nothing, which lets callers
    // end with it in a single return statement.
    const QString text = agenda + QStringLiteral(" není k dispozici.");
    qCWarning(lcAgendas).noquote() << text;
    MsgWarning(Titulek(), text);
}

// Opens the window of the agenda the row came from and looks for the source record there. The keys
// are copied from the journal before any window opens, so the search does not depend on where the
// journal stands afterwards.
void TfmCDenik::PrvotniDoklad() {
    TdmC *c = dmC();
    TdmL *l = dmL();
    TTable *denik = DokladyTable();
    if (!c || !l || !denik || !denik->Active() || denik->IsEmpty())
        return;
    const QString agenda = TextDeniku(denik, "Agenda");
    const QString rada = TextDeniku(denik, "DoklRada");
    const QString cislo = TextDeniku(denik, "DoklCislo");
    const QString doklad = TextDeniku(denik, "Doklad");
    const int klic = denik->FieldByName(QStringLiteral("Klic"))->AsInteger();
    TAgendyProvider &agendy = AgendyProvider();
    QString nazev;
    bool nalezeno = false;
    if (agenda == u"P" || agenda == u"ID") {
        const bool pokladna = agenda == u"P";
        nazev = pokladna ? l->Texty().Pokladna : QStringLiteral("Interní doklady");
        if (!(pokladna ? agendy.ShowCPokladna() : agendy.ShowCIntDokl()))
            return NeniKDispozici(nazev);
        AgendaVse(pokladna ? kOknoCPokladna : kOknoCIntDokl);
        // The cast gives both branches of the conditional the common type TTable.
        nalezeno = NajdiVAgende(pokladna ? static_cast<TTable *>(c->taPokladna) : c->taIntDokl,
                                QStringLiteral("DoklRada;DoklCislo"), {rada, cislo});
    } else if (agenda == u"B") {
        nazev = QStringLiteral("Bankovní výpisy");
        // The window with all series on its items page, at the statement; a statement whose
        // header is gone is not reported, only a missing item.
        if (!OtevriDokladVAgende(agenda, doklad, QString()) && !agendy.ShowCBanka())
            return NeniKDispozici(nazev);
        // Series and number identify only the statement; Klic picks the item within it.
        nalezeno = NajdiVAgende(c->taBankaP, QStringLiteral("DoklRada;DoklCislo;Klic"), {rada, cislo, klic});
    } else if (agenda == u"PZ") {
        nazev = l->Texty().PohledavkyAZavazky;
        if (!agendy.ShowCPZ())
            return NeniKDispozici(nazev);
        AgendaVse(kOknoCPZ);
        // In this table the journal's series and number are matched against DoklSRada and
        // DoklSCislo, not DoklRada and DoklCislo.
        nalezeno = NajdiVAgende(c->taPZ, QStringLiteral("DoklSRada;DoklSCislo"), {rada, cislo});
    } else {
        // Any other agenda code means there is no window to open, and the return skips the "not
        // found" warning below.
        MsgWarning(Titulek(), QStringLiteral("Záznam byl pořízen přímo do deníku, nemá odpovídající záznam v "
                                             "prvotní evidenci"));
        return;
    }
    if (!nalezeno)
        MsgWarning(Titulek(), QStringLiteral("V agendě %1 není odpovídající záznam").arg(nazev));
}

// ---- split rows ------------------------------------------------------------------------------------

bool TfmCDenik::MaxPoradi(int &poradi) const {
    // Finds the highest Poradi among the rows with the current row's series, number and Klic. With
    // rows 0, 1 and 2 it gives 2, and the next split row gets 3. The result is valid only when
    // true is returned.
    poradi = 0;
    TTable *denik = DokladyTable();
    try {
        TQuery query;
        // A table name cannot be an SQL parameter, so it is put into the text; the three values go
        // in as parameters.
        query.SQL().SetText(
            QStringLiteral("SELECT MAX(Poradi) FROM %1 WHERE DoklRada = :Rada and DoklCislo = "
                           ":Cislo and Klic = :Klic")
                .arg(SQLTableName(denik)));
        query.ParamByName(QStringLiteral("Rada")).SetAsString(TextDeniku(denik, "DoklRada"));
        query.ParamByName(QStringLiteral("Cislo")).SetAsString(TextDeniku(denik, "DoklCislo"));
        query.ParamByName(QStringLiteral("Klic"))
            .SetAsInteger(denik->FieldByName(QStringLiteral("Klic"))->AsInteger());
        query.Open();
        // MAX without grouping always returns one row, so the first field can be read without a
        // test for an empty result.
        poradi = query.Fields()[0]->AsInteger();
        return true;
    } catch (const std::exception &e) {
        // The error ends here with a log line and a message; false makes Rozuctovani stop before
        // it inserts anything.
        qCWarning(lcAgendas).noquote() << "highest split row:" << MessageOf(e);
        MsgError(Titulek(), QStringLiteral("Nelze zjistit pořadí rozúčtování dokladu: %1").arg(MessageOf(e)));
        return false;
    }
}

// Adds a row for splitting the current document: it copies the identifying fields and takes the
// next free Poradi. Accounts, text and amount are not copied, and the row is not posted here.
void TfmCDenik::Rozuctovani() {
    TdmC *c = dmC();
    TTable *denik = DokladyTable();
    if (!c || !denik || !denik->Active() || denik->IsEmpty())
        return;
    // An unsaved change has to be settled by the user first, since the insert leaves the current
    // row.
    if (denik->State() != dsBrowse) {
        MsgWarning(Titulek(),
                   QStringLiteral("Záznam není uložen. Před rozúčtováním dokladu nejprve uložte změny v "
                                  "rozpracovaném záznamu."));
        return;
    }
    int poradi = 0;
    if (!MaxPoradi(poradi))
        return;
    const char *const pole[] = {"DoklRada", "DoklCislo",  "Doklad", "Agenda",
                                "Druh",     "SmerPlatby", "Klic",   "KdyUcPripad"};
    // The values are read before InsertSplitRow, because afterwards the table's current row is the
    // new one.
    QVariantList hodnoty;
    for (const char *name : pole)
        hodnoty << denik->FieldByName(QLatin1String(name))->AsVariant();
    c->InsertSplitRow();
    // The line's own designation, already split into its series and number: the rule that
    // splits a typed one is held off while it is copied.
    TField *doklad = denik->FieldByName(QStringLiteral("Doklad"));
    const auto rozdeleni = doklad->OnChange;
    const bool pravidla = c->PravidlaDenikuZapnuta;
    c->PravidlaDenikuZapnuta = false;
    // Otherwise writing Doklad would run the splitting rule over the DoklRada and DoklCislo copied
    // just before it.
    doklad->OnChange = nullptr;
    try {
        for (qsizetype i = 0; i < hodnoty.size(); ++i)
            denik->FieldByName(QLatin1String(pole[i]))->SetAsVariant(hodnoty[i]);
        denik->FieldByName(QStringLiteral("Poradi"))->SetAsInteger(poradi + 1);
    } catch (...) {
        doklad->OnChange = rozdeleni;
        c->PravidlaDenikuZapnuta = pravidla;
        throw;
    }
    doklad->OnChange = rozdeleni;
    c->PravidlaDenikuZapnuta = pravidla;
}

// ---- balances and export ----------------------------------------------------------------------------

void TfmCDenik::ZustatkyUctu() {
    TdmL *l = dmL();
    TTable *denik = DokladyTable();
    if (!l || !denik || !denik->Active() || denik->IsEmpty())
        return;
    // Balances are not computed while the chart of accounts holds an unsaved record.
    if (l->taRozvrh->State() == dsEdit || l->taRozvrh->State() == dsInsert) {
        MsgError(BaseCaption(),
                 QStringLiteral("Operaci nelze provést, v účtovém rozvrhu je neuložený záznam. Uložte "
                                "nejprve rozpracovaný záznam v účtovém rozvrhu."));
        return;
    }
    const TField *datum = denik->FieldByName(QStringLiteral("KdyUcPripad"));
    const TDateTime k = datum->AsDateTime();
    const QString md = TextDeniku(denik, "UcetMD");
    const QString d = TextDeniku(denik, "UcetD");
    // The arg call with several strings replaces all the places in one pass, so a percent sign
    // inside a value is not taken for a place. Both balances are as of the row's KdyUcPripad.
    MsgInfo(Titulek(), QStringLiteral("Zůstatek na účtech k %1:\r\n\r\n%2 ... %3\r\n%4 ... %5")
                           .arg(datum->AsString(), UcetNaSest(md), FormatCisloN(ZustatekUctu(md, k), 9),
                                UcetNaSest(d), FormatCisloN(ZustatekUctu(d, k), 9)));
}

void TfmCDenik::ExportDATEV() {
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Datové soubory formátu DATEV (*)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (DialogService::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Only the folder of the chosen file goes to the export; the typed name is dropped. Choosing
    // /data/ucto/export passes /data/ucto.
    const QString slozka = QFileInfo(dialog.selectedFiles().constFirst()).absolutePath();
    try {
        FormsProviders().ImportExport().ExportDATEV(slozka);
    } catch (const EAbort &) {
        // An abort passes on without the message below, which is meant for real export errors;
        // this handler must therefore stand before the general one.
        throw;
    } catch (const std::exception &e) {
        MsgError(BaseCaption(), QStringLiteral("Chyba při exportu do formátu DATEV (%1)").arg(MessageOf(e)));
    }
}

// ---- opener ------------------------------------------------------------------------------------------

TfmCDenik *fmCDenik() {
    return OpenForm<TfmCDenik>();
}

void RegisterCDenikForm(TFormsHost &host) {
    // Only the creator is stored under the class name; the window is built when the host calls it.
    host.RegisterAgendaForm(QLatin1String(kOknoCDenik),
                            [] { return static_cast<TfmAbs *>(CreateForm<TfmCDenik>()); });
}
