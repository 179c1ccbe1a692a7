/*
 * Shows and edits the journal rows of the host window's current document on a page embedded in
 * that window. The rows are worked on in a private table, which NactiRadky fills from the journal
 * and the table's events keep in step with it: the Before handlers check a change, write it to the
 * journal and abort it on refusal, the After handlers recount what remains to be posted.
 * VytvorZauctovani builds the page in a fixed order (host fields, work table, embedding, loading),
 * because the table's name and the rows depend on the host. ZrusZauctovani undoes the embedding
 * before it frees the page, and the destructor then drops the work table.
 */
#include "agendas/FormZauctovani.h"

#include "accounting/CashRecordValues.h"
#include "accounting/DmC.h"
#include "agendas/Logging.h"
#include "agendas/ZapisZauctovani.h"
#include "forms/FormAbsDb.h"
#include "forms/FormsHost.h"
#include "forms/Nesrovnalosti.h"
#include "forms/StatusPanels.h"
#include "lib/DataSetUtils.h"
#include "lib/EngineSettings.h"
#include "lib/FDBGrid.h"
#include "lib/FTable.h"
#include "lib/FieldsInfo.h"
#include "lib/MessageBoxes.h"
#include "lib/NumberUtils.h"
#include "lib/SqlTexts.h"
#include "lib/StoreEvents.h"
#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TNumericFields.h"
#include "platform/sql/TQuery.h"
#include "platform/ui/ControlEvents.h"
#include "platform/ui/FieldDataLink.h"
#include "registers/DmL.h"
#include "registers/DocumentNumbers.h"
#include "registers/RegisterChecks.h"
#include "registers/RegisterServices.h"
#include "system/DataModules.h"
#include "system/DmG.h"
#include "system/MasterUpdate.h"
#include "system/SystemApp.h"

#include "ui_FormZauctovani.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace {

const QString kDoklRada = QStringLiteral("DoklRada");
const QString kDoklCislo = QStringLiteral("DoklCislo");
const QString kKlic = QStringLiteral("Klic");
const QString kPoradi = QStringLiteral("Poradi");
const QString kCelkem = QStringLiteral("Celkem");

// The widths the page's columns are designed with; the others keep the grid's own.
struct SirkaSloupce {
    const char *pole;
    int sirka;
};
// Widths in pixels, applied in NastavPodleSlovniku, where a column for a short code may get more
// than its number here but not less.
constexpr SirkaSloupce kSirkySloupcu[] = {{"UcetMD", 52}, {"Vykon", 44}, {"Text", 135}, {"Poznamka", 74}};

// The fields a new row takes from the host document when the grid asks for a default.
constexpr const char *kVychoziZHostitele[] = {"UcetMD",  "UcetD", "Stredisko", "Vykon",
                                              "Zakazka", "Text",  "Poznamka"};

// "%8.2f" as the system prints amounts: width 8, two decimals and a decimal comma.
QString Castka82(double castka) {
    // The width is a minimum, so a longer amount is not cut: 12.5 gives "   12,50" and 1234567.5
    // gives "1234567,50". QString::arg writes a decimal point whatever the locale, hence the
    // replacement.
    return QStringLiteral("%1").arg(castka, 8, 'f', 2).replace(u'.', u',');
}

// A host document need not have every field; a missing one reads as an empty text, so callers pass
// fields of m_pole untested.
QString Text(const TField *field) {
    return field ? field->AsString() : QString();
}

} // namespace

// Only makes the objects. The table has no name, no fields and no file until OtevriTabulku runs,
// which needs m_host.
TfmZauctovani::TfmZauctovani() : m_ui(std::make_unique<Ui::fmZauctovani>()) {
    setObjectName(QStringLiteral("fmZauctovani"));
    m_taZauctovani = new TFTable(this);
    m_taZauctovani->setObjectName(QStringLiteral("taZauctovani"));
    m_dsZauctovani = new TDataSource(this);
    m_dsZauctovani->setObjectName(QStringLiteral("dsZauctovani"));
    m_dsZauctovani->SetDataSet(m_taZauctovani);
    m_fiZauctovani = std::make_unique<TFFieldsInfo>();
    m_fiZauctovani->setObjectName(QStringLiteral("fiZauctovani"));
}

// The grid and the field info let go of the data source before the table closes. Errors of the
// closing are logged and go no further, because an exception leaving a destructor would end the
// program.
TfmZauctovani::~TfmZauctovani() {
    // The grid is gone already when the host went before the page.
    if (m_grid)
        m_grid->SetDataSource(nullptr);
    m_fiZauctovani->SetDataSource(nullptr);
    if (!m_taZauctovani->Active())
        return;
    try {
        // A row still being typed is dropped, not posted, since a post here would start the checks
        // and the journal write of PredUlozenim in the middle of destruction.
        if (m_taZauctovani->State() == dsEdit || m_taZauctovani->State() == dsInsert)
            m_taZauctovani->Cancel();
        m_taZauctovani->Close();
        m_taZauctovani->DeleteTable();
    } catch (const std::exception &e) {
        qCWarning(lcAgendas).noquote()
            << "posting page table" << m_taZauctovani->TableName() << ":" << MessageOf(e);
    }
}

QLabel *TfmZauctovani::laZbyva() const {
    return m_ui->laZbyva;
}

TFDBGrid *TfmZauctovani::FDBGridZauctovani() const {
    return m_ui->FDBGridZauctovani;
}

void TfmZauctovani::SetupDesign() {
    TfmAbsPage::SetupDesign();
    QWidget *contents = sbAllPage()->widget();
    m_ui->setupUi(contents);
    // The design's root names the page; the carrier keeps its own name.
    contents->setObjectName(QStringLiteral("sbAllPageContents"));
    TFDBGrid *grid = m_ui->FDBGridZauctovani;
    // The grid and its scroll box move into the host's panel and can be destroyed there before the
    // page, so they are remembered apart from m_ui, and the destructor and ZrusZauctovani test
    // them before use.
    m_grid = grid;
    m_box = sbAllPage();
    // A double click leads back to the host's first tab.
    connect(grid, &QAbstractItemView::doubleClicked, this, [this] {
        RunGuarded([this] {
            if (m_host && m_host->TabSet1()->count() > 0)
                m_host->TabSet1()->setCurrentIndex(0);
        });
    });
    // The corner of the grid: Shift with the left button toggles the multi-line header, the left
    // button alone opens the host's view editor, other buttons do nothing.
    grid->OnUpperLeftClick = [this, grid](Qt::MouseButton button, Qt::KeyboardModifiers shift) {
        if (button != Qt::LeftButton)
            return;
        if (shift & Qt::ShiftModifier)
            grid->SetMultiLineHeader(!grid->MultiLineHeader());
        else if (m_host)
            RunGuarded([this] { m_host->ShowViewEditor(0); });
    };
    grid->OnDefaultDBValue = [this](QObject *, TDataSet *, TField *field) { VychoziHodnota(field); };
    // The focus is watched for the whole application because it also moves between the grid and
    // the editors inside it; OpustenaMrizka picks out the moves that really leave the grid.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *old, QWidget *now) { OpustenaMrizka(old, now); });
}

void TfmZauctovani::FormCreate() {
    TfmAbsPage::FormCreate();
    BindDataControls(sbAllPage()->widget(), std::vector<TDataSource *>{m_dsZauctovani});
    m_ui->FDBGridZauctovani->SetFieldsInfo(m_fiZauctovani.get());
}

// Heads the page's messages. The host's base caption is preferred and its window title stands in
// when that is empty.
QString TfmZauctovani::Titulek() const {
    const QString host =
        m_host ? (m_host->BaseCaption().isEmpty() ? m_host->windowTitle() : m_host->BaseCaption())
               : QString();
    return host + QStringLiteral(" - ") + QStringLiteral("zaúčtování");
}

TField *TfmZauctovani::Pole(const char *name) const {
    return m_taZauctovani->FieldByName(QLatin1String(name));
}

// Keeps the type of the value, as the date in KdyUcPripad needs, where Text would make a string of
// it. A missing field gives an invalid variant.
QVariant TfmZauctovani::HodnotaHostitele(TField *field) const {
    return field ? field->AsVariant() : QVariant();
}

// Without an amount field the document counts as 0, so posted rows of 100 in all would leave
// m_zbyva at -100.
double TfmZauctovani::CastkaDokladu() const {
    return m_pole.Castka ? FieldAsFloat(m_pole.Castka) : 0;
}

// ---- the work table --------------------------------------------------------------------------------

void TfmZauctovani::OtevriTabulku() {
    // Order matters here: the file is created, the fields are made, the driver is set, the
    // handlers are attached and only then is the table opened for work.
    const QString folder = FormsHost().PrivateDir();
    const QString name = m_host->GetPostingTableName();
    TFTable *t = m_taZauctovani;
    t->SetDatabaseName(folder);
    t->SetTableName(name);
    // A table found under the name is deleted with its rows, so the host's name for it must not
    // belong to another page that is still open.
    if (t->Exists())
        t->DeleteTable();
    VytvorTabulkuZauctovani(folder, name);
    // The fields are made while the table is closed and outlast the Close below, so the formats
    // and handlers set on them still hold after the second Open.
    CreatePersistentFields(t);
    for (const char *amount : {"Celkem", "DPH"})
        if (auto *field = qobject_cast<TNumericField *>(Pole(amount))) {
            field->SetDisplayFormat(QStringLiteral("#0.00"));
            field->SetEditFormat(QStringLiteral("#0.00"));
        }
    // The driver is set on the exclusively open table; the page then works on it shared, since
    // its own statements (sums, counts) read it beside the page's cursor.
    t->SetExclusive(true);
    t->Open();
    SetCzechLanguageDriver(t);
    t->Close();
    t->SetExclusive(false);
    t->SetConfirmUsrPost(FormsHost().Settings().ConfPost());
    // Deleting asks for confirmation whatever the settings say, while saving follows them.
    // NactiRadky turns both off while it fills the table.
    t->SetConfirmUsrDelete(true);
    // A Before handler stops the operation by throwing EAbort. The journal is written in
    // BeforePost and BeforeDelete, so a refused write leaves the work table's row unsaved or
    // undeleted; the After handlers run only once the table has really changed.
    t->OnNewRecord = [this](TDataSet *) { NovyRadek(); };
    t->BeforeInsert = [this](TDataSet *) { PredVlozenim(); };
    t->BeforeEdit = [this](TDataSet *) { PredEditaci(); };
    t->BeforePost = [this](TDataSet *) { PredUlozenim(); };
    t->AfterPost = [this](TDataSet *) { PoZmene(); };
    t->BeforeDelete = [this](TDataSet *) { PredSmazanim(); };
    t->AfterDelete = [this](TDataSet *) { PoZmene(); };
    // The payment direction follows the kind of posting: it is looked up in the list of kinds
    // whenever Druh changes, and an empty Druh empties it too.
    Pole("Druh")->OnChange = [this](TField *field) {
        QString smer;
        if (TdmL *l = dmL(); l && !field->AsString().isEmpty())
            smer = LookupEx(l->taDruhy, QStringLiteral("Druh"), field->AsString(),
                            QStringLiteral("SmerPlatby"), QString(), true, true)
                       .toString();
        Pole("SmerPlatby")->SetAsString(smer);
    };
    Pole("DokladS")->OnChange = [this](TField *field) {
        if (TdmL *l = dmL())
            l->OznaceniDokladuNaRaduACislo(field, Titulek(), Pole("DoklSCislo"), Pole("DoklSRada"));
    };
    Pole("KdyUcPripad")->OnSetText = TdmL::DatumSetText;
    // The fields whose content KontrolaRadku checks are also checked singly as they are entered;
    // PredUlozenim repeats the checks for the whole row. ZacniKontroly comes first because
    // KontrolaRadku only appends to Errors.
    for (const char *name : {"VarSym", "Druh", "UcetMD", "UcetD"})
        Pole(name)->OnValidate = [this](TField *field) {
            OverZadanePole(
                field,
                [this](TField *f) {
                    ZacniKontroly();
                    KontrolaRadku(SystemApp().DataModules().Errors, f);
                },
                Titulek());
        };
    t->Open();
    m_fiZauctovani->SetDataSource(m_dsZauctovani);
}

void TfmZauctovani::NastavPodleSlovniku() {
    // Needs the fields made by OtevriTabulku and the host already set. Without the global data
    // module the labels and tags stay as they are and only the grid's columns are arranged.
    TFTable *t = m_taZauctovani;
    if (TdmG *g = GlobalDataModule()) {
        const QString label = g->PopisTabulky(t);
        t->SetDisplayLabel(label.isEmpty() ? t->TableName() : label);
        for (TField *field : t->Fields()) {
            // The search also places taFields on the found record, from which the label and the
            // lookup settings are read next. Fields the dictionary does not know are left alone.
            if (!g->NajdiMetadataPole(t->TableName(), field->FieldName()))
                continue;
            field->SetDisplayLabel(g->taFields->FieldByName(QStringLiteral("DisplayLabel"))->AsString());
            // A field with a lookup window: the document's own one ("IDE"), or a register window
            // that the host's finder knows.
            const QString form = g->taFields->FieldByName(QStringLiteral("LKForm"))->AsString();
            const QString keys = g->taFields->FieldByName(QStringLiteral("LKFields"))->AsString();
            bool known = form.compare(QStringLiteral("IDE"), Qt::CaseInsensitive) == 0;
            if (!known && !form.isEmpty() && !keys.isEmpty() && m_host)
                m_host->FindAgendaForm(form, false, nullptr, &known);
            // A tag of 1 marks a field that has a lookup window. A register window counts only if
            // the dictionary names both its form and its fields and the host finds the form.
            field->SetTag(known ? 1 : 0);
        }
    }
    TFDBGrid *grid = m_ui->FDBGridZauctovani;
    KeepDictionaryColumns(grid);
    // A short code (an account, a performance) shows whole also in a font wider than the widths
    // were chosen for.
    for (const SirkaSloupce &s : kSirkySloupcu)
        for (int c = 0; c < grid->GridModel()->ColumnCount(); ++c)
            if (TField *f = grid->GridModel()->ColumnField(c); f && f->FieldName() == QLatin1String(s.pole)) {
                // Codes of up to 6 characters are measured in the grid's font, with 8 pixels
                // added. If a digit is 9 pixels wide, a code of 6 needs 6 * 9 + 8 = 62, which
                // beats the 52 set for UcetMD; for longer fields kod is 0 and the set width
                // stands.
                const int kod =
                    f->Size() <= 6 ? grid->fontMetrics().horizontalAdvance(QString(f->Size(), u'0')) + 8 : 0;
                grid->setColumnWidth(c, std::max(s.sirka, kod));
            }
}

// ---- loading -----------------------------------------------------------------------------------------

void TfmZauctovani::NactiZauctovani() {
    // The rows come first, because ZobrazStav reads the m_zbyva they leave and asks whether the
    // table is empty.
    NactiRadky();
    ZobrazStav();
    // Only read for a user who may write no journal row.
    if (TdmC *c = dmC())
        m_ui->FDBGridZauctovani->SetReadOnly(!TZapisZauctovani(*c).OdmitnutiNoveho().isEmpty());
}

void TfmZauctovani::NactiRadky() {
    // Starts from the document's amount and takes off each journal row copied: 1210.00 with rows
    // of 1000.00 and 210.00 leaves 0. With the table closed or no accounting module nothing is
    // read and the whole amount remains.
    long double castka = CastkaDokladu();
    TFTable *t = m_taZauctovani;
    TdmC *c = dmC();
    if (t->Active() && c) {
        const WaitCursor wait;
        const ControlsDisabled quiet(t);
        TStoreEvents store(t);
        // With the table's events attached, every copied row would go through PredUlozenim and be
        // written to the journal again, and PoZmene would run once per row.
        store.DetachAll();
        const bool potvrditUlozeni = t->ConfirmUsrPost(), potvrditSmazani = t->ConfirmUsrDelete();
        t->SetConfirmUsrPost(false);
        t->SetConfirmUsrDelete(false);
        // Called on both ways out, so a failed load does not leave the page without its
        // confirmations and its link to the journal.
        const auto obnov = [&] {
            t->SetConfirmUsrPost(potvrditUlozeni);
            t->SetConfirmUsrDelete(potvrditSmazani);
            store.AttachAll();
        };
        try {
            // A row left in edit or insert is discarded before the table is emptied.
            if (t->State() != dsBrowse)
                t->Cancel();
            t->EmptyTable();
            // A cursor of its own, so the range and the movement do not disturb taDenik, which
            // other code may be using.
            std::unique_ptr<TTable> denik = CreateTableLike(c->taDenik);
            denik->Open();
            // Equal lower and upper bounds select exactly the rows of one series, number and Klic,
            // so the key in use must begin with these three fields in this order. A host without
            // Klic uses 0.
            const QVariantList radek{Text(m_pole.Rada), Text(m_pole.Cislo),
                                     m_pole.Klic ? m_pole.Klic->AsInteger() : 0};
            denik->SetRange(radek, radek);
            for (denik->First(); !denik->Eof(); denik->Next()) {
                t->Append();
                CopyFieldValues(denik.get(), t);
                t->Post();
                castka -= FieldAsFloat(denik->FieldByName(kCelkem));
            }
            t->First();
        } catch (...) {
            obnov();
            throw;
        }
        obnov();
    }
    // ZobrazStav compares m_zbyva with zero, which holds only after rounding: 0.3 less 0.1 and 0.2
    // leaves a tiny remnant in binary. When loading throws, this line is not reached and the
    // former remainder stays.
    m_zbyva = double(RoundEx(-2, castka));
}

void TfmZauctovani::SpoctiZbyva() {
    // Counted by a query, so the grid's cursor stays on its row. The rounding is the same as in
    // NactiRadky, and both must agree for the zero test in ZobrazStav.
    TQuery query;
    query.SQL().SetText(QStringLiteral("SELECT SUM(Celkem) FROM %1").arg(SQLTableName(m_taZauctovani)));
    query.Open();
    m_zbyva = double(RoundEx(-2, (long double)CastkaDokladu() - query.Fields()[0]->AsFloat()));
}

void TfmZauctovani::ZobrazStav() {
    QString mena;
    if (TdmL *l = dmL(); l && l->taFirma->Active())
        mena = l->taFirma->FieldByName(QStringLiteral("Mena"))->AsString();
    QString text;
    bool tucne = true;
    // Tested before the remainder, so a document of zero amount without rows reads as not posted
    // and not as fully posted.
    if (!m_taZauctovani->Active() || m_taZauctovani->IsEmpty()) {
        text = QStringLiteral("Doklad není zaúčtován");
    } else if (m_zbyva == 0) {
        text = QStringLiteral("Doklad je zaúčtován");
        tucne = false;
    } else if (m_zbyva > 0) {
        text = QStringLiteral("Do celkové částky dokladu zbývá zaúčtovat %1 %2").arg(Castka82(m_zbyva), mena);
    } else {
        // The sign is turned for the text: a document of 1000 with rows of 1200 has m_zbyva -200
        // and the message names 200,00. Only the exactly posted state is shown without bold type.
        text = QStringLiteral("Součet částek zaúčtování je vyšší než celková částka dokladu o %1 %2")
                   .arg(Castka82(-m_zbyva), mena);
    }
    QFont font = m_ui->laZbyva->font();
    font.setBold(tucne);
    m_ui->laZbyva->setFont(font);
    m_ui->laZbyva->setText(text);
}

// ---- a new row and its defaults -------------------------------------------------------------------

void TfmZauctovani::NovyRadek() {
    // Copies the identification of the host's current document into the new row. The accounts, the
    // texts and the amount are left to VychoziHodnota, which the grid calls when a default is
    // asked for.
    const auto nastav = [this](const char *name, const QVariant &value) { Pole(name)->SetAsVariant(value); };
    nastav("Agenda", m_agenda);
    nastav("DoklRada", Text(m_pole.Rada));
    nastav("DoklCislo", Text(m_pole.Cislo));
    // The series and number joined without a separator, so series "AB" and number "0012" give
    // "AB0012".
    nastav("Doklad", Text(m_pole.Rada) + Text(m_pole.Cislo));
    Pole("Klic")->SetAsInteger(m_pole.Klic ? m_pole.Klic->AsInteger() : 0);
    nastav("KdyUcPripad", HodnotaHostitele(m_pole.KdyUcPripad));
    nastav("TypDokladuS", Text(m_pole.TypDokladuS));
    nastav("DoklSRada", Text(m_pole.DoklSRada));
    nastav("DoklSCislo", Text(m_pole.DoklSCislo));
    nastav("DokladS", Text(m_pole.DoklSRada) + Text(m_pole.DoklSCislo));
    nastav("VarSym", Text(m_pole.VarSym));
    nastav("ParZnak", Text(m_pole.ParZnak));
    nastav("Druh", Text(m_pole.Druh));
    nastav("Firma", Text(m_pole.Firma));
    nastav("Stredisko", Text(m_pole.Stredisko));
    nastav("Vykon", Text(m_pole.Vykon));
    nastav("Zakazka", Text(m_pole.Zakazka));
    // The rows of one document line follow each other in the key, so the highest Poradi is the
    // table's highest.
    TQuery query;
    query.SQL().SetText(QStringLiteral("SELECT MAX(Poradi) FROM %1").arg(SQLTableName(m_taZauctovani)));
    query.Open();
    // An empty table yields null and the first row gets 1. Otherwise gaps are not refilled: with
    // rows 1 and 3 the next one is 4.
    Pole("Poradi")->SetAsInteger(query.Fields()[0]->IsNull() ? 1 : query.Fields()[0]->AsInteger() + 1);
}

void TfmZauctovani::VychoziHodnota(TField *field) {
    if (!field)
        return;
    // The amount offered is what is still missing: with 1210 to post and 1000 already saved it is
    // 210. In an overposted document it is negative.
    if (field->FieldName() == kCelkem) {
        field->SetAsFloat(m_zbyva);
        return;
    }
    const TPoleZauctovani &p = m_pole;
    // Runs parallel to kVychoziZHostitele; a name added or moved there needs its field at the same
    // place here, or a column takes another field's value.
    TField *const hostitel[] = {p.UcetMD, p.UcetD, p.Stredisko, p.Vykon, p.Zakazka, p.Text, p.Poznamka};
    for (size_t i = 0; i < std::size(kVychoziZHostitele); ++i)
        if (field->FieldName() == QLatin1String(kVychoziZHostitele[i]))
            field->SetAsVariant(HodnotaHostitele(hostitel[i]));
}

// ---- checks ------------------------------------------------------------------------------------------

bool TfmZauctovani::KontrolaRadku(TCheckList &errors, TField *field) {
    // Returns true when this call found errors, judged by the growth of the list, so entries
    // already in it do not count. A null field means the whole row, otherwise just the given field
    // is checked.
    const size_t pred = errors.size();
    TdmL *l = dmL();
    // Only the whole row is tested for missing accounts, so that passing through an account not
    // yet filled in raises no error.
    if (!field) {
        int count = 0;
        TdmL::KontrolaVyplneni(Pole("UcetMD"), errors, count);
        TdmL::KontrolaVyplneni(Pole("UcetD"), errors, count);
    }
    if (Kontrolovat(field, "VarSym") && !JenCislice(Pole("VarSym")->AsString()))
        errors.push_back(CheckLine("CZ01",
                                   QStringLiteral("Chybný nenumerický znak. Zadejte pouze číslice (0..9)."),
                                   Pole("VarSym")));
    const QString druh = Pole("Druh")->AsString();
    // The kind and the accounts are looked up in the registers, so without their module these
    // checks are left out; an empty kind is allowed.
    if (l && Kontrolovat(field, "Druh") && !druh.isEmpty() &&
        !ExistujeZaznam(l->taDruhy, QStringLiteral("Druh"), druh))
        errors.push_back(CheckLine(
            "CZ02",
            QStringLiteral("Chybný druh účtování %1. Opravte druh nebo jej doplňte do seznamu druhů.")
                .arg(druh),
            Pole("Druh")));
    for (const char *name : {"UcetMD", "UcetD"}) {
        TField *pole = Pole(name);
        const QString ucet = pole->AsString();
        if (!l || !Kontrolovat(field, name) || ucet.isEmpty())
            continue;
        // Two result fields come back as a list, with PocetAU at index 1. An account missing from
        // the chart gives CZ03, one with PocetAU 2 gives CZ04 because one of its sub-accounts must
        // be used, and one with 0 passes.
        const QVariant radek = LookupEx(l->taRozvrh, QStringLiteral("Ucet"), ucet,
                                        QStringLiteral("Ucet;PocetAU"), QVariant(), true, true);
        if (!radek.isValid() || radek.isNull())
            errors.push_back(
                CheckLine("CZ03",
                          QStringLiteral("Účet %1 není v účtovém rozvrhu. Opravte účet nebo jej doplňte "
                                         "do účtového rozvrhu.")
                              .arg(ucet),
                          pole));
        else if (radek.toList().value(1).toInt() != 0)
            errors.push_back(
                CheckLine("CZ04",
                          QStringLiteral("Použitý syntetický účet %1 bez analytiky. U účtů, které mají v "
                                         "účtovém rozvrhu analytické účty, použijte analytický účet.")
                              .arg(ucet),
                          pole));
    }
    return errors.size() > pred;
}

// ---- edit, save and delete -----------------------------------------------------------------------

bool TfmZauctovani::VObdobi(const QString &zprava) {
    // The message is shown here, so a caller that gets false only has to abort. Without the
    // registers' module the period is not tested and the answer is true.
    TdmL *l = dmL();
    if (!l || l->VZpracovavanemObdobi(Pole("KdyUcPripad")))
        return true;
    MsgInfo(Titulek(), zprava);
    return false;
}

// An empty text means permission. Otherwise the reason is shown first and EAbort then cancels the
// operation that raised the event.
void TfmZauctovani::Odmitni(const QString &odmitnuti) {
    if (odmitnuti.isEmpty())
        return;
    MsgError(Titulek(), odmitnuti);
    throw EAbort();
}

// The journal's rights are asked as its window asks them, before anything is typed; the save
// asks them again.
void TfmZauctovani::PredVlozenim() {
    // Without the accounting module nothing is refused at this point; the save itself stops later
    // in ZapisDoDeniku.
    if (TdmC *c = dmC())
        Odmitni(TZapisZauctovani(*c).OdmitnutiNoveho());
}

void TfmZauctovani::PredEditaci() {
    // The period is judged before the rights, so a row outside it gives that message even to a
    // user who could not edit it anyway.
    if (!VObdobi(QStringLiteral("Záznam nelze editovat, protože není ve zpracovávaném období")))
        throw EAbort();
    if (TdmC *c = dmC())
        Odmitni(TZapisZauctovani(*c).Odmitnuti({.Radky = m_taZauctovani}));
}

void TfmZauctovani::PredUlozenim() {
    if (!VObdobi(QStringLiteral("Záznam nelze změnit, protože není ve zpracovávaném období")))
        throw EAbort();
    // Begins a new round of checks and returns the lists that KontrolaRadku fills and the
    // condition below reads.
    TDataModules &seznamy = ZacniKontroly();
    KontrolaRadku(seznamy.Errors, nullptr);
    // While an update of related tables runs, the checks do not stop the save.
    if (NoVazbyUpdateRunning() && !seznamy.Errors.empty()) {
        ShowNesrovnalosti(Titulek(), seznamy.Errors, seznamy.Warnings);
        throw EAbort();
    }
    // Stands last so that the journal is touched only after the period and the checks have passed.
    // If the write is refused it throws, and the row stays open for correction.
    ZapisDoDeniku(false);
}

void TfmZauctovani::PredSmazanim() {
    if (!VObdobi(QStringLiteral("Záznam nelze smazat, protože není ve zpracovávaném období")))
        throw EAbort();
    // The row still stands in the work table at this moment, so the write can read from it which
    // journal row to remove.
    ZapisDoDeniku(true);
}

void TfmZauctovani::ZapisDoDeniku(bool mazani) {
    TdmC *c = dmC();
    // Nothing may be saved or deleted in the work table alone, so without the journal's module the
    // operation is aborted, here without a message.
    if (!c)
        throw EAbort();
    TZapisZauctovaniVstup vstup;
    vstup.Titulek = Titulek();
    vstup.Agenda = m_agenda;
    vstup.Radky = m_taZauctovani;
    vstup.Mazani = mazani;
    // The journal write reports failure by its protocol; turning that into EAbort keeps the work
    // table from accepting a row the journal did not take.
    const TProtokolZauctovani protokol = TZapisZauctovani(*c).Proved(vstup);
    if (protokol.Ulozeno)
        return;
    MsgError(Titulek(), protokol.Zprava);
    throw EAbort();
}

void TfmZauctovani::PoZmene() {
    // The remainder is recounted before it is displayed, and it is also the amount offered for the
    // next new row.
    SpoctiZbyva();
    ZobrazStav();
    if (m_host)
        m_host->PostingChanged();
    // The host's documents are read again only while nobody is editing them. A failed refresh is
    // just logged, because the posting has already been saved.
    if (m_doklady && m_doklady->Active() && m_doklady->State() == dsBrowse) {
        try {
            m_doklady->Refresh();
        } catch (const std::exception &e) {
            qCWarning(lcAgendas).noquote() << "refresh of" << m_doklady->TableName() << ":" << MessageOf(e);
        }
    }
}

// ---- leaving the grid ----------------------------------------------------------------------------

void TfmZauctovani::OpustenaMrizka(QWidget *old, QWidget *now) {
    // Leaving the grid for another control of the same window saves the row being typed. Editors
    // inside the grid count as the grid, so moving from cell to cell does not.
    TFDBGrid *grid = m_ui->FDBGridZauctovani;
    TFTable *t = m_taZauctovani;
    const auto vMrizce = [grid](QWidget *w) { return w && (w == grid || grid->isAncestorOf(w)); };
    // Another window (a message box, a dialog of the save itself) is no leaving.
    if (m_opoustim || !vMrizce(old) || !now || vMrizce(now) || now->window() != grid->window() ||
        !t->Active())
        return;
    if (t->State() != dsEdit && t->State() != dsInsert)
        return;
    // Saving can itself move the focus, for example by a message, and the flag keeps that from
    // starting a second save.
    m_opoustim = true;
    bool ulozeno = true;
    // A changed row is posted, and it counts as saved only if the table is back in browse. An edit
    // without changes is cancelled; an untouched new row is left open, as neither branch takes it.
    if (t->Modified())
        ulozeno = RunGuarded([t] { t->Post(); }) && t->State() == dsBrowse;
    else if (t->State() == dsEdit)
        RunGuarded([t] { t->Cancel(); });
    m_opoustim = false;
    // Moving the focus back waits until the current focus change has finished. The grid is the
    // timer's context, so nothing runs if it is destroyed in the meantime.
    if (!ulozeno)
        QTimer::singleShot(0, grid, [grid] { grid->setFocus(); });
}

// ---- the host's page -----------------------------------------------------------------------------

TPoleZauctovani PoleZauctovani(TDataSet *doklady, const TJmenaPoliZauctovani &jmena) {
    // A null name, a missing dataset and an unknown field all give null, which Text,
    // HodnotaHostitele and CastkaDokladu accept. The result points to the dataset's own fields, so
    // it follows the current document and must not outlive them.
    const auto pole = [doklady](const char *name) {
        return name && doklady ? doklady->FindField(QLatin1String(name)) : nullptr;
    };
    TPoleZauctovani p;
    p.Rada = pole(jmena.Rada);
    p.Cislo = pole(jmena.Cislo);
    p.Klic = pole(jmena.Klic);
    p.KdyUcPripad = pole("KdyUcPripad");
    // The fields of the paid document are taken only for hosts that ask for them.
    if (jmena.Uhrazovany) {
        p.DoklSRada = pole("DoklSRada");
        p.DoklSCislo = pole("DoklSCislo");
        p.TypDokladuS = pole("TypDokladuS");
    }
    p.VarSym = pole("VarSym");
    p.ParZnak = pole("ParZnak");
    p.Druh = pole("Druh");
    p.Firma = pole("Firma");
    p.UcetMD = pole("UcetMD");
    p.UcetD = pole("UcetD");
    p.Castka = pole(jmena.Castka);
    p.Stredisko = pole("Stredisko");
    p.Vykon = pole("Vykon");
    p.Zakazka = pole("Zakazka");
    p.Text = pole("Text");
    p.Poznamka = pole("Poznamka");
    return p;
}

TfmZauctovani *VytvorZauctovani(TfmAbsDb *host, QPointer<TfmZauctovani> &stranka, QWidget *panel,
                                const QString &agenda, TTable *doklady, const TPoleZauctovani &pole) {
    // The former page goes even when no new one can be made, so after a null result stranka is
    // empty. A page needs an open unit, double entry and the accounting module.
    ZrusZauctovani(stranka);
    if (!host || !panel || !IsFirmaOpen() || !TdmL::JePodvojne() || !dmC())
        return nullptr;
    auto *page = CreateForm<TfmZauctovani>();
    // Set before OtevriTabulku, which asks the host for the table's name, and before any row is
    // read through m_pole.
    page->m_host = host;
    page->m_doklady = doklady;
    page->m_agenda = agenda;
    page->m_pole = pole;
    try {
        page->OtevriTabulku();
    } catch (const std::exception &e) {
        // Taken before the page is deleted, because the log and the message still need it. The
        // host goes on without the page.
        const QString name = page->m_taZauctovani->TableName();
        delete page;
        qCWarning(lcAgendas).noquote() << "posting page" << name << ":" << MessageOf(e);
        MsgError(host->BaseCaption(),
                 QStringLiteral("Nelze vytvořit pracovní tabulku zaúčtování %1 (chyba: %2). "
                                "Okno bude pracovat bez stránky zaúčtování.")
                     .arg(name, MessageOf(e)));
        return nullptr;
    }
    if (!panel->layout()) {
        auto *layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // Only the scroll box moves into the host's panel; the page object stays behind it as the
    // owner of the table and the handlers.
    panel->layout()->addWidget(page->sbAllPage());
    page->sbAllPage()->show();
    host->AddDataSource(page->m_dsZauctovani);
    TFDBGrid *grid = page->FDBGridZauctovani();
    grid->SetPopupMenu(host->pmEditor());
    if (QItemSelectionModel *selection = grid->selectionModel())
        QObject::connect(selection, &QItemSelectionModel::currentChanged, page,
                         [host] { RunGuarded([host] { host->ShowFieldHint(); }); });
    page->NastavPodleSlovniku();
    host->EmbedPage(page);
    // A host that goes without freeing its page takes the page with it.
    QObject::connect(host, &QObject::destroyed, page, [page] { delete page; });
    // Set before the loading, so if that throws the caller still holds the page and ZrusZauctovani
    // can free it.
    stranka = page;
    page->NactiZauctovani();
    return page;
}

void ZrusZauctovani(QPointer<TfmZauctovani> &stranka) {
    // The caller's pointer is cleared first, so whatever runs during the teardown already finds no
    // page. Calling this without a page does nothing.
    TfmZauctovani *page = stranka;
    stranka = nullptr;
    if (!page)
        return;
    if (TfmAbsDb *host = page->Host()) {
        // The host forgets the data source and the page while both still exist; these calls mirror
        // AddDataSource and EmbedPage in VytvorZauctovani.
        host->RemoveDataSource(page->dsZauctovani());
        host->ReleasePage(page);
    }
    // The scroll box goes back to its page, which frees it with itself.
    if (QScrollArea *box = page->m_box) {
        box->hide();
        page->layout()->addWidget(box);
    }
    delete page;
}
