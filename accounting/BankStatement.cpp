// The bank statement header of dmC (taBanka, CBANKA.DB): its table and calculated fields, the
// rules of its designation and rate, its record check, the series totals, the items' sums and
// move, and its save and delete, each one transaction.

#include "accounting/BankTable.h"
#include "accounting/BankValues.h"
#include "accounting/BankWindow.h"
#include "accounting/CashRecordValues.h"
#include "accounting/DmC.h"
#include "accounting/DocumentTotals.h"
#include "accounting/Logging.h"
#include "accounting/RecordChecks.h"
#include "lib/Cleanup.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "lib/NumberUtils.h"
#include "lib/RecordKeys.h"
#include "lib/SqlTexts.h"
#include "lib/StoreEvents.h"
#include "lib/TextUtils.h"
#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TNumericFields.h"
#include "platform/sql/TQuery.h"
#include "registers/CalcFieldHelpers.h"
#include "registers/DmL.h"
#include "registers/RecordCheckSteps.h"
#include "registers/RegisterChecks.h"
#include "registers/RegisterServices.h"
#include "system/AgendaHelpers.h"
#include "system/DataModules.h"
#include "system/MasterUpdate.h"
#include "system/Nesrovnalosti.h"
#include "system/RightsCatalogue.h"
#include "system/SystemApp.h"
#include "system/Users.h"

#include <QtCore/QScopedValueRollback>

#include <cmath>
#include <utility>

namespace {

const QString kTitulekBanky = QStringLiteral("Bankovní výpisy");
// The two fields that tie an item to its header, in the form SetMasterFields takes. LinkBankaP
// sets them, and every loop over a statement's items relies on that link.
const QString kRadaCisloBanky = QStringLiteral("DoklRada;DoklCislo");

// Reads a yes/no flag of the firm's record. A missing module, a closed table and an empty one all
// read as false, so a caller sees the flag as switched off rather than an error.
bool FirmaPriznakBanky(const char *name) {
    TdmL *l = dmL();
    return l && l->taFirma->Active() && !l->taFirma->IsEmpty() &&
           l->taFirma->FieldByName(QLatin1String(name))->AsBoolean();
}

} // namespace

// Does not return to its caller: once the message has been shown, EAbort ends the work in
// progress, so code after a call is not reached.
void ChybaAktualizaceBanky(const QString &caption, const QString &tabulka, const QString &chyba) {
    HlaseniBezVazeb(caption, tabulka, chyba);
    throw EAbort();
}

// ---- the tables --------------------------------------------------------------------------------

TTabulkaBanky::TTabulkaBanky(TdmC *dm) : TFTable(dm), m_dm(dm) {}

// Start* keeps the designation the edit began with, for Esc and for the comparison in
// BankaDokladChange. Polozky* says under which designation the items stand now and changes when
// they are moved. Both begin equal. The base call comes first, so an edit refused there leaves the
// marks untouched.
void TTabulkaBanky::DoBeforeEdit() {
    TFTable::DoBeforeEdit();
    m_stav.StartRada = m_stav.PolozkyRada = Pole(this, "DoklRada")->AsString();
    m_stav.StartCislo = m_stav.PolozkyCislo = Pole(this, "DoklCislo")->AsString();
    m_stav.PrepocetPoPresunu = false;
}

// The base write is handed over as a function because ZapisHlavickuBanky must run it after the
// items' move, inside the same frame.
void TTabulkaBanky::InternalPost(TRecordBuffer &record, bool inserting) {
    ZapisHlavickuBanky([&] { TFTable::InternalPost(record, inserting); });
}

// Takes the statement off its series totals, then deletes the items, then the header row. The
// totals come first because they are read from the header row and its calculated amounts, and the
// items before the header because they are found through its designation.
void TTabulkaBanky::InternalDelete() {
    TdmL *l = dmL();
    // With TPoSelhani::Nic a failure comes back as false from Proved, and the code below picks the
    // message from Selhani.
    TUkladaciRamec ramec(*m_dm, {.titulek = kTitulekBanky,
                                 .obnovit = {l ? l->taDoklRady : nullptr, m_dm->taBankaP, m_dm->taDenik},
                                 .poSelhani = TPoSelhani::Nic});
    // True only while the series totals are being changed. After a failure it tells a fault in the
    // series from one in the items or in the header row, which get a different message.
    bool soucty = false;
    // BankaBeforeDelete sets this mark. It is taken and cleared in one step, so it cannot stay
    // behind for a later write or delete.
    const bool vObdobi = std::exchange(m_stav.VObdobi, false);
    if (ramec.Proved([&] {
            if (vObdobi) {
                soucty = true;
                AktualizujRaduBanky(true);
                soucty = false;
                SmazPolozkyBanky();
            }
            TFTable::InternalDelete();
        }))
        return;
    if (soucty)
        ChybaAktualizaceBanky(kTitulekBanky, QStringLiteral("Dokladové řady"), ramec.Selhani().pricina);
    const TSelhaniUlozeni &selhani = ramec.Selhani();
    // Reached only for a failure outside the series totals, as the call above throws. A locked
    // record names the user who holds it, another failure gives its cause.
    MsgError(kTitulekBanky,
             QStringLiteral("Chyba při mazání položek (%1). \rOtevřte záložku Položky a zrušte nejprve "
                            "všechny položky dokladu.")
                 .arg(selhani.zamek ? QStringLiteral("Záznam uzamčen uživatelem %1.").arg(selhani.drzitel)
                                    : selhani.pricina));
    // The user has had the message, so EAbort only stops the delete.
    throw EAbort();
}

// Writes the header in one of two ways. If the series totals can be moved, the row work runs in
// the same frame as they do. If that step fails and the user chooses to go on, the first frame is
// left and a second one does the row work alone. Either way the items' move, their conversion and
// the header row stand or fall together.
void TTabulkaBanky::ZapisHlavickuBanky(const std::function<void()> &zapis) {
    // Copied before any work, because PrejmenujPolozkyBanky changes the marks in memory while the
    // transaction is still open. A rollback returns the rows but not these members, so vratPolozky
    // sets them back and refreshes both tables.
    const QString rada = m_stav.PolozkyRada, cislo = m_stav.PolozkyCislo;
    const auto vratPolozky = [&] {
        m_stav.PolozkyRada = rada;
        m_stav.PolozkyCislo = cislo;
        ObnovTabulku(m_dm->taBankaP);
        ObnovTabulku(m_dm->taDenik);
    };
    // A rate taken while a move was pending converts the items here, once they moved.
    const bool prepocet = m_stav.PrepocetPoPresunu;
    // The order matters: the conversion walks the items linked to the header's present
    // designation, so they must have been moved under it first.
    const auto radek = [&] {
        PresunPolozekBanky();
        if (prepocet)
            PrepoctiPolozkyBanky();
        zapis();
        // Cleared only after the write has gone through. If it throws, the mark stays and the next
        // attempt to save converts the items again.
        m_stav.PrepocetPoPresunu = false;
    };
    {
        // The inner block ends the life of this frame before the second one below is created.
        TdmL *l = dmL();
        TUkladaciRamec ramec(
            *m_dm,
            {.titulek = kTitulekBanky, .navrat = vratPolozky, .obnovit = {l ? l->taDoklRady : nullptr}});
        ramec.Etapa(QStringLiteral("Dokladové řady"), true);
        // The mark of the rule's BeforePost holds for this write only: a write past the rules
        // (an import's new statement) must not move the series by the statement saved before.
        const bool vObdobi = std::exchange(m_stav.VObdobi, false);
        // No: back to the edit (EAbort). Yes: the header (with its items' move) without the
        // series totals, below.
        if (ramec.Krok([&] {
                if (vObdobi)
                    AktualizujRaduBanky(false);
            })) {
            // The row's own failure goes to its post error handler.
            ramec.Popis().poSelhani = TPoSelhani::Vyhodit;
            // The totals are already moved at this point, so a failure of the row must undo them
            // as well; that is why it runs in this frame and not in a new one.
            ramec.Proved(radek);
            return;
        }
    }
    // The series table is not in the refresh list here, as this path leaves the totals alone.
    TUkladaciRamec ramec(*m_dm,
                         {.titulek = kTitulekBanky, .navrat = vratPolozky, .poSelhani = TPoSelhani::Vyhodit});
    ramec.Proved(radek);
}

// Puts the header's rules on the table's events. Handlers already present on OnNewRecord,
// BeforeEdit and BeforeDelete are kept and called too, the other events are simply replaced. Run
// it once: a second call would take the first call's handlers for foreign ones and run those three
// rules twice.
void TTabulkaBanky::InstalujPravidlaBanky() {
    m_dm->taBanka->OnCalcFields = [this](TDataSet *d) { BankaCalcFields(d); };
    // The former handler runs first, so the values set by BankaNewRecord are the ones that stay.
    const TDataSetNotifyEvent novy = m_dm->taBanka->OnNewRecord;
    m_dm->taBanka->OnNewRecord = [this, novy](TDataSet *d) {
        if (novy)
            novy(d);
        BankaNewRecord();
    };
    m_dm->taBanka->BeforeInsert = [this](TDataSet *) { BankaBeforeInsert(); };
    const TDataSetNotifyEvent edit = m_dm->taBanka->BeforeEdit;
    // Here the rule goes first: a refusal for missing rights or unsaved work must come before the
    // former handler does anything.
    m_dm->taBanka->BeforeEdit = [this, edit](TDataSet *d) {
        BankaBeforeEdit();
        if (edit)
            edit(d);
    };
    m_dm->taBanka->BeforePost = [this](TDataSet *) { BankaBeforePost(); };
    // Runs only after a successful write, so a refused save does not use up a number. The
    // designation was remembered at the end of BankaBeforePost.
    m_dm->taBanka->AfterPost = [this](TDataSet *) { m_dm->OznaceniDokladu().ZvysCisloRady(); };
    m_dm->taBanka->BeforeCancel = [this](TDataSet *) { BankaBeforeCancel(); };
    const TDataSetNotifyEvent mazani = m_dm->taBanka->BeforeDelete;
    // The rule's refusals come before the former handler. BankaBeforeDelete also leaves the period
    // mark that InternalDelete takes.
    m_dm->taBanka->BeforeDelete = [this, mazani](TDataSet *d) {
        BankaBeforeDelete();
        if (mazani)
            mazani(d);
    };
    // Decides by the date of issue. Without the register module every statement counts as inside
    // the period, so checks and series totals are not skipped.
    m_dm->taBanka->OnIsInDTInterval = [](TFTable *sender, bool &isIn) {
        TdmL *l = dmL();
        isIn = !l || l->VZpracovavanemObdobi(sender->FieldByName(QStringLiteral("KdyVystaveno")));
    };
    InstalujPravidlaPolozekBanky();
}

// Serves both tables of the statement: the items are passed on to their own method, and a table
// that is neither is ignored.
void TTabulkaBanky::PripravPoleBanky(TFTable *table) {
    if (table == m_dm->taBankaP) {
        PripravPolePolozekBanky();
        return;
    }
    if (table != m_dm->taBanka)
        return;
    TFTable *t = m_dm->taBanka;
    // The Ca* fields are not stored. BankaCalcFields fills them for each row, so a field added
    // here needs its value set there.
    AddCalcField(t, ftString, QStringLiteral("CaMena"), 3);
    // The statements grid's title of the currency; the dictionary names only stored fields.
    Pole(t, "CaMena")->SetDisplayLabel(QStringLiteral("Měna"));
    for (const char *name : {"CaCelkemObrat", "CaCastkaPS", "CaCastkaPrijem", "CaCastkaVydej"})
        AddCalcField(t, ftFloat, QLatin1String(name), 0);
    AddCalcField(t, ftString, QStringLiteral("CaPSText"), 20);
    AddCalcField(t, ftString, QStringLiteral("CaKurzMnTxt"), 8);
    AddCalcField(t, ftString, QStringLiteral("CaKurzTxt"), 10);
    // Two decimals, as the sums are rounded that way when they are set. The cast skips a field
    // that is not numeric.
    for (const char *name : {"CelkemKredit", "CelkemDebet", "CaCelkemObrat"})
        if (auto *amount = qobject_cast<TNumericField *>(Pole(t, name)))
            amount->SetDisplayFormat(QStringLiteral("#0.00"));
    // Typing a designation is what drives the series, the number and the rate; see
    // BankaDokladChange.
    Pole(t, "Doklad")->OnChange = [this](TField *) { BankaDokladChange(); };
    Pole(t, "Doklad")->OnValidate = [this](TField *field) {
        OverZadanePole(
            field, [this](TField *f) { ProvedKontrolyBanky(f); }, kTitulekBanky);
    };
    // Both fields share one handler, so setting the rate and then the quantity runs it twice.
    for (const char *name : {"Kurz", "KurzMn"})
        Pole(t, name)->OnChange = [this](TField *) { BankaKurzChange(); };
}

// ---- calculated fields and values offered -------------------------------------------------------

void TTabulkaBanky::BankaCalcFields(TDataSet *d) {
    // The currency is not a field of the statement; it follows from the series. The amounts come
    // from the sums stored in the header, so the items are not read here.
    TdmL *l = dmL();
    const QString mena = MenaRady(Pole(d, "DoklRada")->AsString());
    const double kredit = Pole(d, "CelkemKredit")->AsFloat(), debet = Pole(d, "CelkemDebet")->AsFloat();
    // Credit less debit, so it can be negative: credit 1200.50 and debit 1500.00 give -299.50.
    const double obrat = double(RoundEx(-2, Odecti(kredit, debet)));
    const bool ps = Pole(d, "ZaznamPS")->AsBoolean();
    Pole(d, "CaMena")->SetAsString(mena);
    Pole(d, "CaCelkemObrat")->SetAsFloat(obrat);
    // An opening balance puts its whole turnover into CaCastkaPS and leaves receipts and payments
    // at zero. With credit 1000 and debit 0 such a statement gives 1000, 0, 0, and an ordinary one
    // 0, 1000, 0. AktualizujRaduBanky depends on this split, so no amount enters the series twice.
    Pole(d, "CaCastkaPS")->SetAsFloat(ps ? obrat : 0);
    Pole(d, "CaCastkaPrijem")->SetAsFloat(ps ? 0 : kredit);
    Pole(d, "CaCastkaVydej")->SetAsFloat(ps ? 0 : debet);
    Pole(d, "CaPSText")->SetAsString(ps ? QStringLiteral("počáteční stav") : QString());
    const int kurzMn = Pole(d, "KurzMn")->AsInteger();
    // A rate for a single unit needs no quantity beside it, so 1 is shown as empty.
    Pole(d, "CaKurzMnTxt")->SetAsString(kurzMn == 1 ? QString() : CisloSplatkyText(kurzMn));
    Pole(d, "CaKurzTxt")->SetAsString(l ? l->NazevKurzuMeny(mena) : QString());
}

// Offers the field's present value, except for the rate and its quantity, where the rate of the
// series' currency is looked up.
void TTabulkaBanky::VychoziHodnotaBanky(TField *field, QVariant &value) {
    value = field->Value();
    const QString name = field->FieldName();
    if (name != u"Kurz" && name != u"KurzMn")
        return;
    // One for one is the starting pair, so both have a defined value even if the lookup sets
    // nothing.
    double kurz = 1;
    int mnozstvi = 1;
    KurzMeny(MenaRady(Pole(m_dm->taBanka, "DoklRada")->AsString()), kurz, mnozstvi);
    value = name == u"Kurz" ? QVariant(kurz) : QVariant(mnozstvi);
}

// ---- insert, edit and the designation ------------------------------------------------------------

void TTabulkaBanky::BankaNewRecord() {
    // A new statement has no items, so its sums begin at zero; SectiPolozkyBanky sets them from
    // the stored items later.
    for (const char *name : {"CelkemKredit", "CelkemDebet"})
        Pole(m_dm->taBanka, name)->SetAsFloat(0);
    Pole(m_dm->taBanka, "PocetPolozek")->SetAsInteger(0);
    Pole(m_dm->taBanka, "ZaznamPS")->SetAsBoolean(false);
    // Nothing is stored under a former designation yet. Empty marks also drop what the last edit
    // of another statement left here.
    m_stav.StartRada.clear();
    m_stav.StartCislo.clear();
    m_stav.PolozkyRada.clear();
    m_stav.PolozkyCislo.clear();
    m_stav.PrepocetPoPresunu = false;
    TdmL *l = dmL();
    TDataSource *rady = m_dm->taBanka->MasterSource();
    // The next number is offered only when the window exists and a series is linked. Otherwise the
    // designation is left to whoever inserts the row.
    if (!l || !rady || !rady->DataSet() || !TOknoBanky().Existuje())
        return;
    QString oznaceni;
    l->DalsiOznaceniDokladu(rady->DataSet()->FieldByName(QStringLiteral("Rada"))->AsString(), oznaceni);
    // Only the whole designation is set. Its change event splits it into series and number and
    // takes the rate.
    Pole(m_dm->taBanka, "Doklad")->SetAsString(oznaceni);
}

void TTabulkaBanky::BankaBeforeInsert() {
    m_dm->CheckRights(m_dm->taBanka, true);
    // Empty master fields mean that the table is not tied to a chosen series, so there would be
    // nothing to take the number from.
    if (m_dm->taBanka->MasterFields().isEmpty()) {
        MsgError(kTitulekBanky, BezVyberuRady(QStringLiteral("B")));
        throw EAbort();
    }
    TdmL *l = dmL();
    if (l && l->KontrolaNeulozenych())
        throw EAbort();
}

// The same tests as for an insert, without the one for a chosen series: a stored statement has its
// designation already.
void TTabulkaBanky::BankaBeforeEdit() {
    m_dm->CheckRights(m_dm->taBanka, false);
    TdmL *l = dmL();
    if (l && l->KontrolaNeulozenych())
        throw EAbort();
}

// Sets the three designation fields together with the rule switched off. Otherwise setting Doklad
// would run BankaDokladChange again, with its questions and a new rate. The guard returns the
// former setting even if an assignment throws.
void TTabulkaBanky::NastavOznaceniBanky(const QString &rada, const QString &cislo) {
    const QScopedValueRollback<bool> bezPravidla(m_stav.OznaceniBezPravidla, true);
    Pole(m_dm->taBanka, "Doklad")->SetAsString(SlozOznaceni(rada, cislo));
    Pole(m_dm->taBanka, "DoklRada")->SetAsString(rada);
    Pole(m_dm->taBanka, "DoklCislo")->SetAsString(cislo);
}

// Follows a change of the typed designation: splits it, refuses one already used, warns when a
// stored statement is renamed and takes the rate of the new series. It only changes fields of the
// header; the items are left alone until the write.
void TTabulkaBanky::BankaDokladChange() {
    TdmL *l = dmL();
    if (m_stav.OznaceniBezPravidla || !l)
        return;
    TField *rada = Pole(m_dm->taBanka, "DoklRada");
    TField *cislo = Pole(m_dm->taBanka, "DoklCislo");
    const TOknoBanky okno;
    // Kept as text before the split, which overwrites both fields. If the split is aborted, the
    // three fields return to this state together.
    const QString drivejsiRada = rada->AsString(), drivejsiCislo = cislo->AsString();
    try {
        l->OznaceniDokladuNaRaduACislo(Pole(m_dm->taBanka, "Doklad"), kTitulekBanky, cislo, rada);
    } catch (const EAbort &) {
        NastavOznaceniBanky(drivejsiRada, drivejsiCislo);
        throw;
    }
    // Only a stored statement has a designation of its own to compare with or go back to; for a
    // new one both are empty.
    const bool edit = m_dm->taBanka->State() == dsEdit;
    const QString startRada = edit ? m_stav.StartRada : QString();
    const QString startCislo = edit ? m_stav.StartCislo : QString();
    QString navrh;
    // True means that the designation cannot be kept. The series stays and the proposed number is
    // taken, or, with no proposal, the designation from the start of the edit returns, which for a
    // new statement means empty fields.
    if (KontrolaPouzitehoOznaceni(rada, cislo, startRada, startCislo, kTitulekBanky, navrh)) {
        okno.Zaostri(Pole(m_dm->taBanka, "Doklad"), false);
        if (!navrh.isEmpty())
            NastavOznaceniBanky(rada->AsString(), navrh);
        else
            NastavOznaceniBanky(startRada, startCislo);
        return;
    }
    if (edit && (rada->AsString() != startRada || cislo->AsString() != startCislo)) {
        MsgWarning(kTitulekBanky,
                   QStringLiteral("Změnil(a) jste označení dokladu, což není obvyklý úkon. Původní "
                                  "hodnoty záznamu můžete vrátit klávesou Esc."));
        okno.Zaostri(Pole(m_dm->taBanka, "Doklad"), false);
        // The items and journal rows follow with the header's next write.
    }
    const QString mena = MenaRady(rada->AsString());
    // For a currency marked EMU the rate of EUR is looked up, unless the firm has PrepMenyPomerem
    // set. If DEM carries the mark, the lookup asks for EUR, and with the flag set for DEM.
    const bool emu = HodnotaRegistru(l->taMeny, "Mena", mena, "EMU").toBool();
    double kurz = 1;
    int mnozstvi = 1;
    KurzMeny(emu && !FirmaPriznakBanky("PrepMenyPomerem") ? QStringLiteral("EUR") : mena, kurz, mnozstvi);
    // Both assignments run BankaKurzChange. With a changed designation it only notes that the
    // items are to be converted after their move.
    Pole(m_dm->taBanka, "Kurz")->SetAsFloat(kurz);
    Pole(m_dm->taBanka, "KurzMn")->SetAsInteger(mnozstvi);
}

// Moves the items and their journal rows from one designation to another. Mind the order of the
// arguments: former series, former number, then new number, new series. Outside an edit it does
// nothing.
void TTabulkaBanky::PrejmenujPolozkyBanky(const QString &rada, const QString &cislo, const QString &noveCislo,
                                          const QString &novaRada) {
    if (m_dm->taBanka->State() != dsEdit)
        return;
    // Runs on every way out, also when an update throws. In a failed header write the marks set
    // here are put back by vratPolozky.
    const TScopeCleanup konec([&] {
        m_stav.PolozkyRada = novaRada;
        m_stav.PolozkyCislo = noveCislo;
        ObnovTabulku(m_dm->taBankaP);
        ObnovTabulku(m_dm->taDenik);
    });
    if (rada != novaRada || cislo != noveCislo) {
        const QString kde = QStringLiteral("(DoklRada = :Rada) AND (DoklCislo = :Cislo)");
        // The values follow the order of the parameters in the text: those of the assignment
        // first, then those of the condition. The journal also keeps the composed designation,
        // hence its extra value.
        HromadnaZmena(m_dm->taBankaP, QStringLiteral("DoklRada = :NovaRada, DoklCislo = :NoveCislo"), kde,
                      {novaRada, noveCislo, rada, cislo});
        HromadnaZmena(m_dm->taDenik,
                      QStringLiteral("DoklRada = :NovaRada, DoklCislo = :NoveCislo, Doklad = :NoveOznaceni"),
                      kde, {novaRada, noveCislo, SlozOznaceni(novaRada, noveCislo), rada, cislo});
    }
}

// Compares the header's fields with the place where the items stand. With items under number 0005
// and the header now at 0007 they are moved and the marks become 0007, so a repeated call finds
// nothing to do.
void TTabulkaBanky::PresunPolozekBanky() {
    const QString rada = Pole(m_dm->taBanka, "DoklRada")->AsString();
    const QString cislo = Pole(m_dm->taBanka, "DoklCislo")->AsString();
    if (m_dm->taBanka->State() == dsEdit && (rada != m_stav.PolozkyRada || cislo != m_stav.PolozkyCislo))
        PrejmenujPolozkyBanky(m_stav.PolozkyRada, m_stav.PolozkyCislo, cislo, rada);
}

// Brings the items back to where the edit began. If it began at 0005 and the items already stand
// under 0007, they return to 0005; if they were never moved, the marks are equal and no row is
// touched.
void TTabulkaBanky::BankaBeforeCancel() {
    m_stav.PrepocetPoPresunu = false;
    // Items moved by a write of this edit go back; a pending move never happened.
    if (m_dm->taBanka->State() == dsEdit &&
        (m_stav.PolozkyRada != m_stav.StartRada || m_stav.PolozkyCislo != m_stav.StartCislo))
        PrejmenujPolozkyBanky(m_stav.PolozkyRada, m_stav.PolozkyCislo, m_stav.StartCislo, m_stav.StartRada);
}

// ---- record check ------------------------------------------------------------------------------

bool TTabulkaBanky::ChybyBanky(TCheckList &errors, TField *field) {
    // With a null field the whole record is checked, with a field only what concerns that field.
    // Without the register module nothing is reported.
    TdmL *l = dmL();
    if (!l)
        return false;
    // The list may already hold errors of others, so the result tells only whether this call added
    // some.
    const std::size_t pred = errors.size();
    TDataSet *d = m_dm->taBanka;
    int count = 0;
    if (!field) {
        TdmL::KontrolaVyplneni(Pole(d, "KdyVystaveno"), errors, count);
        KontrolaOznaceniDokladu(Pole(d, "Doklad"), Pole(d, "DoklRada"), Pole(d, "DoklCislo"), errors, count);
        if (Pole(d, "Doklad")->AsString().isEmpty())
            errors.push_back(CheckLine(
                "CB01",
                QStringLiteral(
                    "Nezadané označení dokladu. Zadejte jej, nebo vyberte ze seznamu dokladových řad. "
                    "Pro nové záznamy vyberte dokladovou řadu v obsahu, doklad se bude plnit "
                    "automaticky."),
                Pole(d, "Doklad")));
    }
    // An empty designation has its own error above. The comparison with the chosen series makes
    // sense only while the window exists, so a save without it skips this step.
    if (Kontrolovat(field, "Doklad") && !Pole(d, "Doklad")->AsString().isEmpty() && TOknoBanky().Existuje()) {
        TDataSource *rady = m_dm->taBanka->MasterSource();
        l->KontrolaRadyDokladu(errors, Pole(d, "Doklad"), QStringLiteral("B"), rady == nullptr,
                               rady ? rady->DataSet() : nullptr);
    }
    return errors.size() > pred;
}

// The statement's header has no warnings; the method is here because KontrolyZaznamu asks for both
// kinds.
bool TTabulkaBanky::VarovaniBanky(TCheckList &, TField *) {
    return false;
}

bool TTabulkaBanky::KontrolyBanky(TCheckList &errors, TCheckList &warnings, TField *field) {
    return KontrolyZaznamu(
        errors, warnings, field, [this](TCheckList &l, TField *f) { return ChybyBanky(l, f); },
        [this](TCheckList &l, TField *f) { return VarovaniBanky(l, f); });
}

// Null checks the whole record, as BankaBeforePost does; the validation of Doklad passes its
// field.
bool TTabulkaBanky::ProvedKontrolyBanky(TField *field) {
    return ProvedKontrolyZaznamu([&](TCheckList &e, TCheckList &w) { return KontrolyBanky(e, w, field); });
}

// ---- save ----------------------------------------------------------------------------------------

void TTabulkaBanky::BankaBeforePost() {
    // The period mark is cleared before the first test that can abort and set again only after the
    // last one. A refused save therefore cannot leave it behind for another write.
    TDataSet *d = m_dm->taBanka;
    m_stav.VObdobi = false;
    const QString rada = Pole(d, "DoklRada")->AsString(), cislo = Pole(d, "DoklCislo")->AsString();
    // Only a new statement is looked up here, because another user may have taken its number since
    // it was offered. Either answer ends in EAbort: Yes puts in the next number, which runs the
    // designation's rule, and the user saves again.
    if (d->State() == dsInsert && LocateRadaCislo(m_dm->taBanka, QStringLiteral("DoklRada"),
                                                  QStringLiteral("DoklCislo"), rada, cislo)) {
        if (MsgError(
                kTitulekBanky,
                QStringLiteral("Záznam nelze uložit, číslo dokladu je již použité. Zvýšit číslo dokladu?"),
                mb::YESNO) == IDYES)
            Pole(d, "Doklad")->SetAsString(rada + IncAlphaNumCode(cislo));
        throw EAbort();
    }
    TdmL *l = dmL();
    if (l && l->KontrolaNeulozenych())
        throw EAbort();
    // A statement outside the processed period is saved without the record check and without
    // moving the series totals.
    if (m_dm->taBanka->DoIsInDTInterval()) {
        ProvedKontrolyBanky(nullptr);
        const TOknoBanky okno;
        // ProvedKontrolyBanky has just filled these lists. They are shown only when the window
        // exists and no linked update is running, so an unattended save is not stopped by a
        // dialog.
        TDataModules &seznamy = SystemApp().DataModules();
        if (NoVazbyUpdateRunning() && okno.Existuje() &&
            ShowNesrovnalosti(kTitulekBanky, seznamy.Errors, seznamy.Warnings, {TOknoBanky::Trida()}))
            throw EAbort();
        // The series totals go with the write, in its transaction.
        m_stav.VObdobi = true;
    }
    // Remembered for the step of the series number after the write.
    m_dm->OznaceniDokladu().Zapamatuj(Pole(d, "DoklRada")->AsString(), Pole(d, "DoklCislo")->AsString());
}

// Runs the given work in a frame of its own, or within the caller's where one is open. The result
// is always true: a refusal leaves as an exception, so a caller need not test it.
bool TTabulkaBanky::VTransakciBanky(const QString &caption, const QString &tabulka,
                                    const std::function<void()> &prace) {
    const WaitCursor wait;
    TdmL *l = dmL();
    // The series or the paid documents are locked when this work ends; each row is written once.
    TUkladaciRamec ramec(
        *m_dm, {.titulek = caption, .obnovit = {l ? l->taDoklRady : nullptr}, .vlastniSoucty = true});
    ramec.Etapa(tabulka, true);
    // Yes goes on without the related tables, No is EAbort.
    ramec.Proved(prace);
    return true;
}

// With jenOdebrat the statement's amounts are only taken off the series, as a delete needs.
// Otherwise the former amounts give way to the present ones: receipts changed from 1000 to 1200
// raise the series by 200. False means only that the register module is missing.
bool TTabulkaBanky::AktualizujRaduBanky(bool jenOdebrat) {
    TdmL *l = dmL();
    if (!l)
        return false;
    const QString rady = QStringLiteral("Dokladové řady");
    return VTransakciBanky(kTitulekBanky, rady, [&] {
        // A new statement moves its series by its own totals only.
        const QVariant stare =
            m_dm->taBanka->State() == dsInsert ? QVariant() : m_dm->RadekPredEditaci(m_dm->taBanka);
        // The key is given by field position, because the former row is a plain list of values
        // without names.
        const std::vector<int> klic{Pole(m_dm->taBanka, "DoklRada")->Index()};
        // Each calculated amount has its column in the series. The split made in BankaCalcFields
        // ensures that an opening balance moves only PS.
        const std::pair<const char *, const char *> soucty[] = {
            {"CaCastkaPrijem", "Prijem"}, {"CaCastkaVydej", "Vydej"}, {"CaCastkaPS", "PS"}};
        for (const auto &[castka, pole] : soucty)
            m_dm->SouctyUlozeni().PridejDetail(l->taDoklRady, QStringLiteral("Rada"), klic,
                                               Pole(m_dm->taBanka, castka), QLatin1String(pole), stare,
                                               jenOdebrat, true, rady);
    });
}

// ---- items of the header -------------------------------------------------------------------------

bool TTabulkaBanky::LinkBankaP() {
    // True only if the link was made by this call. A caller unlinks only in that case, so a link
    // set up by someone else survives its work.
    if (m_dm->taBankaP->MasterSource() == m_dm->dsBanka)
        return false;
    m_dm->taBankaP->SetMasterSource(m_dm->dsBanka);
    m_dm->taBankaP->SetMasterFields(kRadaCisloBanky);
    return true;
}

// Removes the link whoever made it; the result says whether there was one.
bool TTabulkaBanky::UnlinkBankaP() {
    const bool bylo = m_dm->taBankaP->MasterSource() != nullptr;
    m_dm->taBankaP->SetMasterSource(nullptr);
    m_dm->taBankaP->SetMasterFields(QString());
    return bylo;
}

// Passing this call means that the header is in edit or insert and may be changed. It stays so,
// and the caller has to post or cancel it.
void TTabulkaBanky::ZamkniHlavickuBanky(const QString &caption) {
    if (const std::optional<QString> drzitel = DrzitelHlavickyBanky()) {
        MsgError(caption,
                 QStringLiteral("Nelze uzamknout hlavičku dokladu. Záznam je blokován uživatelem %1. "
                                "Položky můžete editovat až bude doklad uvolněn.")
                     .arg(*drzitel));
        throw EAbort();
    }
}

// Tries to lock the header by opening it for edit. An empty result means that it is open here, a
// name is the user who blocks it. A header already being edited or inserted is left as it is.
std::optional<QString> TTabulkaBanky::DrzitelHlavickyBanky() {
    if (m_dm->taBanka->State() == dsEdit || m_dm->taBanka->State() == dsInsert)
        return std::nullopt;
    // The items linked to the header must not follow it: one of them may be in its own write.
    m_dm->taBanka->DisableControls();
    try {
        m_dm->taBanka->Edit();
        // Called on both paths, since controls left disabled would stop following the table.
        m_dm->taBanka->EnableControls();
    } catch (const std::exception &e) {
        m_dm->taBanka->EnableControls();
        QString user;
        // A failure that is not a lock has no holder to name and goes on to the caller.
        if (!GetLockUser(e, user))
            throw;
        return user;
    }
    return std::nullopt;
}

// Reads the stored items by a query of its own, so the position in the items table does not move
// and an item still being typed is not counted. The results go into the header's fields, so the
// header must be in edit or insert.
void TTabulkaBanky::SectiPolozkyBanky(const QString &rada, const QString &cislo) {
    TdmL *l = dmL();
    int pocet = 0;
    long double kredit = 0, debet = 0;
    bool ps = false;
    TQuery query;
    query.SQL().SetText(
        QStringLiteral("SELECT SmerPlatby,Castka,Druh FROM %1 WHERE DoklRada = :Rada AND DoklCislo = :Cislo")
            .arg(SQLTableName(m_dm->taBankaP)));
    query.ParamByName(QStringLiteral("Rada")).SetAsString(rada);
    query.ParamByName(QStringLiteral("Cislo")).SetAsString(cislo);
    query.Open();
    for (; !query.Eof(); query.Next()) {
        ++pocet;
        const QString smer = query.Fields()[0]->AsString();
        const double castka = FieldAsFloat(query.Fields()[1]);
        // The sign can turn the direction round: P 100 and V -100 both add 100 to credit, P -100
        // and V 100 both add 100 to debit. Both sums thus stay at zero or above.
        if ((smer == u"P" && castka >= 0) || (smer == u"V" && castka < 0))
            kredit += std::fabs(castka);
        else
            debet += std::fabs(castka);
        // A single item of the opening balance kind marks the whole statement, and BankaCalcFields
        // then counts all its turnover as an opening balance.
        if (l && l->JeDruhPS(query.Fields()[2]->AsString()))
            ps = true;
    }
    query.Close();
    Pole(m_dm->taBanka, "PocetPolozek")->SetAsInteger(pocet);
    // Rounded once after the whole sum, not item by item, so small remainders of binary fractions
    // do not add up.
    Pole(m_dm->taBanka, "CelkemKredit")->SetAsFloat(double(RoundEx(-2, kredit)));
    Pole(m_dm->taBanka, "CelkemDebet")->SetAsFloat(double(RoundEx(-2, debet)));
    Pole(m_dm->taBanka, "ZaznamPS")->SetAsBoolean(ps);
}

void TTabulkaBanky::SoucetPolozekBanky() {
    const WaitCursor wait;
    // First the lock: the sums below are written into the header's fields, which needs it open,
    // and with another user inside nothing has been changed yet.
    ZamkniHlavickuBanky(TitulekPolozekBanky());
    // The items stand under the designation of the start of the edit until the header's write.
    const bool edit = m_dm->taBanka->State() == dsEdit;
    SectiPolozkyBanky(edit ? m_stav.PolozkyRada : Pole(m_dm->taBanka, "DoklRada")->AsString(),
                      edit ? m_stav.PolozkyCislo : Pole(m_dm->taBanka, "DoklCislo")->AsString());
    // The items linked to the header must not follow its write: one of them may be the item
    // being written now.
    m_dm->taBanka->DisableControls();
    // Also runs when the write throws, so the controls are enabled again in either case.
    const TScopeCleanup ovladani([&] { m_dm->taBanka->EnableControls(); });
    PostNoConfirm(m_dm->taBanka);
}

// Saves the header prepared by an import. The caller must have it in edit or insert; the sums it
// filled in give way to those of the stored items.
void TTabulkaBanky::UlozImportovanyVypis() {
    TDataSet *d = m_dm->taBanka;
    // The sums are those of the items the statement has now, whatever a file said of them: a
    // statement imported before its items has none yet, and each item's save adds its own.
    const bool edit = d->State() == dsEdit;
    m_dm->OdvodPriUlozeni(
        d, {"CelkemKredit", "CelkemDebet", "PocetPolozek"},
        QStringLiteral("součty výpisu jsou součty jeho položek, změňte položky výpisu."), [&] {
            SectiPolozkyBanky(edit ? m_stav.PolozkyRada : Pole(d, "DoklRada")->AsString(),
                              edit ? m_stav.PolozkyCislo : Pole(d, "DoklCislo")->AsString());
        });
    // The series totals go with the write, as a typed statement's save moves them; a refused
    // write leaves no mark for the next one.
    m_stav.VObdobi = m_dm->taBanka->DoIsInDTInterval();
    const TScopeCleanup znacka([this] { m_stav.VObdobi = false; });
    d->Post();
}

// Converts the amount of the current item by the rate and quantity in the header's fields, even if
// the header is not saved yet. The item must be in edit. On false CastkaVlastni keeps its value
// and zprava is there for the reason.
bool TTabulkaBanky::PrepocetCastkyVlastni(QString &zprava) {
    TdmL *l = dmL();
    if (!l)
        return false;
    double vysledek = 0;
    if (!l->PrepocetMeny(MenaRady(Pole(m_dm->taBanka, "DoklRada")->AsString()),
                         Pole(m_dm->taBanka, "KurzMn")->AsInteger(), zprava, vysledek,
                         Pole(m_dm->taBankaP, "Castka")->AsFloat(), Pole(m_dm->taBanka, "Kurz")->AsFloat()))
        return false;
    Pole(m_dm->taBankaP, "CastkaVlastni")->SetAsFloat(vysledek);
    return true;
}

// Converts every item of the header again and saves each one. The link confines the loop to this
// statement, and BezSouctu with the detached events keeps the items' saves from touching the
// header.
void TTabulkaBanky::PrepoctiPolozkyBanky() {
    m_dm->taBankaP->DisableControls();
    const bool navazano = LinkBankaP();
    const QScopedValueRollback<bool> bezSouctu(m_stav.BezSouctu, true);
    // The header is being edited or written: the items' save must not save it.
    TStoreEvents udalosti(m_dm->taBankaP);
    udalosti.DetachTable(se::AfterPost | se::AfterCancel);
    // Locals are destroyed in reverse order, so this runs before the guards above it. The cancel
    // comes before the events are attached again, so AfterCancel stays silent, and the link is
    // removed only if it was made here.
    const TScopeCleanup konec([&] {
        // An item a failure left in edit (each one written browses again).
        if (m_dm->taBankaP->State() != dsBrowse)
            m_dm->taBankaP->Cancel();
        udalosti.AttachTable();
        if (navazano)
            UnlinkBankaP();
        m_dm->taBankaP->EnableControls();
    });
    for (m_dm->taBankaP->First(); !m_dm->taBankaP->Eof(); m_dm->taBankaP->Next()) {
        m_dm->taBankaP->Edit();
        QString zprava;
        PrepocetCastkyVlastni(zprava);
        PostNoConfirm(m_dm->taBankaP);
    }
}

// Converts the stored items as soon as the rate or its quantity changes. There is nothing to do
// while the rule is switched off, when the firm uses no foreign currency, for a series in the
// domestic one, or for a header not stored yet.
void TTabulkaBanky::BankaKurzChange() {
    if (m_stav.OznaceniBezPravidla || !FirmaPriznakBanky("PouzitCiziMeny") ||
        MenaRady(Pole(m_dm->taBanka, "DoklRada")->AsString()) == DomaciMena() ||
        m_dm->taBanka->State() == dsInsert)
        return;
    // A changed designation leaves the items under the former one until the header's write
    // moves them; they are converted there, after the move.
    if (Pole(m_dm->taBanka, "DoklRada")->AsString() != m_stav.PolozkyRada ||
        Pole(m_dm->taBanka, "DoklCislo")->AsString() != m_stav.PolozkyCislo) {
        // Linked by the new designation, the loop would find none of the items. ZapisHlavickuBanky
        // reads this mark before it starts.
        m_stav.PrepocetPoPresunu = true;
        return;
    }
    // The rate and quantity before this change: the stored ones.
    const QVariantList pred = m_dm->RadekPredEditaci(m_dm->taBanka).toList();
    const WaitCursor wait;
    TUkladaciRamec ramec(
        *m_dm,
        {.titulek = kTitulekBanky, .obnovit = {m_dm->taBankaP, m_dm->taDenik}, .poSelhani = TPoSelhani::Nic});
    // Set after the frame is created, because the function asks the frame itself whether the
    // transaction is its own.
    ramec.Popis().navrat = [this, &ramec, &pred] {
        // Inside a caller's transaction the caller ends the failure.
        if (!ramec.Vlastni())
            return;
        // The rate stays as the converted items are: the one before the change.
        const QScopedValueRollback<bool> bezPravidla(m_stav.OznaceniBezPravidla, true);
        // With a stored rate of 25.10 and a typed 25.30, a failed conversion puts 25.10 back. The
        // rule is off meanwhile, or the assignment would start another conversion.
        for (const char *name : {"Kurz", "KurzMn"}) {
            TField *pole = Pole(m_dm->taBanka, name);
            // With no former row the list is empty and the fields keep their values.
            if (pole->Index() < pred.size())
                pole->SetAsVariant(pred[pole->Index()]);
        }
    };
    try {
        if (!ramec.Proved([this] { PrepoctiPolozkyBanky(); }) && !ramec.Selhani().pricina.isEmpty())
            MsgError(kTitulekBanky, ramec.Selhani().pricina);
    } catch (const EAbort &) {
        // Interrupted with its own message: rolled back, nothing more to say.
        if (!ramec.Vlastni())
            throw;
    }
}

// ---- delete --------------------------------------------------------------------------------------

void TTabulkaBanky::BankaBeforeDelete() {
    // Only tests whether the statement may be deleted and changes no stored row. All the items are
    // gone through before the first one is deleted, so a refusal at the last item costs nothing.
    SystemApp().BoUser().CheckDelete(EntitaBankovniVypisy);
    if (m_dm->KontrolaNeulozenych())
        throw EAbort();
    TdmL *l = dmL();
    const bool navazano = LinkBankaP();
    m_dm->taBankaP->DisableControls();
    // An empty text stands for no items, in which case there is no position to return to.
    const QString pozice = m_dm->taBankaP->IsEmpty() ? QString() : GetPrimaryKeyStr(m_dm->taBankaP);
    {
        // The position is sought while the items are still linked, and only then is a link made
        // here removed.
        const TScopeCleanup konec([&] {
            if (!pozice.isEmpty())
                LocatePrimaryKeyStr(m_dm->taBankaP, pozice);
            m_dm->taBankaP->EnableControls();
            if (navazano)
                UnlinkBankaP();
        });
        for (m_dm->taBankaP->First(); !m_dm->taBankaP->Eof(); m_dm->taBankaP->Next()) {
            // One item with its DatumDPH outside the period refuses the whole statement.
            if (l && l->MimoObdobiDPH(TDateTime(0), TDateTime(DnyPole(Pole(m_dm->taBankaP, "DatumDPH"))))) {
                MsgWarning(
                    kTitulekBanky,
                    QStringLiteral("Záznam nelze smazat, datum DPH některé z položek je mimo zpracovávané "
                                   "období DPH. Období lze změnit v nastavení firmy."));
                throw EAbort();
            }
            // Deleting the items also takes their journal rows away, which must not meet a journal
            // row still being edited. The test stands in the loop, so a statement without items is
            // not held up by it.
            if (m_dm->taDenik->State() != dsBrowse && m_dm->taDenik->State() != dsInactive) {
                MsgError(kTitulekBanky,
                         QStringLiteral("Není povoleno provádět změny, protože v deníku je rozpracovaný a "
                                        "neuložený záznam. Uložte nejprve rozpracovaný záznam v deníku."));
                throw EAbort();
            }
        }
    }
    // Set last, when no test can refuse any more; InternalDelete takes it.
    m_stav.VObdobi = m_dm->taBanka->DoIsInDTInterval();
}

// Deletes the items one by one with their postings and payments. It runs inside the transaction of
// InternalDelete, so an abort halfway brings back the items already deleted.
void TTabulkaBanky::SmazPolozkyBanky() {
    const QString caption = TitulekPolozekBanky();
    // The items go without a question for each of them; the former setting is returned at the end.
    const quint16 potvrzeni = SuspendConfirmations(m_dm->taBankaP);
    TStoreEvents udalosti(m_dm->taBankaP);
    // The items' own delete events are held back, as the loop below does the unposting and the
    // payments itself.
    udalosti.DetachTable(se::BeforeDelete | se::AfterDelete);
    m_dm->taBankaP->DisableControls();
    const bool navazano = LinkBankaP();
    const QScopedValueRollback<bool> celyDoklad(m_stav.MazaniDokladu, true);
    const TScopeCleanup konec([&] {
        if (navazano)
            UnlinkBankaP();
        m_dm->taBankaP->EnableControls();
        udalosti.AttachTable();
        RestoreConfirmations(m_dm->taBankaP, potvrzeni);
    });
    // There is no Next: after a delete the following item becomes the current one, and the loop
    // ends when none is left. The link to the header is essential, for without it IsEmpty would
    // speak of the whole table and other statements' items would go too.
    for (m_dm->taBankaP->First(); !m_dm->taBankaP->IsEmpty();) {
        // Unposting comes first, while the item still holds the designation and key by which its
        // journal rows are found.
        if (!m_dm->UnpostDocument(Pole(m_dm->taBankaP, "DoklRada")->AsString(),
                                  Pole(m_dm->taBankaP, "DoklCislo")->AsString(),
                                  Pole(m_dm->taBankaP, "Klic")->AsInteger(), true, 0)) {
            MsgError(
                kTitulekBanky,
                QStringLiteral("Nelze provést zaúčtování do deníku, zkontrolujte deník, uložte v deníku "
                               "provedené změny. Můžete také v prvotním dokladu nastavit způsob účtování P "
                               "a zaúčtování provést později."));
            throw EAbort();
        }
        // PrepocetUhradPZ with true only takes the item's payment off, and it needs the row as
        // stored. So the row is remembered first, the payment taken off next and the item deleted
        // last.
        m_dm->ZapamatujRadekPredEditaci(m_dm->taBankaP);
        PrepocetUhradPZ(true);
        m_dm->taBankaP->Delete();
    }
}

// ---- the module's entries ---------------------------------------------------------------------

TTabulkaBanky &TdmC::Banka() const {
    // The cast is not checked at run time: taBanka must have been created as TTabulkaBanky. The
    // entries below rest on it and only pass their arguments on, so that callers need to know the
    // module alone.
    return *static_cast<TTabulkaBanky *>(taBanka);
}

void TdmC::VychoziHodnotaBanky(TField *field, QVariant &value) {
    Banka().VychoziHodnotaBanky(field, value);
}

// A null field asks for the check of the whole record.
bool TdmC::ChybyBanky(TCheckList &errors, TField *field) {
    return Banka().ChybyBanky(errors, field);
}

bool TdmC::VarovaniBanky(TCheckList &warnings, TField *field) {
    return Banka().VarovaniBanky(warnings, field);
}

bool TdmC::KontrolyBanky(TCheckList &errors, TCheckList &warnings, TField *field) {
    return Banka().KontrolyBanky(errors, warnings, field);
}

bool TdmC::ProvedKontrolyBanky(TField *field) {
    return Banka().ProvedKontrolyBanky(field);
}

bool TdmC::AktualizujRaduBanky(bool jenOdebrat) {
    return Banka().AktualizujRaduBanky(jenOdebrat);
}

// Keep the result and call UnlinkBankaP only when it was true, or a link made elsewhere is lost.
bool TdmC::LinkBankaP() {
    return Banka().LinkBankaP();
}

bool TdmC::UnlinkBankaP() {
    return Banka().UnlinkBankaP();
}

// The new number comes before the new series here as well.
void TdmC::PrejmenujPolozkyBanky(const QString &rada, const QString &cislo, const QString &noveCislo,
                                 const QString &novaRada) {
    Banka().PrejmenujPolozkyBanky(rada, cislo, noveCislo, novaRada);
}

void TdmC::PresunPolozekBanky() {
    Banka().PresunPolozekBanky();
}

// The series under which the items stand now. During an edit it can differ from the header's
// DoklRada until the move is done, so a search for items should use this one.
QString TdmC::PolozkyBankyRada() const {
    return Banka().PolozkyBankyRada();
}

QString TdmC::PolozkyBankyCislo() const {
    return Banka().PolozkyBankyCislo();
}

bool TdmC::PrepocetCastkyVlastni(QString &zprava) {
    return Banka().PrepocetCastkyVlastni(zprava);
}

void TdmC::PrepoctiPolozkyBanky() {
    Banka().PrepoctiPolozkyBanky();
}

// Ends with a write of the header, so its save rules run too and may abort.
void TdmC::SoucetPolozekBanky() {
    Banka().SoucetPolozekBanky();
}

void TdmC::taBankaPCalcFields(TDataSet *dataSet) {
    Banka().taBankaPCalcFields(dataSet);
}

void TdmC::VychoziHodnotaBankyP(TField *field, QVariant &value) {
    Banka().VychoziHodnotaBankyP(field, value);
}

bool TdmC::ChybyBankyP(TCheckList &errors, TField *field, bool kontrola) {
    return Banka().ChybyBankyP(errors, field, kontrola);
}

bool TdmC::VarovaniBankyP(TCheckList &warnings, TField *field, bool kontrola) {
    return Banka().VarovaniBankyP(warnings, field, kontrola);
}

bool TdmC::KontrolyBankyP(TCheckList &errors, TCheckList &warnings, TField *field) {
    return Banka().KontrolyBankyP(errors, warnings, field);
}

bool TdmC::ProvedKontrolyBankyP(TField *field) {
    return Banka().ProvedKontrolyBankyP(field);
}

bool TdmC::PrepocetUhradPZ(bool jenOdebrat) {
    return Banka().PrepocetUhradPZ(jenOdebrat);
}

bool TdmC::ZauctujBankaP(bool vTransakciVolajiciho) {
    return Banka().ZauctujBankaP(vTransakciVolajiciho);
}

void TdmC::taBankaPDokladSChange() {
    Banka().taBankaPDokladSChange();
}

void TdmC::taBankaPVarSymChange() {
    Banka().taBankaPVarSymChange();
}

bool TdmC::OdlozSoucetPolozekBanky(bool odlozit) {
    return Banka().OdlozSoucetPolozekBanky(odlozit);
}

void TdmC::UlozImportovanouPolozkuBanky(bool zauctovat) {
    Banka().UlozImportovanouPolozkuBanky(zauctovat);
}
