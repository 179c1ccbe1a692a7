// The payment order's header (taPrevPrik, CPREPR.DB): its table and handlers, its record check,
// the values offered, the own account, the designation and the items' move, and its save and
// delete, each one transaction.

#include "accounting/BankValues.h"
#include "accounting/CashRecordValues.h"
#include "accounting/DmC.h"
#include "accounting/PrevPrikTable.h"
#include "accounting/RecordChecks.h"
#include "accounting/SaveFrame.h"
#include "lib/Cleanup.h"
#include "lib/DataSetUtils.h"
#include "lib/MessageBoxes.h"
#include "lib/NumberUtils.h"
#include "lib/RecordKeys.h"
#include "lib/StoreEvents.h"
#include "lib/TextUtils.h"
#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TNumericFields.h"
#include "registers/CalcFieldHelpers.h"
#include "registers/DmL.h"
#include "registers/RecordCheckSteps.h"
#include "registers/RegisterChecks.h"
#include "registers/RegisterServices.h"
#include "system/AgendaHelpers.h"
#include "system/DataModules.h"
#include "system/GlobalLookups.h"
#include "system/MasterUpdate.h"
#include "system/Nesrovnalosti.h"
#include "system/RightsCatalogue.h"
#include "system/SystemApp.h"
#include "system/Users.h"

#include <QtCore/QScopedValueRollback>

namespace {

// Runs the rules of a payment order's header and hands the shared state to the code that writes
// its items. Typing a designation splits it into series and number and checks that it is free; the
// items stay at their former key until the save, when InternalPost moves them and writes the row
// in one frame. m_startRada and m_startCislo keep the designation from the start of the edit,
// while m_polozkyRada and m_polozkyCislo keep the key where the items really stand. Before the
// write come the duplicate check, the record checks and the discrepancy list; after it the series
// number is advanced. A delete links the items to the header first, so that emptying their table
// touches one order.
const QString kPrevPrikRadaCislo = QStringLiteral("DoklRada;DoklCislo");

} // namespace

// ---- the module's entries ----------------------------------------------------------------------

TTabulkaPrevPrik &TdmC::PrevPrik() const {
    // The cast is unchecked: taPrevPrik must have been created as a TTabulkaPrevPrik, otherwise
    // the forwarders below would call into the wrong object.
    return *static_cast<TTabulkaPrevPrik *>(taPrevPrik);
}
QVariant TdmC::PrevPrikFieldDefault(TField *field) {
    return PrevPrik().PrevPrikFieldDefault(field);
}
bool TdmC::CheckPrevPrik(TCheckList &errors, TField *field) {
    return PrevPrik().CheckPrevPrik(errors, field);
}
bool TdmC::CheckPrevPrikWarnings(TCheckList &warnings, TField *field) {
    return PrevPrik().CheckPrevPrikWarnings(warnings, field);
}
bool TdmC::CheckPrevPrikItem(TCheckList &errors, TField *field) {
    return PrevPrik().CheckPrevPrikItem(errors, field);
}
bool TdmC::CheckPrevPrikItemWarnings(TCheckList &warnings, TField *field) {
    return PrevPrik().CheckPrevPrikItemWarnings(warnings, field);
}
bool TdmC::RunPrevPrikChecks(TCheckList &errors, TCheckList &warnings, TCheckList &tips, TField *field) {
    return PrevPrik().RunPrevPrikChecks(errors, warnings, tips, field);
}
bool TdmC::RunPrevPrikItemChecks(TCheckList &errors, TCheckList &warnings, TCheckList &tips, TField *field) {
    return PrevPrik().RunPrevPrikItemChecks(errors, warnings, tips, field);
}
bool TdmC::LinkPrevPrikItems() {
    return PrevPrik().LinkPrevPrikItems();
}
bool TdmC::UnlinkPrevPrikItems() {
    return PrevPrik().UnlinkPrevPrikItems();
}
void TdmC::RecalcPrevPrikTotals() {
    PrevPrik().RecalcPrevPrikTotals();
}
void TdmC::RenumberPrevPrikItems(const QString &oldRada, const QString &oldCislo, const QString &newCislo,
                                 const QString &newRada) {
    PrevPrik().RenumberPrevPrikItems(oldRada, oldCislo, newCislo, newRada);
}

// ---- the table ---------------------------------------------------------------------------------

QString TTabulkaPrevPrik::Titulek() {
    return QStringLiteral("Příkazy k úhradě");
}

// Pole takes a non-const data set, hence the const_cast; the handlers write through the returned
// field even though this method is const.
TField *TTabulkaPrevPrik::H(const char *name) const {
    return Pole(const_cast<TTabulkaPrevPrik *>(this), name);
}

TField *TTabulkaPrevPrik::P(const char *name) const {
    return Pole(m_dm->taPrevPrikP, name);
}

TFTable *TTabulkaPrevPrik::Polozky() const {
    return m_dm->taPrevPrikP;
}

// Both tables' events end in methods of this one object, so header and item handlers share its
// flags and keys. The lambdas capture this, so the items' table must not raise events after the
// header's table is gone.
void TTabulkaPrevPrik::Instaluj() {
    OnNewRecord = [this](TDataSet *) { taPrevPrikNewRecord(); };
    BeforeInsert = [this](TDataSet *) { taPrevPrikBeforeInsert(); };
    BeforeEdit = [this](TDataSet *) { taPrevPrikBeforeEdit(); };
    BeforePost = [this](TDataSet *) { taPrevPrikBeforePost(); };
    AfterPost = [this](TDataSet *) { taPrevPrikAfterPost(); };
    BeforeCancel = [this](TDataSet *) { taPrevPrikBeforeCancel(); };
    BeforeDelete = [this](TDataSet *) { taPrevPrikBeforeDelete(); };
    // The order's date decides the processed period, also for the base's guard.
    OnIsInDTInterval = [](TFTable *sender, bool &isIn) {
        TdmL *l = dmL();
        // Without the module behind dmL there is no period to compare with, and the date counts as
        // inside it.
        isIn = !l || l->VZpracovavanemObdobi(sender->FieldByName(QStringLiteral("Datum")));
    };
    TFTable *p = Polozky();
    p->OnCalcFields = [this](TDataSet *d) { taPrevPrikPCalcFields(d); };
    p->OnNewRecord = [this](TDataSet *) { taPrevPrikPNewRecord(); };
    p->BeforeInsert = [this](TDataSet *) { taPrevPrikPBeforeInsert(); };
    p->BeforeEdit = [this](TDataSet *) { taPrevPrikPBeforeEdit(); };
    p->BeforePost = [this](TDataSet *) { taPrevPrikPBeforePost(); };
    p->AfterCancel = [this](TDataSet *) { taPrevPrikPAfterCancel(); };
    p->BeforeDelete = [this](TDataSet *) { taPrevPrikPBeforeDelete(); };
}

// Called once for either table; a table that is neither the header nor its items is left
// untouched.
void TTabulkaPrevPrik::PripravPole(TFTable *table) {
    if (table == this) {
        // The format is set only on a numeric field; with another field type the cast gives null
        // and the format is skipped.
        if (auto *celkem = qobject_cast<TNumericField *>(H("Celkem")))
            celkem->SetDisplayFormat(QStringLiteral("#0.00"));
        // These two change handlers write further fields of the same row: Doklad fills DoklRada
        // and DoklCislo, NazevUctu fills the account, bank code, specific symbol and bank name.
        H("Doklad")->OnChange = [this](TField *) { taPrevPrikDokladChange(); };
        H("NazevUctu")->OnChange = [this](TField *) { taPrevPrikNazevUctuChange(); };
        for (const char *name : {"Doklad", "DatumSpl", "BaUcet", "KodBanky", "KonSym", "SpecSym"})
            H(name)->OnValidate = [this](TField *field) { taPrevPrikValidate(field); };
        return;
    }
    if (table != Polozky())
        return;
    AddCalcField(table, ftString, QStringLiteral("CaFirmaNazev"), 50);
    if (auto *castka = qobject_cast<TNumericField *>(P("Castka")))
        castka->SetDisplayFormat(QStringLiteral("#0.00"));
    P("DokladS")->OnChange = [this](TField *) { taPrevPrikPDokladSChange(); };
    P("Firma")->OnChange = [this](TField *) { taPrevPrikPFirmaChange(); };
    for (const char *name : {"BaUcet", "KodBanky", "SpecSym", "VarSym", "KonSym"})
        P(name)->OnValidate = [this](TField *field) { taPrevPrikPValidate(field); };
}

void TTabulkaPrevPrik::InternalPost(TRecordBuffer &record, bool inserting) {
    // The callback captures the items' key as it is now, before the move. PresunPolozky overwrites
    // the members inside the frame, so after a failed save they must go back, or the next attempt
    // would believe the items had already moved and leave them behind.
    TUkladaciRamec ramec(*m_dm, {.titulek = Titulek(),
                                 .navrat =
                                     [this, rada = m_polozkyRada, cislo = m_polozkyCislo] {
                                         m_polozkyRada = rada;
                                         m_polozkyCislo = cislo;
                                     },
                                 .obnovit = {Polozky()},
                                 .poSelhani = TPoSelhani::Vyhodit});
    ramec.Proved([&] {
        // The items follow a changed designation first, in the row's transaction.
        PresunPolozky();
        TFTable::InternalPost(record, inserting);
    });
}

void TTabulkaPrevPrik::InternalDelete() {
    // Unlike the save, this frame does not raise the failure itself: Proved returns false and the
    // method reports the reason below.
    TUkladaciRamec ramec(*m_dm, {.titulek = Titulek(), .obnovit = {Polozky()}, .poSelhani = TPoSelhani::Nic});
    if (ramec.Proved([this] {
            // The items are removed only for an order inside the processed period; otherwise the
            // row alone is deleted.
            if (DoIsInDTInterval())
                SmazPolozky();
            TFTable::InternalDelete();
        }))
        return;
    // A lock is reported with the name of the station's user who holds it, any other failure with
    // its own cause.
    const TSelhaniUlozeni &selhani = ramec.Selhani();
    MsgError(Titulek(),
             QStringLiteral("Chyba při mazání položek (%1). \rOtevřte záložku Položky a zrušte nejprve "
                            "všechny položky dokladu.")
                 .arg(selhani.zamek ? QStringLiteral("Záznam uzamčen uživatelem %1.").arg(selhani.drzitel)
                                    : selhani.pricina));
    // The user has already seen the message, so the delete ends in the silent exception.
    throw EAbort();
}

// ---- values offered and a new header -------------------------------------------------------------

QVariant TTabulkaPrevPrik::PrevPrikFieldDefault(TField *field) {
    // A field without a rule here gets its present value back, so the caller can assign the result
    // without losing anything.
    const QString name = field->FieldName();
    TdmL *l = dmL();
    // Gives an invalid variant when the company register is closed or empty.
    const auto firma = [l](const char *pole) {
        return l && l->taFirma->Active() && !l->taFirma->IsEmpty()
                   ? l->taFirma->FieldByName(QLatin1String(pole))->AsVariant()
                   : QVariant();
    };
    if (field->DataSet() == this) {
        if (name == u"Datum")
            return TDateTime::today().toDate();
        if (name == u"DatumSpl") {
            // A zero day number stands for an empty date; the due date is then derived from today
            // instead of the order's date.
            const double datum = DnyPole(H("Datum"));
            return DalsiPracovniDen(datum != 0 ? TDateTime(datum) : TDateTime::today()).toDate();
        }
        if (name == u"Mena")
            return firma("Mena");
    } else if (field->DataSet() == Polozky() && name == u"KonSym") {
        return firma("ImplKonSym");
    }
    return field->Value();
}

// The order of assignments matters, because the later ones start change handlers that fill other
// fields. Without dmL the row keeps just the zero totals, the cleared Inkaso and today's date.
void TTabulkaPrevPrik::taPrevPrikNewRecord() {
    TdmL *l = dmL();
    H("Celkem")->SetAsFloat(0);
    H("PocetPolozek")->SetAsInteger(0);
    H("Inkaso")->SetAsBoolean(false);
    H("Datum")->SetAsDateTime(TDateTime::today());
    // A new order has no earlier designation and no items stored anywhere, so keys left from the
    // previous edit must not survive into it.
    m_startRada.clear();
    m_startCislo.clear();
    m_polozkyRada.clear();
    m_polozkyCislo.clear();
    if (!l)
        return;
    if (l->taFirma->Active() && !l->taFirma->IsEmpty()) {
        H("Mena")->SetAsString(l->taFirma->FieldByName(QStringLiteral("Mena"))->AsString());
        H("KonSym")->SetAsString(l->taFirma->FieldByName(QStringLiteral("ImplKonSym"))->AsString());
    }
    // The assignment runs taPrevPrikNazevUctuChange, which copies the account's number, bank code,
    // specific symbol and bank name into the row.
    H("NazevUctu")->SetAsString(l->HlavniUcetFirmy());
    TDataSource *rady = MasterSource();
    // A designation is offered only when the header hangs on a series and the window is open;
    // otherwise Doklad stays for the caller to fill.
    if (!rady || !rady->DataSet() || !TOknoPrevPrik().Existuje())
        return;
    QString oznaceni;
    l->DalsiOznaceniDokladu(rady->DataSet()->FieldByName(QStringLiteral("Rada"))->AsString(), oznaceni);
    // Goes through taPrevPrikDokladChange, which derives DoklRada and DoklCislo; setting those two
    // directly would skip the check for a used designation.
    H("Doklad")->SetAsString(oznaceni);
}

// An emptied name leaves the account as it stands, so it can be typed by hand.
void TTabulkaPrevPrik::taPrevPrikNazevUctuChange() {
    TdmL *l = dmL();
    const QString nazev = H("NazevUctu")->AsString();
    if (!l || nazev.isEmpty())
        return;
    const QVariantList ucet =
        HodnotaRegistru(l->taFirmaUct, "NazevUctu", nazev, "BaUcet;KodBanky;SpecSym").toList();
    // A missing element reads as an empty string. A name that yields no list therefore clears
    // account, bank code and specific symbol rather than leaving those of the former account.
    const auto hodnota = [&ucet](int i) { return i < ucet.size() ? ucet[i].toString() : QString(); };
    H("BaUcet")->SetAsString(hodnota(0));
    H("KodBanky")->SetAsString(hodnota(1));
    H("SpecSym")->SetAsString(hodnota(2));
    H("Banka")->SetAsString(UdajBanky(hodnota(1), "Nazev").toString().left(55));
}

// ---- record check ------------------------------------------------------------------------------

void TTabulkaPrevPrik::KontrolaUctu(TDataSet *d, TCheckList &errors) {
    const bool ucet = !Pole(d, "BaUcet")->AsString().isEmpty();
    const bool kod = !Pole(d, "KodBanky")->AsString().isEmpty();
    if (ucet && !kod)
        errors.push_back(
            CheckLine("PP02",
                      QStringLiteral("Neúplné číslo bankovního účtu - chybí kód banky. Zadejte kód banky "
                                     "do odpovídajícího údaje."),
                      Pole(d, "KodBanky")));
    if (kod && !ucet)
        errors.push_back(
            CheckLine("PP03",
                      QStringLiteral("Neúplné číslo bankovního účtu - chybí číslo účtu. Zadejte číslo "
                                     "účtu do odpovídajícího údaje."),
                      Pole(d, "BaUcet")));
}

// The same check serves both tables, and the codes tell the lines apart: PP11 and PP12 for the
// header, PP31 and PP32 for an item.
void TTabulkaPrevPrik::VarovaniUctu(TDataSet *d, TField *field, TCheckList &warnings) {
    if (Kontrolovat(field, "BaUcet"))
        KontrolaBankovnihoUctu(Pole(d, "BaUcet"), warnings, d == this ? "PP11" : "PP31",
                               d == this ? "PP12" : "PP32");
}

namespace {

// The caller's list decides the weight: the header passes its warnings with PP13, an item its
// errors with PP21. An empty code is passed over here.
void NeznamaBankaPrevPrik(TDataSet *d, TField *field, TCheckList &list, const char *code) {
    const QString kod = Pole(d, "KodBanky")->AsString();
    if (Kontrolovat(field, "KodBanky") && !kod.isEmpty() && !ZnamaBanka(kod))
        list.push_back(CheckLine(
            code,
            QStringLiteral("Neznámý kód banky %1. Opravte kód banky, nebo jej doplňte do seznamu bank.")
                .arg(kod),
            Pole(d, "KodBanky")));
}

} // namespace

// A null field means the whole record, and only then do the required-field and pair checks run,
// because during typing the other half may not be filled yet. The result compares list sizes, so
// lines the caller already had in the list do not count as a finding.
bool TTabulkaPrevPrik::CheckPrevPrik(TCheckList &errors, TField *field) {
    TdmL *l = dmL();
    const std::size_t pred = errors.size();
    if (!field) {
        int count = 0;
        for (const char *name : {"Datum", "DatumSpl", "BaUcet", "KodBanky"})
            TdmL::KontrolaVyplneni(H(name), errors, count);
        KontrolaOznaceniDokladu(H("Doklad"), H("DoklRada"), H("DoklCislo"), errors, count);
        KontrolaOznaceni(this, field, "PP01", errors);
        KontrolaUctu(this, errors);
    }
    // The series is checked only with the window open, so a row written without it gets no series
    // errors.
    if (l && Kontrolovat(field, "Doklad") && !H("Doklad")->AsString().isEmpty() &&
        TOknoPrevPrik().Existuje()) {
        TDataSource *rady = MasterSource();
        l->KontrolaRadyDokladu(errors, H("Doklad"), QStringLiteral("PP"), rady == nullptr,
                               rady ? rady->DataSet() : nullptr);
    }
    for (const char *name : {"SpecSym", "KonSym"})
        KontrolaCislic(this, field, name, "PP04", errors);
    return errors.size() > pred;
}

// The three date warnings are independent and can add up. A new order dated day 10 with due day 8,
// entered on day 10, gives PP05 and PP06, and PP07 as well if day 8 is not a working day; editing
// it later leaves out PP05.
bool TTabulkaPrevPrik::CheckPrevPrikWarnings(TCheckList &warnings, TField *field) {
    const std::size_t pred = warnings.size();
    if (Kontrolovat(field, "DatumSpl")) {
        const double splatnost = DnyPole(H("DatumSpl"));
        // An empty due date counts as zero and would look older than any date; as a missing value
        // it is already an error of CheckPrevPrik.
        if (splatnost != 0) {
            if (State() == dsInsert && splatnost < double(TDateTime::today()))
                warnings.push_back(
                    CheckLine("PP05", QStringLiteral("Prošlé datum splatnosti."), H("DatumSpl")));
            if (splatnost < DnyPole(H("Datum")))
                warnings.push_back(
                    CheckLine("PP06",
                              QStringLiteral("Datum splatnosti je starší než datum (okamžik) vystavení. "
                                             "Nastavte správně datum vystavení a splatnosti."),
                              H("DatumSpl")));
            if (JeNepracovniDen(TDateTime(splatnost)))
                warnings.push_back(CheckLine(
                    "PP07",
                    QStringLiteral(
                        "Datum splatnosti připadá na volný den (sobota, neděle nebo svátek). Pokud vaše "
                        "banka provádí příkazy k úhradě jen v pracovní dny, upravte datum splatnosti."),
                    H("DatumSpl")));
        }
    }
    VarovaniUctu(this, field, warnings);
    NeznamaBankaPrevPrik(this, field, warnings, "PP13");
    return warnings.size() > pred;
}

bool TTabulkaPrevPrik::CheckPrevPrikItem(TCheckList &errors, TField *field) {
    TDataSet *d = Polozky();
    const std::size_t pred = errors.size();
    if (!field) {
        int count = 0;
        // The specific symbol is not required of an item, although its digits are checked below
        // when present.
        for (const char *name : {"BaUcet", "KodBanky", "VarSym", "KonSym"})
            TdmL::KontrolaVyplneni(P(name), errors, count);
    }
    NeznamaBankaPrevPrik(d, field, errors, "PP21");
    for (const char *name : {"VarSym", "SpecSym", "KonSym"})
        KontrolaCislic(d, field, name, "PP22", errors);
    return errors.size() > pred;
}

bool TTabulkaPrevPrik::CheckPrevPrikItemWarnings(TCheckList &warnings, TField *field) {
    const std::size_t pred = warnings.size();
    VarovaniUctu(Polozky(), field, warnings);
    // The amount is rounded before the comparison, so a remainder too small to show in the two
    // displayed decimals is warned about like a zero.
    if (Kontrolovat(field, "Castka") && !(RoundEx(-2, P("Castka")->AsFloat()) > 0))
        warnings.push_back(CheckLine("PP33", QStringLiteral("Nulová nebo záporná častka."), P("Castka")));
    return warnings.size() > pred;
}

// Both checks are run into variables before the results are joined; calling them directly in the
// or-expression would skip the warnings whenever an error was found. The tips are cleared but no
// check adds to them.
bool TTabulkaPrevPrik::RunPrevPrikChecks(TCheckList &errors, TCheckList &warnings, TCheckList &tips,
                                         TField *field) {
    const WaitCursor wait;
    errors.clear();
    warnings.clear();
    tips.clear();
    const bool chyby = CheckPrevPrik(errors, field);
    const bool varovani = CheckPrevPrikWarnings(warnings, field);
    return chyby || varovani;
}

bool TTabulkaPrevPrik::RunPrevPrikItemChecks(TCheckList &errors, TCheckList &warnings, TCheckList &tips,
                                             TField *field) {
    const WaitCursor wait;
    errors.clear();
    warnings.clear();
    tips.clear();
    const bool chyby = CheckPrevPrikItem(errors, field);
    const bool varovani = CheckPrevPrikItemWarnings(warnings, field);
    return chyby || varovani;
}

void TTabulkaPrevPrik::taPrevPrikValidate(TField *field) {
    OverZadanePole(
        field,
        [this](TField *f) {
            // The lists are shared by the whole application and cleared by each run, so validating
            // one field replaces the findings of an earlier check.
            TDataModules &seznamy = SystemApp().DataModules();
            RunPrevPrikChecks(seznamy.Errors, seznamy.Warnings, seznamy.Tips, f);
        },
        Titulek());
}

// ---- insert and edit ---------------------------------------------------------------------------

void TTabulkaPrevPrik::taPrevPrikBeforeInsert() {
    m_dm->CheckRights(this, true);
    // The header is linked to its series through the master fields; with none set, a new order
    // would have no series to belong to.
    if (MasterFields().isEmpty()) {
        MsgError(Titulek(), BezVyberuRady(QStringLiteral("PP")));
        throw EAbort();
    }
    if (TdmL *l = dmL(); l && l->KontrolaNeulozenych())
        throw EAbort();
}

void TTabulkaPrevPrik::taPrevPrikBeforeEdit() {
    m_dm->CheckRights(this, false);
    if (TdmL *l = dmL(); l && l->KontrolaNeulozenych())
        throw EAbort();
    // Taken after the refusals above, so a rejected edit does not touch the keys. At this moment
    // both pairs equal the stored designation; they part once the items have been moved while the
    // edit goes on.
    m_startRada = m_polozkyRada = H("DoklRada")->AsString();
    m_startCislo = m_polozkyCislo = H("DoklCislo")->AsString();
    // An edit begins as the user's own; the flag is meant for an edit taken to change an item.
    m_hlavickaProPolozky = false;
}

// ---- the designation and the items' move ---------------------------------------------------------

void TTabulkaPrevPrik::NastavOznaceni(const QString &rada, const QString &cislo) {
    // While the flag is set taPrevPrikDokladChange returns at once. Without it the first
    // assignment would start the parsing and the used-designation check again, from inside that
    // very handler. The previous value returns on leaving, also after an exception.
    const QScopedValueRollback<bool> bezPravidla(m_dm->OznaceniDokladu().BezPravidla(), true);
    H("Doklad")->SetAsString(SlozOznaceni(rada, cislo));
    H("DoklRada")->SetAsString(rada);
    H("DoklCislo")->SetAsString(cislo);
}

// Takes the typed designation apart, checks that no other order uses it and either keeps it,
// replaces it by the proposed number or goes back to the starting one.
void TTabulkaPrevPrik::taPrevPrikDokladChange() {
    TdmL *l = dmL();
    if (m_dm->OznaceniDokladu().BezPravidla() || !l)
        return;
    TField *rada = H("DoklRada");
    TField *cislo = H("DoklCislo");
    const QString drivejsiRada = rada->AsString(), drivejsiCislo = cislo->AsString();
    try {
        l->OznaceniDokladuNaRaduACislo(H("Doklad"), Titulek(), cislo, rada);
    } catch (const EAbort &) {
        // The parts may be half changed when parsing gives up, so all three fields are put back
        // together before the abort goes on.
        NastavOznaceni(drivejsiRada, drivejsiCislo);
        throw;
    }
    const bool edit = State() == dsEdit;
    // Outside an edit there is no designation of its own to exempt or to go back to, so both stay
    // empty.
    const QString startRada = edit ? m_startRada : QString();
    const QString startCislo = edit ? m_startCislo : QString();
    const TOknoPrevPrik okno;
    QString navrh;
    // True means the designation cannot stay. A proposed number is taken within the typed series;
    // without a proposal an edited order gets its starting designation back and a new one ends up
    // with empty parts.
    if (KontrolaPouzitehoOznaceni(rada, cislo, startRada, startCislo, Titulek(), navrh)) {
        okno.Zaostri(H("Doklad"), false);
        if (!navrh.isEmpty())
            NastavOznaceni(rada->AsString(), navrh);
        else
            NastavOznaceni(startRada, startCislo);
        return;
    }
    if (edit && (rada->AsString() != startRada || cislo->AsString() != startCislo)) {
        MsgWarning(Titulek(),
                   QStringLiteral("Změnil(a) jste označení dokladu, což není obvyklý úkon. Původní hodnoty "
                                  "záznamu můžete vrátit klávesou Esc."));
        okno.Zaostri(H("Doklad"), false);
        // The items follow with the header's next write.
    }
}

// Mind the order of the arguments: old series, old number, new number, new series. Outside an edit
// the call does nothing, because the remembered key is valid only then. With an unchanged
// designation no row is updated, but the items are still reloaded.
void TTabulkaPrevPrik::RenumberPrevPrikItems(const QString &oldRada, const QString &oldCislo,
                                             const QString &newCislo, const QString &newRada) {
    if (State() != dsEdit)
        return;
    if (oldRada != newRada || oldCislo != newCislo)
        HromadnaZmena(Polozky(), QStringLiteral("DoklRada = :NovaRada, DoklCislo = :NoveCislo"),
                      QStringLiteral("(DoklRada = :Rada) AND (DoklCislo = :Cislo)"),
                      {newRada, newCislo, oldRada, oldCislo});
    // From here on the items count as standing at the new key, so a following PresunPolozky finds
    // nothing left to move.
    m_polozkyRada = newRada;
    m_polozkyCislo = newCislo;
    ObnovTabulku(Polozky());
}

// Compares with where the items stand, not with the start of the edit, as RenumberPrevPrikItems
// may have moved them meanwhile. An order opened as number 12 and retyped as 15 has its items
// updated from 12 to 15 here; if it is retyped back to 12 before saving, nothing is written.
void TTabulkaPrevPrik::PresunPolozky() {
    const QString rada = H("DoklRada")->AsString(), cislo = H("DoklCislo")->AsString();
    if (State() == dsEdit && (rada != m_polozkyRada || cislo != m_polozkyCislo))
        RenumberPrevPrikItems(m_polozkyRada, m_polozkyCislo, cislo, rada);
}

void TTabulkaPrevPrik::taPrevPrikBeforeCancel() {
    // A pending move never happened; nothing stands at the new key to bring back.
    m_hlavickaProPolozky = false;
}

// ---- save ----------------------------------------------------------------------------------------

void TTabulkaPrevPrik::taPrevPrikBeforePost() {
    const QString rada = H("DoklRada")->AsString(), cislo = H("DoklCislo")->AsString();
    // A number free when it was offered may have been used since, so a new order looks for its key
    // again just before the write.
    if (State() == dsInsert &&
        LocateRadaCislo(this, QStringLiteral("DoklRada"), QStringLiteral("DoklCislo"), rada, cislo)) {
        if (MsgError(
                Titulek(),
                QStringLiteral("Záznam nelze uložit, číslo dokladu je již použité. Zvýšit číslo dokladu?"),
                mb::YESNO) == IDYES)
            H("Doklad")->SetAsString(rada + IncAlphaNumCode(cislo));
        throw EAbort();
    }
    if (TdmL *l = dmL(); l && l->KontrolaNeulozenych())
        throw EAbort();
    if (DoIsInDTInterval()) {
        TDataModules &seznamy = SystemApp().DataModules();
        RunPrevPrikChecks(seznamy.Errors, seznamy.Warnings, seznamy.Tips, nullptr);
        const TOknoPrevPrik okno;
        // The findings can stop the save only through the list in the open window; without the
        // window the checks still fill the shared lists, but the row is written.
        if (NoVazbyUpdateRunning() && okno.Existuje() &&
            ShowNesrovnalosti(Titulek(), seznamy.Errors, seznamy.Warnings, {TOknoPrevPrik::Trida()}))
            throw EAbort();
    }
    // Comes last, when nothing here can refuse the save any more; taPrevPrikAfterPost then
    // advances the series on the same object.
    m_dm->OznaceniDokladu().Zapamatuj(H("DoklRada")->AsString(), H("DoklCislo")->AsString());
}

// Runs once the row is stored, so a refused or failed save does not use up a number of the series.
void TTabulkaPrevPrik::taPrevPrikAfterPost() {
    m_hlavickaProPolozky = false;
    m_dm->OznaceniDokladu().ZvysCisloRady();
}

// ---- delete --------------------------------------------------------------------------------------

void TTabulkaPrevPrik::taPrevPrikBeforeDelete() {
    SystemApp().BoUser().CheckDelete(EntitaPrikazyKUhrade);
}

// The result says whether this call made the link, so a caller can undo its own link and leave one
// that was there before.
bool TTabulkaPrevPrik::LinkPrevPrikItems() {
    if (Polozky()->MasterSource() == m_dm->dsPrevPrik)
        return false;
    Polozky()->SetMasterSource(m_dm->dsPrevPrik);
    Polozky()->SetMasterFields(kPrevPrikRadaCislo);
    return true;
}

// Returns whether any master was set, not necessarily this header.
bool TTabulkaPrevPrik::UnlinkPrevPrikItems() {
    const bool bylo = Polozky()->MasterSource() != nullptr;
    Polozky()->SetMasterSource(nullptr);
    Polozky()->SetMasterFields(QString());
    return bylo;
}

// Deletes the items shown for the current header. It must run inside the frame of InternalDelete,
// since a failure halfway leaves the restoring of removed items to that frame.
void TTabulkaPrevPrik::SmazPolozky() {
    TFTable *p = Polozky();
    const quint16 potvrzeni = SuspendConfirmations(p);
    TStoreEvents udalosti(p);
    // The per-item delete handlers are meant for a single item removed by the user; here they
    // would run for every row of an order that is disappearing.
    udalosti.DetachTable(se::BeforeDelete | se::AfterDelete);
    p->DisableControls();
    // Without the link the loop below would empty the items of all orders, not just this one.
    const bool navazano = LinkPrevPrikItems();
    // Read through MazeSeDoklad, it tells the items' write that the whole order is going.
    const QScopedValueRollback<bool> celyDoklad(m_mazaniDokladu, true);
    // Declared last, so it runs first on leaving, also when a delete throws. The link is removed
    // only if it was made here, and before the controls come back to life.
    const TScopeCleanup konec([&] {
        if (navazano)
            UnlinkPrevPrikItems();
        p->EnableControls();
        udalosti.AttachTable();
        RestoreConfirmations(p, potvrzeni);
    });
    // There is no step to the next row: a delete leaves the cursor on a remaining one, and the
    // loop ends when the linked set is empty.
    for (p->First(); !p->IsEmpty();)
        p->Delete();
}
