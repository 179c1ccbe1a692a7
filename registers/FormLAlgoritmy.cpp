/*
 * Runs the register window over the algorithms table and hands its statements to the engine behind
 * VypocetVykazuProvider. A recalculation refuses to start during an unsaved edit, takes its period
 * from the company record, remembers the current row by primary key, lets the engine work, then
 * refreshes the table and goes to the remembered or the failing row. Completing from templates
 * takes another path: a catalogue lists the codes of a year, the user ticks some of them, and the
 * engine copies those into the directory of dbS. FormCreate builds the menu actions and joins the
 * notification hub, which FormDestroy leaves again.
 */
#include "registers/FormLAlgoritmy.h"

#include "forms/SmallDialogs.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "lib/RecordKeys.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/sql/TQuery.h"
#include "platform/ui/ControlEvents.h"
#include "registers/DmL.h"
#include "registers/LFormulare.h"
#include "registers/LRegisterForms.h"
#include "registers/RegisterServices.h"
#include "registers/StatementCatalogue.h"
#include "registers/StatementEngine.h"
#include "system/FolderLayout.h"
#include "system/NotifyEvents.h"
#include "system/RightsCatalogue.h"
#include "system/WindowNames.h"

#include "ui_FormLAlgoritmy.h"

#include <QtWidgets/QMenu>

namespace {

// Joining and leaving the hub must pass the same mask, so both calls take it from here.
constexpr unsigned kAlgoritmyHub = nh::FirstFour;

// Gives 0.0 when the company table is closed, the field does not exist or it is null, so callers
// need no checks of their own before passing the date on.
TDateTime DatumFirmy(TdmL &l, const char *field) {
    TField *f = l.taFirma->Active() ? l.taFirma->FindField(QLatin1String(field)) : nullptr;
    return TDateTime(f && !f->IsNull() ? f->AsDateTime().value() : 0.0);
}

QString VysledekPrepoctu(const QString &vykazId, const QString &zprava) {
    return QStringLiteral("Proběhl přepočet výkazu %1.\n\n%2").arg(vykazId, zprava);
}

} // namespace

TfmLAlgoritmy *fmLAlgoritmy() {
    return OpenForm<TfmLAlgoritmy>();
}

TfmLAlgoritmy::TfmLAlgoritmy()
    : TfmGRegistr(ModulL().dsAlgoritmy, EntitaAlgoritmyVykazu,
                  {{"VykazId", 50}, {"Radek", 50}, {"Spec", 40}, {"Oznaceni", 70}, {"Text", 320}}),
      m_detail(std::make_unique<Ui::fmLAlgoritmy>()) {
    setObjectName(QStringLiteral("fmLAlgoritmy"));
    setWindowTitle(QStringLiteral("Algoritmy výkazů"));
}

TfmLAlgoritmy::~TfmLAlgoritmy() = default;

void TfmLAlgoritmy::SetupDetail(QWidget *contents) {
    SetupDetailUi(*m_detail, contents);
    // The minimum height is read after SetupDetailUi has filled the panel, so the split leaves
    // room for the controls just created.
    SetSplitPos(contents->minimumHeight());
}

void TfmLAlgoritmy::FormCreate() {
    // The module opens the algorithms only for the window and the statements.
    if (!ModulL().taAlgoritmy->Active())
        ModulL().taAlgoritmy->Open();
    TfmGRegistr::FormCreate();
    // Makes an action owned by the window and returns it even when there is no functions menu; the
    // member pointers are therefore set once FormCreate has run, whatever menus the window has.
    const auto item = [this](const char *name, const char *caption, auto action) {
        auto *a = new QAction(QString::fromUtf8(caption), this);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this,
                [this, action] { RunGuarded([this, action] { action(this); }); });
        if (QMenu *functions = FunctionsMenu())
            functions->addAction(a);
        return a;
    };
    m_miPrepocetVykazu =
        item("miPrepocetVykazu", "&Přepočíst výkaz", [](TfmLAlgoritmy *f) { f->PrepocetVykazu(); });
    m_miPrepocetVsech =
        item("miPrepocetVsech", "Př&epočíst všechny výkazy", [](TfmLAlgoritmy *f) { f->PrepocetVsech(); });
    m_miDoplnit2001 = item("miDoplnit2001", "&Doplnit algoritmy pro rok 2001",
                           [](TfmLAlgoritmy *f) { f->DoplnitAlgoritmy(2001); });
    m_miDoplnit2002 = item("miDoplnit2002", "D&oplnit algortimy pro rok 2002",
                           [](TfmLAlgoritmy *f) { f->DoplnitAlgoritmy(2002); });
    // The current record may have moved since the menu was last open, so the caption naming its
    // statement is renewed each time.
    if (QMenu *functions = FunctionsMenu())
        connect(functions, &QMenu::aboutToShow, this, [this] { NastavTitulekPrepoctu(); });
    HubL(this, m_source, kAlgoritmyHub, true);
    // The actions exist only now, so their enabled state is set here. UpdateMenus skips null
    // pointers, which covers a call made before this point.
    UpdateMenus();
}

void TfmLAlgoritmy::FormDestroy() {
    HubL(this, m_source, kAlgoritmyHub, false);
    TfmGRegistr::FormDestroy();
}

void TfmLAlgoritmy::CompanyChanged() {
    TfmGRegistr::CompanyChanged();
    if (!TdmL::JePodvojne())
        CloseForm();
}

void TfmLAlgoritmy::UpdateMenus() {
    TfmGRegistr::UpdateMenus();
    // Without the statements engine nothing of it is offered.
    const bool engine = VypocetVykazuProvider().Dostupny();
    for (QAction *a : {m_miPrepocetVykazu, m_miPrepocetVsech, m_miDoplnit2001, m_miDoplnit2002})
        if (a)
            a->setEnabled(engine);
}

void TfmLAlgoritmy::PopupPrepare(QWidget *opener) {
    NastavTitulekPrepoctu();
    TfmGRegistr::PopupPrepare(opener);
}

// A record with VykazId "R1" gives "Přepočíst výkaz R1". While the dataset is closed the item
// keeps its last caption.
void TfmLAlgoritmy::NastavTitulekPrepoctu() {
    TDataSet *t = m_source->DataSet();
    if (m_miPrepocetVykazu && t && t->Active())
        m_miPrepocetVykazu->setText(QStringLiteral("Přepočíst výkaz ") +
                                    t->FieldByName(QStringLiteral("VykazId"))->AsString());
}

// Counts dsSetKey along with edit and insert, since in all three the buffer holds input not yet
// stored. Both recalculations refuse to start then, because they end with a refresh and a move to
// a row.
bool TfmLAlgoritmy::Edituje() const {
    const TDataSet *t = m_source->DataSet();
    return t && (t->State() == dsEdit || t->State() == dsInsert || t->State() == dsSetKey);
}

void TfmLAlgoritmy::PrepocetVykazu() {
    TdmL &l = ModulL();
    TFTable *t = l.taAlgoritmy;
    // Copied before the run: the closing message needs it after the refresh, when another record
    // may be current.
    const QString vykazId = t->FieldByName(QStringLiteral("VykazId"))->AsString();
    if (Edituje()) {
        MsgInfo(QString(),
                QStringLiteral("Výpočet algoritmu %1 nelze provést.\nUložte nejprve změněný záznam.")
                    .arg(vykazId));
        return;
    }
    const QString pozice = GetPrimaryKeyStr(t);
    TDateTime od = DatumFirmy(l, "SledovaneObdobiOd"), doDne = DatumFirmy(l, "SledovaneObdobiDo");
    // Starting from the current key means that a failed run which leaves radek untouched still
    // brings the window back to the same row.
    QString radek = pozice, zprava;
    const bool ok = VypocetVykazuProvider().SpustAlgoritmus(od, doDne, vykazId, radek, zprava,
                                                            FormsHost().Settings().V1000());
    // The engine wrote the values; the window shows them at the record it had, or at the row
    // where the computation failed (the engine leaves radek alone when nothing was computed).
    t->Refresh();
    LocatePrimaryKeyStr(t, ok ? pozice : radek);
    if (ok)
        MsgInfo(QString(), VysledekPrepoctu(vykazId, zprava));
}

void TfmLAlgoritmy::PrepocetVsech() {
    if (Edituje()) {
        MsgInfo(QString(),
                QStringLiteral("Výpočet algoritmů nelze provést.\nUložte nejprve změněný záznam."));
        return;
    }
    TdmL &l = ModulL();
    TFTable *t = l.taAlgoritmy;
    const QString pozice = GetPrimaryKeyStr(t);
    // Where the window goes afterwards: back to its record, or to the row of a failure.
    QString cil = pozice;
    // Grouping yields each statement once, however many lines it has: rows R1, R1, R2 give two
    // runs. A query of its own also keeps the loop independent of the window's table, whose
    // position may change meanwhile.
    TQuery quVykazy;
    quVykazy.setObjectName(QStringLiteral("quVykazy"));
    quVykazy.SetDatabaseName(t->DatabaseName());
    quVykazy.SQL().Add(QStringLiteral("SELECT VykazId"));
    quVykazy.SQL().Add(QStringLiteral("FROM LAlgorit.db"));
    quVykazy.SQL().Add(QStringLiteral("GROUP BY VykazId"));
    // Takes cil by reference, so it goes wherever the loop left it. The query is closed before the
    // table is refreshed, and both the normal end and the exception path use this one routine.
    const auto zpet = [&] {
        quVykazy.Close();
        t->Refresh();
        LocatePrimaryKeyStr(t, cil);
    };
    try {
        quVykazy.Open();
        // The dates are declared outside the loop so that a change made during one run carries
        // over to the next, while radek and zprava start afresh for each statement.
        TDateTime od = DatumFirmy(l, "SledovaneObdobiOd"), doDne = DatumFirmy(l, "SledovaneObdobiDo");
        const bool v1000 = FormsHost().Settings().V1000();
        for (quVykazy.First(); !quVykazy.Eof(); quVykazy.Next()) {
            const QString vykazId = quVykazy.FieldByName(QStringLiteral("VykazId"))->AsString();
            QString radek = pozice, zprava;
            if (!VypocetVykazuProvider().SpustAlgoritmus(od, doDne, vykazId, radek, zprava, v1000)) {
                // The break skips the remaining statements; nothing here undoes those already
                // computed.
                cil = radek;
                break;
            }
            MsgInfo(QString(), VysledekPrepoctu(vykazId, zprava));
        }
    } catch (...) {
        // An exception finds cil still holding the original key, because only the failure branch
        // changes it and that leaves the loop at once. The window is restored first, then the
        // error travels on.
        zpet();
        throw;
    }
    zpet();
}

void TfmLAlgoritmy::DoplnitAlgoritmy(int rok) {
    TdmL &l = ModulL();
    TKatalogVykazuProvider &katalog = KatalogVykazuProvider();
    const QStringList kody = katalog.KodyRoku(rok);
    std::vector<TVyberItem> items;
    std::vector<bool> existuje;
    for (const QString &kod : kody) {
        const bool ma = PocetZaznamuSQL(l.taAlgoritmy, QStringLiteral("VykazId = :VykazId"), {kod}) > 0;
        existuje.push_back(ma);
        // The 1 ticks a missing statement in advance and the 0 leaves an existing one unticked, so
        // accepting the list unchanged only adds and replaces nothing.
        items.push_back({kod + QStringLiteral(" - ") + katalog.NazevVykazu(kod), ma ? 0 : 1});
    }
    const QString titulek = QStringLiteral("Doplnit algoritmy pro rok %1").arg(rok);
    if (!VyberMzN(titulek,
                  QStringLiteral(
                      "Vyberte algoritmy, které chcete doplnit.\n\nChybějící algoritmy k doplnění jsou již "
                      "zaškrtnuty. Pokud vyberete existující algoritmus,\nbude tento smazán a nahrazen "
                      "vzorovým."),
                  items, false, true))
        return;
    // kody, items and existuje share one index per statement, and the choice is read back by it,
    // so the three must stay in the same order. vybrane collects bare codes for the engine,
    // existujici the display texts for the question.
    QStringList vybrane, existujici;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!items[i].Value)
            continue;
        vybrane << kody[int(i)];
        if (existuje[i])
            existujici << items[i].Text;
    }
    if (vybrane.isEmpty())
        return;
    // The question comes only if an existing statement was ticked. Answering no does not cancel:
    // the copy still runs with prepsat false.
    bool prepsat = false;
    if (!existujici.isEmpty())
        prepsat =
            MsgQuestion(titulek,
                        QStringLiteral("Uvedené algoritmy v tabulce algoritmů již existují.\r\r%1\r\rChcete "
                                       "přepsat uvedené algoritmy?")
                            .arg(existujici.join(QLatin1Char('\r'))),
                        mb::YESNO) == IDYES;
    const QString typ = TdmL::TypOrganizace();
    // Only 2001 has a template folder chosen by year; the other command uses the folder of the
    // organisation type alone.
    const QString vzory = rok == 2001 ? GetNovaTypRokDir(typ, 2001) : GetNovaTypDir(typ);
    VypocetVykazuProvider().KopirujAlgoritmy(JoinPath(vzory, QStringLiteral("LDATA/S")), vybrane, prepsat,
                                             l.dbS->Directory());
    RefreshData();
}

TfmAbs *TfmLAlgoritmy::FindAgendaForm(const QString &className, bool open, bool *alreadyOpen,
                                      bool *known) const {
    return NajdiLFormularOkna(className, open, alreadyOpen, known);
}

void RegisterLAlgoritmyForm(TFormsHost &host) {
    host.RegisterAgendaForm(QLatin1String(kOknoLAlgoritmy),
                            [] { return static_cast<TfmAbs *>(CreateForm<TfmLAlgoritmy>()); });
}
