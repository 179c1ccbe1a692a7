// The office module's maintenance entry: its tables held for batch work, the running values of
// the vehicles and consumption types rebuilt from the trips and readings, the record checks,
// the note keys of the stored tax forms, and the tables given back whatever happened.

#include "office/DmK.h"

#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/NumberUtils.h"
#include "lib/SqlTexts.h"
#include "office/Logging.h"
#include "office/OfficeFields.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/sql/TQuery.h"
#include "registers/DmL.h"
#include "system/AgendaHelpers.h"
#include "system/DataModules.h"
#include "system/DmLsys.h"
#include "system/MasterUpdate.h"
#include "system/SystemApp.h"
#include "system/UdrzbaItem.h"

#include <vector>

using namespace kancelar;

namespace {

// Null without a system application or when its module is not a TdmLsys. The callers test for it
// and then leave out the work on keys and notes while the rest of their step runs.
TdmLsys *SystemovyModul() {
    return HasSystemApp() ? qobject_cast<TdmLsys *>(SystemApp().DataModules().dmLsys()) : nullptr;
}

// The user stopped the run inside a section.
struct TZastaveno {};

// One step as a section of the work item: its lists handed to the work, which counts its own
// steps (a stop leaves it through TZastaveno); any failure goes into the critical errors.
template <class Prace> void Sekce(TUdrzbaItem *item, const QString &titulek, Prace &&prace) {
    // The item sets these three lists. A null critical list means it refused the section: the work
    // is not run and EndDataCheck is not called, since nothing was begun.
    QStringList *varovani = nullptr, *chyby = nullptr, *kriticke = nullptr;
    item->BeginDataCheck(titulek, varovani, chyby, kriticke);
    if (!kriticke) {
        qCWarning(lcOffice).noquote() << "maintenance section refused:" << titulek;
        return;
    }
    // A stop and a failure both end here, so EndDataCheck closes the section either way and the
    // caller goes on behind it. Whether later work follows is asked of the item, not told by this
    // function.
    try {
        prace(*varovani, *chyby);
    } catch (const TZastaveno &) {
    } catch (const std::exception &e) {
        kriticke->append(MessageOf(e));
    }
    item->EndDataCheck();
}

void Celkem(TUdrzbaItem *item, const QString &text, int pocet) {
    // True from the item means stop. Throwing leaves nested loops at once, and destructors such as
    // that of TBezPredlohy still run on the way to Sekce.
    if (item->SetProgressTotal(text, QString(), pocet))
        throw TZastaveno{};
}
void Krok(TUdrzbaItem *item, const QString &text) {
    if (item->StepProgress(text, QString()))
        throw TZastaveno{};
}

// Adds the amount to the number field, rounded as the running updates round it.
void Pricti(TDataSet *d, const char *name, double castka) {
    // The old value is read through Num, so an empty field counts as 0. The sum is rounded at each
    // addition, not once at the end: with AmountDecimals of 2, RoundEx gets -2 and 10.25 + 0.50 is
    // stored as 10.75.
    TField *f = Pole(d, name);
    f->SetAsFloat(double(RoundEx(-AmountDecimals(f), (long double)Num(d, name) + castka)));
}

// The trip table without its master while the recalculation works; the link back on every way
// out.
class TBezPredlohy {
public:
    // Linked to its master, a detail table shows just the rows of the master's current record, so
    // a walk or a Locate would miss the others. A table that has no master source is left as it
    // is, and the destructor then does nothing.
    explicit TBezPredlohy(TTable *table)
        : m_table(table), m_source(table->MasterSource()), m_fields(table->MasterFields()) {
        if (m_source)
            m_table->SetMasterSource(nullptr);
    }
    ~TBezPredlohy() {
        if (!m_source)
            return;
        // The destructor may run while an exception is on its way, and a second one leaving it
        // would end the program, so a failed restore is just logged. The fields go back before the
        // source, so the link is complete once the source is attached.
        try {
            m_table->SetMasterFields(m_fields);
            m_table->SetMasterSource(m_source);
        } catch (const std::exception &e) {
            qCWarning(lcOffice).noquote()
                << "master link of" << m_table->TableName() << "not restored:" << MessageOf(e);
        }
    }
    TBezPredlohy(const TBezPredlohy &) = delete;
    TBezPredlohy &operator=(const TBezPredlohy &) = delete;

private:
    TTable *m_table;
    TDataSource *m_source;
    QString m_fields;
};

} // namespace

void TdmK::OtevriProDavku(TFTable *table) {
    // No other program may work in the table; the run's own queries then share it with the
    // module's table, which an exclusive hold of this process would refuse.
    table->Close();
    {
        // A trial cursor of its own: the exclusive open throws when the table is in use elsewhere.
        // The block ends its life before the module's table is opened again, as its exclusive hold
        // would stand in the way.
        TTable zkouska;
        zkouska.SetDatabaseName(table->DatabaseName());
        zkouska.SetTableName(table->TableName());
        zkouska.SetExclusive(true);
        zkouska.Open();
    }
    table->Open();
    // The exception ends the caller's section and is listed there as a critical error.
    if (!table->OpenForBatch(false))
        throw EDatabaseError(QStringLiteral("Tabulku %1 nelze připravit.").arg(table->TableName()));
}

// Runs the steps in a fixed order: tables prepared, running values reset, readings and trips
// recounted, records checked, tax forms gone through, tables given back. The recounts add to what
// the records hold, so they depend on the reset before them.
void TdmK::Udrzba(TUdrzbaItem *item) {
    std::vector<TFTable *> vDavce;
    TdmL *l = dmL();
    // Remembered before anything is changed, so the closing section can put back the state found
    // at the start.
    const bool kontrolaObdobi = l && l->PeriodCheck();
    const QString inicializace = QStringLiteral("Inicializace údržby kanceláře");
    Sekce(item, inicializace, [&](QStringList &, QStringList &) {
        Celkem(item, inicializace, 1);
        if (TdmLsys *lsys = SystemovyModul(); lsys && !lsys->taKlice->Active())
            lsys->taKlice->Open();
        for (TFTable *table : {taTypySP, taSpotreby, taJizdy, taAuta, taTskp}) {
            table->SetIndexName(QString());
            OtevriProDavku(table);
            // Listed only once it is ready, so the closing section ends batch work just for tables
            // where it began, even when a later table fails.
            vDavce.push_back(table);
        }
        if (l)
            l->SetPeriodCheck(false);
        Krok(item, inicializace);
    });
    // Asked anew before each block of work; the closing section is begun without asking.
    const auto dal = [item] { return item->CanContinue(); };
    if (dal()) {
        Sekce(item, QStringLiteral("Inicializace tabulek knihy spotřeby"), [&](QStringList &, QStringList &) {
            Celkem(item, QStringLiteral("TypySP"), taTypySP->RecordCount());
            for (taTypySP->First(); !taTypySP->Eof(); taTypySP->Next()) {
                taTypySP->Edit();
                // PrepocetTypu adds to these sums and only ever raises the two last states.
                // Without the zeros, a type holding 500 in Celkem whose readings give 500 would
                // end with 1000, and a last state set too high would stay.
                for (const char *name : {"CelkemZalohy", "Celkem", "CelkemSnizena", "CelkemOdebrano",
                                         "CelkemOdebranoSniz", "PoslStav", "PoslStavSniz"})
                    Pole(taTypySP, name)->SetAsFloat(0);
                PostNoConfirm(taTypySP);
                Krok(item, QStringLiteral("TypySP"));
            }
        });
        Sekce(item, QStringLiteral("Inicializace tabulek knihy jízd"),
              [&](QStringList &, QStringList &) { ResetVozidel(item); });
    }
    if (dal())
        PrepocetSpotreb(item);
    if (dal() && item->CheckRecords)
        Sekce(item, QStringLiteral("Kontrola spotřeb"), [&](QStringList &varovani, QStringList &chyby) {
            // Without the link the walk and its record count take in the readings of all types,
            // not just those of the type taTypySP stands on.
            const TBezPredlohy bez(taSpotreby);
            taSpotreby->SetIndexName(QString());
            Celkem(item, QStringLiteral("Kontrola spotřeb"), taSpotreby->RecordCount());
            for (taSpotreby->First(); !taSpotreby->Eof(); taSpotreby->Next()) {
                // The first list goes to the section's errors and the second to its warnings; the
                // third is not reported. Each line loses its five leading characters, the check's
                // code, and gets the type and date instead, so the user can find the record.
                TCheckList c, v, x;
                KontrolaSpotreby(c, v, x, nullptr);
                const QString prefix =
                    Txt(taSpotreby, "Spotreba") + u' ' + Pole(taSpotreby, "Datum")->AsString() + u':';
                for (const TCheckLine &line : c)
                    chyby << prefix + line.Text.mid(5);
                for (const TCheckLine &line : v)
                    varovani << prefix + line.Text.mid(5);
                Krok(item, QStringLiteral("Kontrola spotřeb"));
            }
        });
    if (dal())
        PrepocetKnihyJizd(item);
    if (dal() && item->CheckRecords)
        Sekce(item, QStringLiteral("Kontrola knihy jízd"), [&](QStringList &varovani, QStringList &chyby) {
            // This check comes after PrepocetKnihyJizd, so it reads the trips with their odometer
            // states already set again.
            const TBezPredlohy bez(taJizdy);
            taJizdy->SetIndexName(QString());
            Celkem(item, QStringLiteral("Kontrola knihy jízd"), taJizdy->RecordCount());
            for (taJizdy->First(); !taJizdy->Eof(); taJizdy->Next()) {
                TCheckList c, v, x;
                KontrolaJizdy(c, v, x, nullptr);
                const QString prefix = QStringLiteral("Jízda vozidla: ") + Txt(taJizdy, "Vozidlo") +
                                       QStringLiteral(" ze dne: ") + Pole(taJizdy, "Datum")->AsString() +
                                       QStringLiteral(": ");
                for (const TCheckLine &line : c)
                    chyby << prefix + line.Text.mid(5);
                for (const TCheckLine &line : v)
                    varovani << prefix + line.Text.mid(5);
                Krok(item, QStringLiteral("Kontrola knihy jízd"));
            }
        });
    if (dal())
        Sekce(item, QStringLiteral("Tiskopisy"), [&](QStringList &, QStringList &) {
            Celkem(item, QStringLiteral("Tiskopisy"), taTskp->RecordCount());
            TdmLsys *lsys = SystemovyModul();
            for (taTskp->First(); !taTskp->Eof(); taTskp->Next()) {
                TField *klic = Pole(taTskp, "PoznKlic");
                // The row is put into edit before the call, because MemoExists gets the field
                // itself and may clear it. Without the system module the key stays as it is.
                taTskp->Edit();
                if (lsys)
                    lsys->MemoExists(klic, false); // a key without its note is cleared
                PostNoConfirm(taTskp);
                Krok(item, QStringLiteral("Tiskopisy"));
            }
        });
    const QString ukonceni = QStringLiteral("Ukončení údržby kanceláře");
    Sekce(item, ukonceni, [&](QStringList &, QStringList &) {
        Celkem(item, ukonceni, 1);
        // Each table has its own try, so one that cannot be given back does not keep the next ones
        // in batch mode.
        for (TFTable *table : vDavce)
            try {
                // A stopped or failed section can leave a record half edited; its changes are
                // dropped before the batch work ends.
                if (table->State() != dsBrowse)
                    table->Cancel();
                table->CloseForBatch();
            } catch (const std::exception &e) {
                qCWarning(lcOffice).noquote()
                    << "batch work of" << table->TableName() << "not ended:" << MessageOf(e);
            }
        if (l)
            l->SetPeriodCheck(kontrolaObdobi);
        // Counted last, as a stop here leaves the section by an exception, and by now the tables
        // and the period check are dealt with.
        Krok(item, ukonceni);
    });
}

void TdmK::ResetVozidel(TUdrzbaItem *item) {
    Celkem(item, QStringLiteral("Auta"), taAuta->RecordCount());
    for (taAuta->First(); !taAuta->Eof(); taAuta->Next()) {
        taAuta->Edit();
        // The end state starts at the vehicle's initial one, so a vehicle without trips keeps that
        // as its last reading.
        Pole(taAuta, "KonStavTach")->SetAsVariant(Pole(taAuta, "PocStavKm")->AsVariant());
        for (const char *name : {"Celkem", "CelkemUjeteKm", "CelkemCerpano"})
            Pole(taAuta, name)->SetAsFloat(0);
        PostNoConfirm(taAuta);
        Krok(item, QStringLiteral("Auta"));
    }
}

// ---- car logbook -----------------------------------------------------------------------------

void TdmK::PrepocetKnihyJizd(TUdrzbaItem *item) {
    Sekce(item, QStringLiteral("Přepočet knihy jízd"), [&](QStringList &, QStringList &) {
        // The loop below moves taAuta, and a linked trip table would follow it. Unlinked, it is
        // placed by Locate alone.
        const TBezPredlohy bez(taJizdy);
        taJizdy->SetIndexName(QString());
        TdmLsys *lsys = SystemovyModul();
        if (lsys)
            lsys->InitKeyGen(taJizdy);
        TQuery poradi;
        poradi.SQL().SetText(QStringLiteral("SELECT Vozidlo, Klic, Datum, CasOdjezdu FROM %1 "
                                            "ORDER BY Vozidlo, Datum, CasOdjezdu")
                                 .arg(SQLTableName(taJizdy)));
        poradi.Open();
        struct TJizda {
            QString vozidlo;
            int klic;
        };
        // The order is copied to memory and the query closed before the first write, so the posts
        // below, which change states and later keys, cannot disturb the walk.
        std::vector<TJizda> jizdy;
        for (; !poradi.Eof(); poradi.Next())
            jizdy.push_back({poradi.Fields()[0]->AsString(), poradi.Fields()[1]->AsInteger()});
        poradi.Close();

        Celkem(item, QStringLiteral("Auta"), taAuta->RecordCount());
        for (taAuta->First(); !taAuta->Eof(); taAuta->Next()) {
            const QString vozidlo = Txt(taAuta, "Vozidlo");
            // The vehicle stays in edit over all its trips: it carries the odometer state from one
            // trip to the next, gathers the sums and is posted once at the end.
            taAuta->Edit();
            bool prvni = true;
            for (const TJizda &j : jizdy) {
                if (j.vozidlo != vozidlo ||
                    !taJizdy->Locate(QStringLiteral("Vozidlo;Klic"), QVariantList{vozidlo, j.klic}))
                    continue;
                taJizdy->Edit();
                // The first trip found starts at PocStavKm, each later one where the trip before
                // it ended. With PocStavKm 1000 and trips of 50 and 30, the states are 1000 to
                // 1050 and 1050 to 1080, and the vehicle ends at 1080.
                Pole(taJizdy, "PocStavTachometru")
                    ->SetAsVariant(Pole(taAuta, prvni ? "PocStavKm" : "KonStavTach")->AsVariant());
                prvni = false;
                const int konec = int(Num(taJizdy, "PocStavTachometru") + Num(taJizdy, "Vzdalenost"));
                Pole(taJizdy, "KonStavTachometru")->SetAsInteger(konec);
                Pole(taAuta, "KonStavTach")->SetAsInteger(konec);
                // Trips outside the tracked period still move the odometer but add nothing to the
                // sums. If just the second trip of 30 lies in the period, CelkemUjeteKm is 30
                // while KonStavTach is 1080.
                if (VeSledovanemObdobi(Pole(taJizdy, "Datum")->AsVariant())) {
                    Pricti(taAuta, "CelkemUjeteKm", Num(taJizdy, "Vzdalenost"));
                    Pricti(taAuta, "CelkemCerpano", Num(taJizdy, "PHM"));
                    Pricti(taAuta, "Celkem", Num(taJizdy, "PlacenoPHM"));
                }
                ZeroNullNumbers(taJizdy);
                PostNoConfirm(taJizdy);
            }
            ZeroNullNumbers(taAuta);
            PostNoConfirm(taAuta);
            Krok(item, QStringLiteral("Auta"));
        }
        // The keys grow in the order of the trips.
        if (lsys && !taJizdy->IsEmpty())
            for (const TJizda &j : jizdy) {
                // The list still holds the keys read at the start, so each trip is found by its
                // old key and then given a new one. Trips whose vehicle is not in taAuta are
                // renumbered too, though the loop above passed them by.
                if (!taJizdy->Locate(QStringLiteral("Vozidlo;Klic"), QVariantList{j.vozidlo, j.klic}))
                    continue;
                taJizdy->Edit();
                Pole(taJizdy, "Klic")->SetAsInteger(lsys->KeyGenNext(taJizdy->TableName()));
                PostNoConfirm(taJizdy);
            }
    });
}

// ---- consumption book ------------------------------------------------------------------------

void TdmK::PrepocetSpotreb(TUdrzbaItem *item) {
    Sekce(item, QStringLiteral("Přepočet spotřeb"), [&](QStringList &, QStringList &) {
        const TBezPredlohy bez(taSpotreby);
        taSpotreby->SetIndexName(QString());
        Celkem(item, QStringLiteral("TypySP"), taTypySP->RecordCount());
        for (taTypySP->First(); !taTypySP->Eof(); taTypySP->Next()) {
            // Works on the type taTypySP stands on and must leave the table on it, as the loop
            // moves on from there.
            PrepocetTypu();
            Krok(item, QStringLiteral("TypySP"));
        }
    });
}

void TdmK::PrepocetTypu() {
    const QString typ = Txt(taTypySP, "Spotreba");
    taTypySP->Edit();
    // The range goes by the leading field of the current index, so it relies on the index name
    // PrepocetSpotreb set before the loop.
    taSpotreby->SetRange({typ}, {typ});
    try {
        for (taSpotreby->First(); !taSpotreby->Eof(); taSpotreby->Next()) {
            // The highest state counts, not that of the latest reading, and readings outside the
            // tracked period count too: end states 120, 150 and 40 give 150.
            if (Num(taSpotreby, "KonStav") > Num(taTypySP, "PoslStav"))
                Pole(taTypySP, "PoslStav")->SetAsFloat(Num(taSpotreby, "KonStav"));
            if (Num(taSpotreby, "KonStavSnizena") > Num(taTypySP, "PoslStavSniz"))
                Pole(taTypySP, "PoslStavSniz")->SetAsFloat(Num(taSpotreby, "KonStavSnizena"));
            if (VeSledovanemObdobi(Pole(taSpotreby, "Datum")->AsVariant())) {
                const double odebrano = Spotrebovano(Num(taSpotreby, "PocStav"), Num(taSpotreby, "KonStav"));
                const double snizena =
                    Spotrebovano(Num(taSpotreby, "PocStavSnizena"), Num(taSpotreby, "KonStavSnizena"));
                Pricti(taTypySP, "CelkemZalohy", Num(taSpotreby, "Zaloha"));
                Pricti(taTypySP, "Celkem", CastkaSpotreby(Num(taSpotreby, "Sazba"), odebrano));
                Pricti(taTypySP, "CelkemSnizena", CastkaSpotreby(Num(taSpotreby, "SazbaSnizena"), snizena));
                Pricti(taTypySP, "CelkemOdebrano", odebrano);
                Pricti(taTypySP, "CelkemOdebranoSniz", snizena);
            }
            // The reading is written back just for its empty numbers. Its type does not change, so
            // it stays within the range being walked.
            taSpotreby->Edit();
            ZeroNullNumbers(taSpotreby);
            PostNoConfirm(taSpotreby);
        }
    } catch (...) {
        // A range left on would hide the other types' readings from the steps that follow. The
        // type's open edit is not posted; the closing section cancels it.
        taSpotreby->CancelRange();
        throw;
    }
    taSpotreby->CancelRange();
    ZeroNullNumbers(taTypySP);
    PostNoConfirm(taTypySP);
}

// ---- stored tax forms ------------------------------------------------------------------------

void TdmK::InstallTskpRules() {
    // The rule runs before the delete, while the record can still give its note key; afterwards
    // nothing would lead to the note. Without the system module the form is deleted alone.
    taTskp->BeforeDelete = [](TDataSet *d) {
        if (TdmLsys *lsys = SystemovyModul())
            lsys->DeleteMemo(Pole(d, "PoznKlic"), true);
    };
}
