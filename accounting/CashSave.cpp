// The life cycle of a cash document (taPokladna): new record, edit, cancel, save and delete. A
// save checks the document, then in one transaction over both company databases updates the
// totals of its series and of the receivable or payable it pays, posts or unposts it and writes
// the row; the transaction ends as soon as the row is written. A delete reverses all of it and
// deletes the items in one transaction with the header.

#include "accounting/CashRecordValues.h"
#include "accounting/CashTable.h"
#include "accounting/CashWindow.h"
#include "accounting/DmC.h"
#include "accounting/DocumentTotals.h"
#include "accounting/Logging.h"
#include "lib/Cleanup.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "lib/NumberUtils.h"
#include "lib/StoreEvents.h"
#include "lib/TextUtils.h"
#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"
#include "platform/db/FieldConvert.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "registers/DmL.h"
#include "registers/RecordCheckSteps.h"
#include "system/AgendaHelpers.h"
#include "system/DataModules.h"
#include "system/MasterUpdate.h"
#include "system/Nesrovnalosti.h"
#include "system/RightsCatalogue.h"
#include "system/SystemApp.h"
#include "system/Users.h"

// Hooks the cash table's events and wraps its write and delete in save frames. PokladnaBeforePost
// checks the record and leaves the posting decision in m_ukladani; UlozPokladnu takes it, so that
// questions are over before the transaction starts, and PokladnaAfterPost follows up. A delete
// works alike: PokladnaBeforeDelete sets m_mazaniSVazbami and SmazPokladnu takes it. Both values
// serve one operation and are cleared when taken. Old keys, dates and amounts come from the row
// before edit, and m_polozkyRada with m_polozkyCislo hold the designation the items stand under.
const QString kRadyDokladu = QStringLiteral("Dokladové řady");

namespace {

const QString kDenikRozpracovany = QStringLiteral(
    "Není povoleno provádět změny, protože v deníku je rozpracovaný a neuložený záznam. Uložte nejprve "
    "rozpracovaný záznam v deníku.");
const QString kNelzeZauctovatPokladnu = QStringLiteral(
    "Nelze provést zaúčtování do deníku, zkontrolujte deník, uložte v deníku provedené změny. Můžete také v "
    "prvotním dokladu nastavit způsob účtování P a zaúčtování provést později.");

// A variant never set and one holding a database Null both count as no value.
bool PokladnaJeNull(const QVariant &value) {
    return !value.isValid() || value.isNull();
}

// A field of the row before edit (Null without one).
QVariant PredEditaci(const QVariant &radek, const TDataSet *d, const char *name) {
    // Without a row before edit, as for a new record, the answer is an invalid variant. Callers
    // turn it into an empty string or the date 0 and need no test of their own.
    if (PokladnaJeNull(radek))
        return {};
    const int index = d->Fields().IndexOf(d->FieldByName(QLatin1String(name)));
    const QVariantList list = radek.toList();
    return index >= 0 && index < list.size() ? list.at(index) : QVariant();
}

// A date of the row before edit in days; 0 when empty.
double PokladnaDny(const QVariant &datum) {
    // A value that does not convert gives 0 too, so an empty date and a missing row look the same
    // to the caller.
    TDateTime den;
    return fieldconv::ToDateTime(datum, den) ? double(den) : 0;
}

} // namespace

// ---- installation ------------------------------------------------------------------------------

void TTabulkaPokladny::InstalujUkladaniPokladny() {
    // Runs once, after the module has set its handlers: three of them are read here and kept
    // inside the new ones. A second call would wrap the wrappers, and PokladnaNewRecord would run
    // twice for each new record.
    TFTable *t = m_dm->taPokladna;
    t->OnIsInDTInterval = [](TFTable *sender, bool &isIn) {
        TdmL *l = dmL();
        // Both the issue date and the posting date must lie in the processed period. The answer
        // decides whether a save checks and posts the document and whether a delete reverses its
        // totals and journal rows. Without the register module each record counts as inside.
        isIn = !l || (l->VZpracovavanemObdobi(sender->FieldByName(QStringLiteral("KdyVystaveno"))) &&
                      l->VZpracovavanemObdobi(sender->FieldByName(QStringLiteral("KdyUcPripad"))));
    };
    // The module's handlers (row before edit, the items' designation) stay inside these.
    const TDataSetNotifyEvent novy = t->OnNewRecord;
    // The module's handler goes first, so the defaults set by PokladnaNewRecord are the last word
    // on their fields.
    t->OnNewRecord = [this, novy](TDataSet *d) {
        if (novy)
            novy(d);
        PokladnaNewRecord();
    };
    t->BeforeInsert = [this](TDataSet *) { PokladnaBeforeInsert(); };
    const TDataSetNotifyEvent editace = t->BeforeEdit;
    // The refusals come first: an EAbort from them leaves before the module's handler does its
    // work for an edit that will not begin.
    t->BeforeEdit = [this, editace](TDataSet *d) {
        PokladnaBeforeEdit();
        if (editace)
            editace(d);
    };
    // These three handlers, like BeforeInsert above, replace what was set before; nothing is kept
    // of a former one.
    t->BeforeCancel = [this](TDataSet *) { PokladnaBeforeCancel(); };
    t->BeforePost = [this](TDataSet *) { PokladnaBeforePost(); };
    t->AfterPost = [this](TDataSet *) { PokladnaAfterPost(); };
    const TDataSetNotifyEvent mazani = t->BeforeDelete;
    // The user's right to delete is tested before anything else. PokladnaBeforeDelete comes last,
    // since it reads the row before edit that the module's handlers look after.
    t->BeforeDelete = [this, mazani](TDataSet *d) {
        SystemApp().BoUser().CheckDelete(EntitaPokladna);
        if (mazani)
            mazani(d);
        PokladnaBeforeDelete();
    };
    InstalujPolozkyPokladny();
}

// ---- new record, insert, edit, cancel ------------------------------------------------------------

void TTabulkaPokladny::PokladnaNewRecord() {
    TDataSet *d = m_dm->taPokladna;
    TdmL *l = dmL();
    TDataSource *rady = m_dm->taPokladna->MasterSource();
    // A number is proposed only with the window open and a series table behind the document. In
    // other cases, or when the series gives no number, the designation is left as it is for the
    // caller to fill.
    if (l && rady && rady->DataSet() && TOknoPokladny().Existuje()) {
        QString oznaceni;
        l->DalsiOznaceniDokladu(rady->DataSet()->FieldByName(QStringLiteral("Rada"))->AsString(), oznaceni);
        if (!oznaceni.isEmpty())
            Pole(d, "Doklad")->SetAsString(oznaceni);
    }
    // A household posts automatically (A); another unit takes the mode set in its LFIRMA row. With
    // neither at hand the field is left as it is.
    if (TdmL::JeFirmaOtevrena() && TdmL::JeDomacnost())
        Pole(d, "ZpusobUctovani")->SetAsString(QStringLiteral("A"));
    else if (l && l->taFirma->Active() && !l->taFirma->IsEmpty())
        Pole(d, "ZpusobUctovani")
            ->SetAsString(l->taFirma->FieldByName(QStringLiteral("ImplZpusobUctovani"))->AsString());
    // Uctovano holds N for not posted, A after an automatic posting and R for a posting changed by
    // hand. R is what makes a later save ask and a delete refuse.
    Pole(d, "Uctovano")->SetAsString(QStringLiteral("N"));
    Pole(d, "ZpracovatDPH")->SetAsBoolean(false);
    Pole(d, "SlozenyDokl")->SetAsBoolean(false);
}

// A save or delete rewrites journal rows, so it must not meet a journal row still being edited.
// Insert, edit and delete all pass through here, and a refusal is an EAbort that stops the
// operation. KontrolaNeulozenych gets no message from this method when it refuses.
void TTabulkaPokladny::OdmitniPriRozpracovanem() {
    if (IsEditing(m_dm->taDenik)) {
        MsgError(TitulekPokladny(), kDenikRozpracovany);
        throw EAbort();
    }
    if (m_dm->KontrolaNeulozenych())
        throw EAbort();
}

// Rights are tested first. A table without master fields is not linked to a series, so a new
// document would have none to belong to and the insert is refused with a message.
void TTabulkaPokladny::PokladnaBeforeInsert() {
    m_dm->CheckRights(m_dm->taPokladna, true);
    if (m_dm->taPokladna->MasterFields().isEmpty()) {
        MsgError(TitulekPokladny(), BezVyberuRady(QStringLiteral("P")));
        throw EAbort();
    }
    OdmitniPriRozpracovanem();
    m_dm->UhrDoklVybranDleVarSym = false;
}

// The second argument tells the rights check that this is an edit and not an insert.
void TTabulkaPokladny::PokladnaBeforeEdit() {
    m_dm->CheckRights(m_dm->taPokladna, false);
    OdmitniPriRozpracovanem();
}

void TTabulkaPokladny::PokladnaBeforeCancel() {
    // The decision belongs to the save being given up and must not reach the next write.
    m_ukladani.reset();
    m_dm->UhrDoklVybranDleVarSym = false;
    // A cancelled insert has no earlier designation to which items could return.
    if (m_dm->taPokladna->State() != dsEdit)
        return;
    // Items moved by a write that did not last go back under the designation the edit began with.
    const QVariant radek = m_dm->RadekPredEditaci(m_dm->taPokladna);
    // Say an edit began as number 7, was changed to 8 and its write moved the items to 8 but did
    // not last. The fields kept for the items then say 8, the row before edit says 7, and the
    // items are renamed from 8 to 7. When both agree nothing is renamed.
    const QString rada = PredEditaci(radek, m_dm->taPokladna, "DoklRada").toString();
    const QString cislo = PredEditaci(radek, m_dm->taPokladna, "DoklCislo").toString();
    if (!PokladnaJeNull(radek) && (m_polozkyRada != rada || m_polozkyCislo != cislo))
        PrejmenujPolozkyPokladny(m_polozkyRada, m_polozkyCislo, rada, cislo);
}

// ---- save --------------------------------------------------------------------------------------

void TTabulkaPokladny::PokladnaBeforePost() {
    // An earlier attempt that was refused may have left a decision, which must not serve this
    // save.
    m_ukladani.reset();
    if (m_dm->KontrolaNeulozenych())
        throw EAbort();
    TDataSet *d = m_dm->taPokladna;
    const QString rada = Pole(d, "DoklRada")->AsString();
    const QString cislo = Pole(d, "DoklCislo")->AsString();
    // Only an insert is searched for a designation already in use; an edited record would find
    // itself.
    if (d->State() == dsInsert && LocateRadaCislo(m_dm->taPokladna, QStringLiteral("DoklRada"),
                                                  QStringLiteral("DoklCislo"), rada, cislo)) {
        // Yes only puts the raised number into the field. The save is given up with either answer,
        // so the user sees the new number and saves again, and that save repeats the search.
        if (MsgError(
                TitulekPokladny(),
                QStringLiteral("Záznam nelze uložit, číslo dokladu je již použité. Zvýšit číslo dokladu?"),
                mb::YESNO) == IDYES)
            Pole(d, "Doklad")->SetAsString(rada + IncAlphaNumCode(cislo));
        throw EAbort();
    }
    NulujPrazdneCastky(Pole(d, "DatumDPH"), Pole(d, "TypDPH"), Pole(d, "ZaklDPHz"), Pole(d, "DPHz"),
                       Pole(d, "ZaklDPHs"), Pole(d, "DPHs"), Pole(d, "BezDane"));
    // Cleared before the checks, so that a refused save leaves no paid document behind for
    // PokladnaAfterPost.
    m_dokladS.clear();
    // Outside the processed period the record is neither checked nor given a decision.
    // UlozPokladnu then writes the row without touching totals or journal, moving the items if the
    // designation changed.
    if (m_dm->taPokladna->DoIsInDTInterval()) {
        ProvedKontrolyPokladny(nullptr);
        const TOknoPokladny okno;
        TDataModules &seznamy = SystemApp().DataModules();
        // The findings are shown, and can stop the save, only with the window open and no update
        // of links running. The order of the conditions matters: without a window nothing is
        // displayed.
        if (NoVazbyUpdateRunning() && okno.Existuje() &&
            ShowNesrovnalosti(TitulekPokladny(), seznamy.Errors, seznamy.Warnings, {TOknoPokladny::Trida()}))
            throw EAbort();

        // Any question comes before the transaction starts; the write runs the save.
        m_ukladani = RozhodniUctovaniPokladny();
    }
    // Remembered here because ZvysCisloRady in PokladnaAfterPost works after the write.
    m_dm->OznaceniDokladu().Zapamatuj(rada, cislo);
    m_dokladS = Pole(d, "DokladS")->AsString();
    m_datum = Pole(d, "KdyUcPripad")->IsNull() ? TDateTime() : Pole(d, "KdyUcPripad")->AsDateTime();
}

// The series number is seen to after each write, but a write made by the items' recount
// (m_prepocetPolozek) ends there: the window is not told and no question about VAT is asked.
void TTabulkaPokladny::PokladnaAfterPost() {
    m_dm->OznaceniDokladu().ZvysCisloRady();
    if (m_prepocetPolozek)
        return;
    const TOknoPokladny okno;
    if (okno.Existuje())
        okno.PoUlozeni();
    TdmL *l = dmL();
    // Emptied as it is read, so one save makes the offer once at most.
    const QString dokladS = std::exchange(m_dokladS, QString());
    if (l && !dokladS.isEmpty() && l->DPHSlovensko())
        m_dm->NabidniDPHPoUhrade(dokladS, m_datum);
}

// Runs the row's write (zapis) in one of three ways: bare, in a frame with totals and posting, or,
// when these failed and the user agreed to go on, in a second frame without them.
void TTabulkaPokladny::UlozPokladnu(bool vlozeni, const std::function<void()> &zapis) {
    // Taken by this write: a write past the rules after it (the items' recount) runs none of it.
    const std::optional<TUctovaniPokladny> uctovani = std::exchange(m_ukladani, std::nullopt);
    // Copies are taken before anything runs, since moving the items changes the designation they
    // stand under. A new record has no items to move.
    const QString rada = m_polozkyRada, cislo = m_polozkyCislo;
    const bool presun = !vlozeni && (rada != Pole(this, "DoklRada")->AsString() ||
                                     cislo != Pole(this, "DoklCislo")->AsString());
    // No decision is not the same as the decision Nic. A document in the period with nothing to
    // post still holds Nic, so it goes on to the frame and its totals are updated.
    if (!uctovani && !presun) {
        zapis();
        return;
    }
    TField *uctovano = Pole(this, "Uctovano");
    const QString puvodniUctovano = uctovano->AsString();
    TdmL *l = dmL();
    // Undoing the transaction does not reach the members or the record's buffer. navrat puts back
    // the items' designation and the posting state that ProvedUctovaniPokladny may have set, and
    // obnovit names the tables to be read anew.
    TPopisUlozeni popis{.titulek = TitulekPokladny(),
                        .navrat =
                            [this, rada, cislo, uctovano, puvodniUctovano] {
                                m_polozkyRada = rada;
                                m_polozkyCislo = cislo;
                                uctovano->SetAsString(puvodniUctovano);
                            },
                        .obnovit = {l ? l->taDoklRady : nullptr, m_dm->taPokladnaSD, m_dm->taDenik}};
    // The items move before the header is written, in the same frame, so a failed write does not
    // leave them under a designation the header never got.
    const auto radek = [&] {
        if (presun)
            PresunPolozkyPokladny();
        zapis();
    };
    {
        TUkladaciRamec ramec(*m_dm, popis);
        // With items to move but no decision, the step is skipped and the row is written at once.
        // In the step the order counts: the recount of the items comes first, as totals and
        // posting read the amounts of the header. A failed posting has shown its message already,
        // so EAbort only ends the step.
        if (!uctovani || ramec.Krok([&] {
                PrepoctiPolozkyPokladny();
                AktualizujSouctyPokladny(false, true);
                ramec.Etapa(l ? l->Texty().Denik : QString(), true);
                if (!ProvedUctovaniPokladny(*uctovani, false))
                    throw EAbort();
            })) {
            // The step is over, and a failure from here on concerns the row itself: it is thrown
            // to the caller instead of asking about a save without totals.
            ramec.Popis().poSelhani = TPoSelhani::Vyhodit;
            ramec.Proved(radek);
            return;
        }
    }
    // Yes: the document alone, its posting state as it was.
    popis.poSelhani = TPoSelhani::Vyhodit;
    // The first frame has left its scope before this one opens. The same radek runs again, so the
    // items still follow a changed designation.
    TUkladaciRamec ramec(*m_dm, std::move(popis));
    ramec.Proved(radek);
}

// ---- totals ------------------------------------------------------------------------------------

bool TTabulkaPokladny::AktualizujSouctyPokladny(bool jenOdebrat, bool dotaz) {
    // Gathers the changes of two kinds of totals, those of the series and those of the paid
    // receivable or payable, within one frame. jenOdebrat takes the old amounts away and adds
    // nothing, as a delete needs.
    TdmL *l = dmL();
    if (!l)
        return false;
    const WaitCursor wait;
    TDataSet *d = m_dm->taPokladna;
    const QVariant stare = m_dm->RadekPredEditaci(m_dm->taPokladna);
    const auto index = [d](const char *name) { return d->Fields().IndexOf(Pole(d, name)); };
    // The series and the paid document are locked when this frame's work ends; each row is written
    // once. Alone, a failure asks whether to save without the totals (dotaz) or reports it.
    TUkladaciRamec ramec(*m_dm, {.titulek = TitulekPokladny(),
                                 .obnovit = {l->taDoklRady},
                                 .poSelhani = dotaz ? TPoSelhani::Dotaz : TPoSelhani::Hlaseni,
                                 .vlastniSoucty = true});
    TSouctyUlozeni &soucty = m_dm->SouctyUlozeni();
    // With dotaz on the result is true whatever Proved returned, because the user has then settled
    // the failure. Only a call with dotaz off reports one through the result.
    return ramec.Proved([&] {
        const std::vector<int> rada{index("DoklRada")};
        // Income, expense and opening state go to the series as three separate columns under the
        // one key Rada. The old series and amount come from stare, so a document moved to another
        // series concerns both.
        for (const auto &[pole, soucet] :
             {std::pair{"CaCastkaPrijem", "Prijem"}, std::pair{"CaCastkaVydej", "Vydej"},
              std::pair{"CaCastkaPS", "PS"}})
            soucty.PridejDetail(l->taDoklRady, QStringLiteral("Rada"), rada, Pole(d, pole),
                                QLatin1String(soucet), stare, jenOdebrat, true, kRadyDokladu);
        const QString pohledavky = l->Texty().PohledavkyAZavazky;
        VEtape(pohledavky, [&] {
            const QString staraRada = PredEditaci(stare, d, "DoklSRada").toString();
            const QString stareCislo = PredEditaci(stare, d, "DoklSCislo").toString();
            // A delete reads the new key as empty, so what follows sees a document that no longer
            // pays anything.
            const QString novaRada = jenOdebrat ? QString() : Pole(d, "DoklSRada")->AsString();
            const QString noveCislo = jenOdebrat ? QString() : Pole(d, "DoklSCislo")->AsString();
            // Neither before nor now does the document pay another one, so the table of
            // receivables and payables is left alone.
            if (staraRada.isEmpty() && novaRada.isEmpty())
                return;
            const std::vector<int> klic{index("DoklSRada"), index("DoklSCislo")};
            const QString klice = QStringLiteral("DoklSRada;DoklSCislo");
            // The paid amount is kept twice, in the document's currency (Uhrazeno) and in the
            // unit's own (UhrazVlastni), and both must change under the same key.
            soucty.PridejDetail(m_dm->taPZ, klice, klic, Pole(d, "CaCastkaZn"), QStringLiteral("Uhrazeno"),
                                stare, jenOdebrat, false, pohledavky);
            soucty.PridejDetail(m_dm->taPZ, klice, klic, Pole(d, "CaCastkaVlastniZn"),
                                QStringLiteral("UhrazVlastni"), stare, jenOdebrat, false, pohledavky);
            // The document paid before keeps its date unless nothing paid remains; its letter
            // follows in the same write.
            if (!staraRada.isEmpty() && (staraRada != novaRada || stareCislo != noveCislo)) {
                // If the payment moves from document 12 to 15, 12 gets its state written with a
                // Null date and 15 with the posting date and the last argument true. With the key
                // unchanged only the second write runs, with false. In a delete the new key is
                // empty, so only the first one runs.
                const QVariant zadne;
                m_dm->ZapisStavUhrady(staraRada, stareCislo, &zadne);
            }
            if (!novaRada.isEmpty()) {
                const QVariant datum = Pole(d, "KdyUcPripad")->AsVariant();
                m_dm->ZapisStavUhrady(novaRada, noveCislo, &datum,
                                      staraRada != novaRada || stareCislo != noveCislo);
            }
        });
    }) || dotaz;
}

// ---- posting -----------------------------------------------------------------------------------

TTabulkaPokladny::TUctovaniPokladny TTabulkaPokladny::RozhodniUctovaniPokladny(bool dotaz) {
    // Makes the decision without touching the journal. Mode A gives Zauctovat. Another mode gives
    // Odebrat if the document was in mode A before the edit, and otherwise Nic.
    TDataSet *d = m_dm->taPokladna;
    const bool rucne = Pole(d, "Uctovano")->AsString() == u"R";
    // A question is put only for a posting changed by hand (R); other states count as confirmed. A
    // refusal becomes Nic, which keeps the journal as it is while the rest of the save goes on.
    const auto potvrzeno = [&](const QString &otazka) {
        return !rucne || m_dm->PotvrzeniUlozeni(TitulekPokladny(), otazka, dotaz);
    };
    if (Pole(d, "ZpusobUctovani")->AsString() == u"A")
        return potvrzeno(
                   QStringLiteral("Účtování v deníku bylo ručně změněno nebo rozúčtováno, zaúčtovat znovu?"))
                   ? TUctovaniPokladny::Zauctovat
                   : TUctovaniPokladny::Nic;
    // Switching the mode from A to P leads to Odebrat, as rows posted earlier have to go. A new
    // document, or one that was not in mode A, gives Nic.
    const QVariant stare = m_dm->RadekPredEditaci(m_dm->taPokladna);
    if (PokladnaJeNull(stare) || PredEditaci(stare, d, "ZpusobUctovani").toString() != u"A")
        return TUctovaniPokladny::Nic;
    return potvrzeno(
               QStringLiteral("Účtování v deníku bylo ručně změněno nebo rozúčtováno, zrušit účtování?"))
               ? TUctovaniPokladny::Odebrat
               : TUctovaniPokladny::Nic;
}

// The row carries two designations: StaraRada and StareCislo for the rows already in the journal,
// DoklRada and DoklCislo for those to be written. They are equal unless the document was
// renumbered.
void RadekZDokladu(TRadekUctovani &r, TDataSet *d, const QString &staraRada, const QString &stareCislo,
                   TDateTime datum, const QString &agenda, const QString &doklad, double celkem, bool batch) {
    const auto text = [d](const char *name) { return Pole(d, name)->AsString(); };
    r.StaraRada = staraRada;
    r.StareCislo = stareCislo;
    r.DoklRada = text("DoklRada");
    r.DoklCislo = text("DoklCislo");
    r.KdyUcPripad = datum;
    r.Agenda = agenda;
    r.Doklad = doklad;
    r.DokladS = text("DokladS");
    r.TypDokladuS = text("TypDokladuS");
    r.DoklSRada = text("DoklSRada");
    r.DoklSCislo = text("DoklSCislo");
    PopisRadkuZDokladu(r, d);
    r.Celkem = celkem;
    r.Batch = batch;
}

void PopisRadkuZDokladu(TRadekUctovani &r, TDataSet *d) {
    const auto text = [d](const char *name) { return Pole(d, name)->AsString(); };
    r.VarSym = text("VarSym");
    r.Text = text("Text");
    r.Druh = text("Druh");
    r.SmerPlatby = text("SmerPlatby");
    r.Firma = text("Firma");
    r.Stredisko = text("Stredisko");
    r.Vykon = text("Vykon");
    r.Zakazka = text("Zakazka");
    r.Poznamka = text("Poznamka");
}

// The VAT flag set here is the document's own. ZauctujRadekDokladu may raise it for a summary
// document, so it has to call this first.
void UctyRadkuZDokladu(TPodvojnyRadekUctovani &r, TDataSet *d) {
    const auto text = [d](const char *name) { return Pole(d, name)->AsString(); };
    r.ParZnak = text("ParZnak");
    r.ZpracovatDPH = Pole(d, "ZpracovatDPH")->AsBoolean();
    r.UcetMD = text("UcetMD");
    r.UcetD = text("UcetD");
    r.TypDPH = text("TypDPH");
    r.DPHz = Pole(d, "DPHz")->AsFloat();
    r.DPHs = Pole(d, "DPHs")->AsFloat();
}

// The common fields are filled by one lambda for both kinds of row, and only what differs is added
// afterwards. Nothing is written to d, so the caller marks the document as posted itself.
TVysledekUctovani ZauctujRadekDokladu(TdmC &c, TDataSet *d, const TRadekDokladu &radek) {
    const auto doklad = [&](TRadekUctovani &r) {
        RadekZDokladu(r, d, radek.StaraRada, radek.StareCislo, radek.Datum, radek.Agenda, radek.Doklad,
                      radek.Celkem, radek.Batch);
        // The former and the new row share one key, so a line takes the place of itself.
        r.StaryKlic = r.Klic = radek.Klic;
    };
    const double dphz = Pole(d, "DPHz")->AsFloat(), dphs = Pole(d, "DPHs")->AsFloat();
    if (TdmL::JePodvojne()) {
        TPodvojnyRadekUctovani r;
        doklad(r);
        UctyRadkuZDokladu(r, d);
        // A summary document carries the VAT of its items without the flag of its own.
        if (radek.DPHPolozek && Pole(d, "SlozenyDokl")->AsBoolean() && (dphz != 0 || dphs != 0))
            r.ZpracovatDPH = true;
        return c.Zauctuj(r);
    }
    TJednoduchyRadekUctovani r;
    doklad(r);
    r.Sloupec = Pole(d, "Sloupec")->AsString();
    // The two amounts are added first and rounded once: 0.004 and 0.004 give 0.008 and so 0.01,
    // while rounding each would give 0.
    r.DPH = double(RoundEx(-2, (long double)dphz + dphs));
    return c.PostSingleRow(r);
}

// The items are summed before the decision and the write, so that the totals and the journal row
// take the summed amounts and not those of the file.
void TTabulkaPokladny::UlozImportovanouPokladnu() {
    // A summary document's amounts and VAT are its items' sum, whatever a file said of them, as
    // each item's save makes them: the sum of the items stored under it, and none when it has
    // none (a document created new under another number has none of the items of the one it
    // copies; its own items, imported later, recount it). A document neither marked summary nor
    // with items keeps the file's amounts. An amount a line gave that the sum replaces is listed
    // with the line.
    if (Pole(m_dm->taPokladna, "SlozenyDokl")->AsBoolean() || MaPolozkyPokladny())
        m_dm->OdvodPriUlozeni(
            m_dm->taPokladna,
            {"Castka", "CastkaVlastni", "SlozenyDokl", "DatumDPH", "TypDPH", "ZpracovatDPH", "ZaklDPHz",
             "DPHz", "ZaklDPHs", "DPHs", "BezDane"},
            m_dm->taPokladna->State() == dsEdit
                ? QStringLiteral("částky a DPH souhrnného dokladu jsou součty jeho položek, změňte položky "
                                 "dokladu.")
                : QStringLiteral(
                      "částky a DPH souhrnného dokladu jsou součty jeho položek a nový doklad dosud "
                      "žádné nemá, importujte jeho položky."),
            [this] { SectiPolozkyPokladny(); });
    // The decision is asked for with dotaz off, as an import handles one record after another.
    // Outside the processed period none is made.
    m_ukladani.reset();
    if (m_dm->taPokladna->DoIsInDTInterval())
        m_ukladani = RozhodniUctovaniPokladny(false);
    // A refused write leaves no decision for the next one.
    const TScopeCleanup zadne([this] { m_ukladani.reset(); });
    m_dm->taPokladna->Post();
}

// Posts by the same decision as a save but opens no frame and leaves the totals alone. znovu marks
// the row as one of a maintenance run.
bool TTabulkaPokladny::PostPokladna(bool znovu) {
    return ProvedUctovaniPokladny(RozhodniUctovaniPokladny(), znovu);
}

// Carries out a decision made before. Nothing to do counts as success, so the caller need not tell
// it apart. Failures are reported here once, and the caller only has to stop.
bool TTabulkaPokladny::ProvedUctovaniPokladny(TUctovaniPokladny co, bool znovu) {
    if (co == TUctovaniPokladny::Nic)
        return true;
    if (!TdmL::JeFirmaOtevrena()) {
        MsgError(TitulekPokladny(), kNelzeZauctovatPokladnu);
        return false;
    }
    TDataSet *d = m_dm->taPokladna;
    const auto text = [d](const char *name) { return Pole(d, name)->AsString(); };
    const auto castka = [d](const char *name) { return Pole(d, name)->AsFloat(); };
    const QVariant stare = m_dm->RadekPredEditaci(m_dm->taPokladna);
    const QString puvodniRada = PredEditaci(stare, d, "DoklRada").toString();
    const QString puvodniCislo = PredEditaci(stare, d, "DoklCislo").toString();
    bool uspech = false;
    // The rows are removed under the designation before the edit, since that is where the journal
    // has them even if the number has just been changed.
    if (co == TUctovaniPokladny::Odebrat) {
        uspech = m_dm->UnpostDocument(puvodniRada, puvodniCislo, 0, true, 0);
        // The state is set only while the record is being edited, and during a save it goes into
        // the same write as the rest of the row.
        if (uspech && IsEditing(d))
            Pole(d, "Uctovano")->SetAsString(QStringLiteral("N"));
    } else {
        // A renumbered document replaces the rows it had under its former designation.
        const bool precislovany = !znovu && d->State() != dsInsert && !PokladnaJeNull(stare) &&
                                  (text("DoklRada") != puvodniRada || text("DoklCislo") != puvodniCislo);
        // A document renumbered from 7 to 8 passes 7 as the old number and 8 as its own, so the
        // rows of 7 are replaced. A new document and a repeated posting (znovu) pass the present
        // designation in both places.
        const QString staraRada = precislovany ? puvodniRada : text("DoklRada");
        const QString stareCislo = precislovany ? puvodniCislo : text("DoklCislo");
        const TDateTime datum =
            Pole(d, "KdyUcPripad")->IsNull() ? TDateTime() : Pole(d, "KdyUcPripad")->AsDateTime();
        // The amount posted is the one in the unit's own currency, CastkaVlastni. With DPHPolozek
        // on, a summary document brings in the VAT of its items, and the line key stays 0.
        uspech = ZauctujRadekDokladu(*m_dm, d,
                                     {.StaraRada = staraRada,
                                      .StareCislo = stareCislo,
                                      .Datum = datum,
                                      .Agenda = QStringLiteral("P"),
                                      .Doklad = Pole(d, "Doklad")->AsString(),
                                      .Celkem = castka("CastkaVlastni"),
                                      .Batch = znovu,
                                      .DPHPolozek = true});
        if (uspech && IsEditing(d))
            Pole(d, "Uctovano")->SetAsString(QStringLiteral("A"));
    }
    if (!uspech)
        MsgError(TitulekPokladny(), kNelzeZauctovatPokladnu);
    return uspech;
}

// ---- delete ------------------------------------------------------------------------------------

void TTabulkaPokladny::PokladnaBeforeDelete() {
    // Lowered first and raised only at the very end, so that a delete refused on the way leaves
    // nothing for SmazPokladnu.
    m_mazaniSVazbami = false;
    TdmL *l = dmL();
    TDataSet *d = m_dm->taPokladna;
    const QVariant stare = m_dm->RadekPredEditaci(m_dm->taPokladna);
    // The stored VAT date and the one now in the record are both tested, before any question of
    // unsaved work.
    if (l && l->MimoObdobiDPH(TDateTime(PokladnaDny(PredEditaci(stare, d, "DatumDPH"))),
                              TDateTime(DnyPole(Pole(d, "DatumDPH"))))) {
        MsgWarning(TitulekPokladny(),
                   QStringLiteral("Záznam nelze smazat, datum DPH je mimo zpracovávané období "
                                  "DPH. Období lze změnit v nastavení firmy."));
        throw EAbort();
    }
    OdmitniPriRozpracovanem();
    const bool vObdobi = m_dm->taPokladna->DoIsInDTInterval();
    // A posting changed by hand has to be removed in the journal first, but only for a document in
    // the processed period; outside it the delete does not touch the journal.
    if (vObdobi && Pole(d, "Uctovano")->AsString() == u"R") {
        MsgWarning(TitulekPokladny(),
                   QStringLiteral("Záznam nelze smazat, bylo ručně účtováno. Pokud chcete záznam "
                                  "smazat, smažte nejprve zaúčtování v deníku."));
        throw EAbort();
    }
    // The VAT dates of the items.
    {
        // True means that the items were attached just for this walk. They are then detached again
        // at the end, and the bookmark is needed only when they were attached already.
        const bool pripojeno = PripojPolozkyPokladny();
        m_dm->taPokladnaSD->DisableControls();
        const TBookmark pozice = m_dm->taPokladnaSD->GetBookmark();
        bool mimo = false;
        {
            bool prosly = false;
            // A failed walk leaves the position as it is.
            const TScopeCleanup zpet([&] {
                if (pripojeno)
                    OdpojPolozkyPokladny();
                else if (prosly && !pozice.isEmpty() && m_dm->taPokladnaSD->BookmarkValid(pozice))
                    m_dm->taPokladnaSD->GotoBookmark(pozice);
                m_dm->taPokladnaSD->EnableControls();
            });
            // The walk stops at the first item outside the VAT period, as one is enough to refuse.
            // Each item has just one date to test, so the second is 0.
            for (m_dm->taPokladnaSD->First(); !m_dm->taPokladnaSD->Eof() && !mimo; m_dm->taPokladnaSD->Next())
                mimo = l && l->MimoObdobiDPH(TDateTime(DnyPole(Pole(m_dm->taPokladnaSD, "DatumDPH"))),
                                             TDateTime(0));
            prosly = true;
        }
        // The message waits until the block above has closed: by then the position is back and the
        // controls are enabled again, so they are not frozen behind the dialog.
        if (mimo) {
            MsgWarning(
                QStringLiteral("Položky souhrnného pokladního dokladu"),
                QStringLiteral("Záznam nelze smazat, datum DPH některé z položek je mimo zpracovávané období "
                               "DPH. Období lze změnit v nastavení firmy."));
            throw EAbort();
        }
    }
    // The delete's write takes the related updates.
    m_mazaniSVazbami = vObdobi;
}

void TTabulkaPokladny::SmazPokladnu(const std::function<void()> &smazani) {
    // Without the flag only the row's own delete runs, with no frame and no related updates.
    // Taking the flag also lowers it, so it does not serve a later delete.
    if (!std::exchange(m_mazaniSVazbami, false)) {
        smazani();
        return;
    }
    TdmL *l = dmL();
    TDataSet *d = m_dm->taPokladna;
    // Read before anything is deleted; it gives the designation under which the journal rows are
    // sought.
    const QVariant stare = m_dm->RadekPredEditaci(m_dm->taPokladna);
    // Totals, journal rows, items and the header in one transaction. No: nothing deleted
    // (EAbort). Yes: the document and its items without the rest. A failed delete of the items
    // has said why (EAbort).
    TPopisUlozeni popis{.titulek = TitulekPokladny(),
                        .obnovit = {l ? l->taDoklRady : nullptr, m_dm->taPokladnaSD}};
    {
        TUkladaciRamec ramec(*m_dm, popis);
        // Whatever hangs on the header goes before it: totals, journal rows, then items. They
        // share the frame with the header, so if its delete fails they come back too. An EAbort
        // after the message ends the step without a second text.
        if (ramec.Krok([&] {
                AktualizujSouctyPokladny(true, true);
                ramec.Etapa(l ? l->Texty().Denik : QString(), true);
                if (!m_dm->UnpostDocument(PredEditaci(stare, d, "DoklRada").toString(),
                                          PredEditaci(stare, d, "DoklCislo").toString(), 0, true, 0)) {
                    MsgError(TitulekPokladny(), kNelzeZauctovatPokladnu);
                    throw EAbort();
                }
                SmazPolozkyPokladny();
            })) {
            // The row's own failure goes on to the caller, after the rollback.
            ramec.Popis().poSelhani = TPoSelhani::Vyhodit;
            ramec.Proved(smazani);
            return;
        }
    }
    popis.poSelhani = TPoSelhani::Vyhodit;
    TUkladaciRamec ramec(*m_dm, std::move(popis));
    // The first frame has taken back its work, including any items already deleted, so they are
    // deleted again here before the header.
    ramec.Proved([&] {
        SmazPolozkyPokladny();
        smazani();
    });
}

// Empties the items one by one through their table. Reports its own failures and then throws
// EAbort, so callers show nothing further.
void TTabulkaPokladny::SmazPolozkyPokladny() {
    const WaitCursor wait;
    TFTable *sd = m_dm->taPokladnaSD;
    // The delete of the document is one action for the user; without this each item could ask for
    // a confirmation of its own.
    const quint16 potvrzeni = SuspendConfirmations(sd);
    TStoreEvents udalosti(sd);
    // The handlers that serve a single item's delete stay off during the loop, since the document
    // is handled as a whole by the caller.
    udalosti.DetachTable(se::BeforeDelete | se::AfterDelete);
    const bool pripojeno = PripojPolozkyPokladny();
    // Undoes the preparations in reverse order. It has to run on every way out, or the table would
    // stay without its handlers and confirmations.
    const auto obnov = [&] {
        if (pripojeno)
            OdpojPolozkyPokladny();
        udalosti.AttachTable();
        RestoreConfirmations(sd, potvrzeni);
    };
    try {
        // A delete moves the table on to the following row, so the loop needs no Next; with one it
        // would leave out every other item.
        sd->First();
        while (!sd->Eof())
            sd->Delete();
    } catch (const EAbort &) {
        // An EAbort goes on as it is, with no message added.
        obnov();
        throw;
    } catch (const std::exception &e) {
        // The table is put in order before the message opens. The reason names the user who holds
        // a locked row if one can be found, and otherwise gives the text of the exception.
        obnov();
        QString uzivatel;
        const QString duvod = GetLockUser(e, uzivatel)
                                  ? QStringLiteral("Záznam uzamčen uživatelem %1.").arg(uzivatel)
                                  : MessageOf(e);
        MsgError(TitulekPokladny(),
                 QStringLiteral("Chyba při mazání položek (%1). \rOtevřte záložku Položky a "
                                "zrušte nejprve všechny položky dokladu.")
                     .arg(duvod));
        throw EAbort();
    }
    obnov();
}
