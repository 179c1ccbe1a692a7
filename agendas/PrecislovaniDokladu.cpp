/*
 * Carries out a renumbering without asking or showing anything itself: what was done, or why not,
 * goes back to the caller in a TProtokolPrecislovani. Pokladna and IntDokl prepare the input with
 * an agenda's tables, the caller adds the series, start number and dates, and Proved does the
 * work. NovaCisla plans the numbers, while OdmitnutiPrav and ChybaCisel each return a refusal text
 * or an empty string. The plan is made twice, once for an early test of rights and once under the
 * locks of TVyhradniTabulky, and only the second is written.
 */
#include "agendas/PrecislovaniDokladu.h"

#include "accounting/AgendaWindows.h"
#include "accounting/DmC.h"
#include "accounting/SaveFrame.h"
#include "agendas/Logging.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/SqlTexts.h"
#include "lib/TextUtils.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Formatting.h"
#include "platform/sql/TQuery.h"
#include "registers/RegisterServices.h"

namespace {

// One character long, which leaves a new number one character less than the number field holds.
const QString kDocasne = QStringLiteral("§");

// The run holds the agenda's tables alone: open shared for its statements, locked against other
// writers; what was closed before is closed again at the end.
class TVyhradniTabulky {
public:
    // Remembers the state of each table before closing it. The closing is needed for Ziskej, whose
    // exclusive opening would otherwise run into this program's own use of the table.
    TVyhradniTabulky(TdmC &c, const std::vector<TFTable *> &tabulky) : m_tabulky(tabulky) {
        for (TFTable *t : m_tabulky) {
            m_aktivni.push_back(t->Active());
            t->Close();
        }
        c.ZavriPracovniDenik();
    }
    // Runs on every way out of Proved, including the refusals after the tables were taken. Errors
    // are logged for each table and go no further, so the remaining tables are still unlocked and
    // restored.
    ~TVyhradniTabulky() {
        for (size_t i = 0; i < m_tabulky.size(); ++i) {
            try {
                // m_zamceno stays empty until Ziskej has finished its trials, so the size is
                // tested before the flag is read.
                if (i < m_zamceno.size() && m_zamceno[i])
                    m_tabulky[i]->UnlockTable(ltWriteLock);
                if (!m_aktivni[i])
                    m_tabulky[i]->Close();
                else if (!m_tabulky[i]->Active())
                    m_tabulky[i]->Open();
            } catch (const std::exception &e) {
                qCWarning(lcAgendas).noquote()
                    << "renumbering, table" << m_tabulky[i]->TableName() << ":" << MessageOf(e);
            }
        }
    }
    // The object owes each table one unlock and one restoring, so it must not be copied.
    TVyhradniTabulky(const TVyhradniTabulky &) = delete;
    TVyhradniTabulky &operator=(const TVyhradniTabulky &) = delete;

    // Whether no other user has a table open (each tried exclusively, then open shared again),
    // and then no other program can write them.
    bool Ziskej() {
        bool sam = true;
        for (TFTable *t : m_tabulky) {
            try {
                // Destroyed at the end of each round, which gives up the exclusive hold before the
                // table is opened shared below. A failed trial does not end the loop; every table
                // in use gets its own log line.
                TTable zkouska;
                zkouska.SetDatabaseName(t->DatabaseName());
                zkouska.SetTableName(t->TableName());
                zkouska.SetExclusive(true);
                zkouska.Open();
            } catch (const std::exception &e) {
                qCWarning(lcAgendas).noquote()
                    << "renumbering needs" << t->TableName() << "alone:" << MessageOf(e);
                sam = false;
            }
        }
        m_zamceno.assign(m_tabulky.size(), false);
        for (size_t i = 0; i < m_tabulky.size(); ++i) {
            // Done for all tables whatever the trials found, while locks are taken only as long as
            // sam holds. A refused lock turns the result to false, and the locks already taken are
            // released by the destructor.
            m_tabulky[i]->Open();
            if (!sam)
                continue;
            try {
                m_tabulky[i]->LockTable(ltWriteLock);
                m_zamceno[i] = true;
            } catch (const std::exception &e) {
                qCWarning(lcAgendas).noquote()
                    << "renumbering, lock of" << m_tabulky[i]->TableName() << ":" << MessageOf(e);
                sam = false;
            }
        }
        return sam;
    }

private:
    std::vector<TFTable *> m_tabulky;
    std::vector<bool> m_aktivni;
    std::vector<bool> m_zamceno;
};

// The plan for one document. Equal old and new numbers mean that it is neither tested for rights
// nor written.
struct TPrecislovani {
    QString stare, nove;
    QVariant autor; // the user who wrote the document (Null: none known)
};

// The documents from the date on, collected before any number changes, and the number each gets.
std::vector<TPrecislovani> NovaCisla(const TPrecislovaniVstup &v) {
    std::vector<TPrecislovani> doklady;
    TQuery query;
    // The date is bound without its time, so the start day counts from its beginning. Sorting by
    // the old number as well settles the order of documents with the same date.
    PripravDotaz(query, v.Doklady,
                 QStringLiteral("SELECT KdyUcPripad, DoklCislo, UID FROM %1 WHERE DoklRada = :Rada AND "
                                "KdyUcPripad >= :Datum ORDER BY KdyUcPripad, DoklCislo")
                     .arg(SQLTableName(v.Doklady)),
                 {v.Rada, v.Datum.toDate()});
    query.Open();
    QString nove = v.Cislo;
    for (query.First(); !query.Eof(); query.Next()) {
        const TField *uid = query.FieldByName(QStringLiteral("UID"));
        // The author travels with the numbers so that the rights can be tested without another
        // query. A null UID becomes an empty QVariant and not 0, which would pass for a user's
        // number.
        doklady.push_back({query.FieldByName(QStringLiteral("DoklCislo"))->AsString(), nove,
                           uid->IsNull() ? QVariant() : QVariant(uid->AsInteger())});
        nove = IncAlphaNumCode(nove);
    }
    return doklady;
}

// Why the user may not give the documents their new numbers: each document whose number changes
// needs the right a typed change of it needs, by its author (its items and journal rows follow it
// as they follow its typed save). Empty when he may.
QString OdmitnutiPrav(const TdmC &c, const TPrecislovaniVstup &v, const std::vector<TPrecislovani> &doklady) {
    for (const TPrecislovani &d : doklady)
        if (d.stare != d.nove)
            if (QString odmitnuti = c.EditRightsRefusal(v.Doklady, d.autor); !odmitnuti.isEmpty())
                return odmitnuti;
    return {};
}

// Why the new numbers cannot be given; empty when they can.
QString ChybaCisel(const TPrecislovaniVstup &v, const std::vector<TPrecislovani> &doklady) {
    const QString predtim =
        MaxHodnotaPredDatem(v.Doklady, QStringLiteral("DoklCislo"), QStringLiteral("DoklRada"), v.Rada,
                            QStringLiteral("KdyUcPripad"), v.Datum);
    if (!predtim.isEmpty() && !(predtim < v.Cislo))
        return QStringLiteral("Počáteční číslo pro přečíslování je menší nebo stejné jako největší číslo "
                              "v předchozím období.");
    const int delka = v.Doklady->FieldByName(QStringLiteral("DoklCislo"))->Size();
    // Tests every planned number, also the unchanged ones, with the mark added. In a field of 8
    // characters a number may have 7, and the message gives that 7 as the limit.
    for (const TPrecislovani &p : doklady)
        if (kDocasne.size() + p.nove.size() > delka)
            return QStringLiteral(
                       "Přečíslování nelze spustit, protože číslo dokladu %1 je delší než %2 znaků.")
                .arg(p.nove)
                .arg(delka - kDocasne.size());
    return {};
}

} // namespace

QString TPrecislovaniVstup::Titulek() const {
    return Nazev + QStringLiteral(" - ") + QStringLiteral("Přečíslování dokladů");
}

// The item table is left out when it is null, so the loops over the result need no test. Doklady
// and Denik must be set before this is called.
std::vector<TFTable *> TPrecislovaniVstup::Tabulky() const {
    std::vector<TFTable *> t{Doklady};
    if (Polozky)
        t.push_back(Polozky);
    t.push_back(Denik);
    return t;
}

// Fills in only the name and the tables. Series, start number, start date and the protocol's date
// are left for the caller to set before Proved.
TPrecislovaniVstup TPrecislovaniDokladu::Pokladna(TdmC &c, const QString &nazev) {
    TPrecislovaniVstup v;
    v.Nazev = nazev;
    v.Doklady = c.taPokladna;
    v.Polozky = c.taPokladnaSD;
    v.Denik = c.taDenik;
    return v;
}

// Polozky keeps its null, by which the later steps know that there are no items to change.
TPrecislovaniVstup TPrecislovaniDokladu::IntDokl(TdmC &c) {
    TPrecislovaniVstup v;
    v.Nazev = QStringLiteral("Interní doklady");
    v.Doklady = c.taIntDokl;
    v.Denik = c.taDenik;
    return v;
}

// Provedeno is true only after the save went through; otherwise Zprava holds the reason. The locks
// end with this call, so the caller shows the message when the tables are free again.
TProtokolPrecislovani TPrecislovaniDokladu::Proved(const TPrecislovaniVstup &v) {
    TProtokolPrecislovani p;
    for (TFTable *t : v.Tabulky())
        if (t->State() == dsEdit || t->State() == dsInsert) {
            p.Zprava =
                QStringLiteral("Přečíslování nelze spustit, protože potřebné seznamy nebo agendy [%1] "
                               "obsahují rozpracované a neuložené záznamy. Uložte rozpracované záznamy a "
                               "můžete spustit přečíslování znovu.")
                    .arg(t->DisplayLabel());
            return p;
        }
    // A run the user may not make is refused before the windows close; the documents are asked
    // again once the run holds them.
    p.Zprava = OdmitnutiPrav(m_c, v, NovaCisla(v));
    if (!p.Zprava.isEmpty())
        return p;
    // The data windows and the previews go: they must not hold the agenda's tables.
    OknaAgendProvider().ZavriDatovaOkna();
    // Declared after the windows are closed and before the final plan is read; moving it would
    // either make the trial fail on the program's own windows or leave the plan unprotected.
    TVyhradniTabulky tabulky(m_c, v.Tabulky());
    if (!tabulky.Ziskej()) {
        p.Zprava =
            QStringLiteral("Přečíslování nelze spustit, protože agendu používá jiný uživatel. Ukončete "
                           "práci s agendou na ostatních stanicích a spusťte přečíslování znovu.");
        return p;
    }
    // Read under the locks, so the documents cannot change between this plan and the updates. The
    // rights are tested on it again because a document may have been added or moved since the
    // first plan.
    const std::vector<TPrecislovani> doklady = NovaCisla(v);
    p.Zprava = OdmitnutiPrav(m_c, v, doklady);
    if (!p.Zprava.isEmpty())
        return p;
    p.Zprava = ChybaCisel(v, doklady);
    if (!p.Zprava.isEmpty()) {
        // Bad numbers are something the user can put right by choosing another start, so they are
        // marked as a warning; the other refusals leave this flag false.
        p.Varovani = true;
        return p;
    }

    QStringList protokol{QStringLiteral("Protokol o přečíslování dokladů v agendě %1").arg(v.Nazev),
                         QStringLiteral("Dne %1").arg(FormatDateTime(QStringLiteral("d.m.yyyy"), v.Dnes)),
                         QString()};
    // The list of values must follow the parameters as they appear in the statement: new values
    // first, then the series and the number to look for.
    const QString kde = QStringLiteral("DoklRada = :Rada AND DoklCislo = :Cislo");
    const QString &rada = v.Rada;
    int zmeneno = 0;
    TUkladaciRamec ramec(m_c, {.titulek = v.Titulek(), .poSelhani = TPoSelhani::Nic});
    bool zapsano = false;
    QString chyba;
    try {
        zapsano = ramec.Proved([&] {
            // Sets the temporary numbers. With 0005 becoming 0006 and 0006 becoming 0007, the
            // first would land on a number still in use; stored as §0006 and §0007 they stay apart
            // from both.
            for (const TPrecislovani &d : doklady) {
                if (d.stare == d.nove)
                    continue;
                // The document's items and journal rows first, then the document.
                const QString docasne = kDocasne + d.nove;
                for (TFTable *t : {v.Polozky, v.Denik, v.Doklady})
                    if (t)
                        HromadnaZmena(t, QStringLiteral("DoklCislo = :Nove"), kde, {docasne, rada, d.stare});
                if (zmeneno++ == 0)
                    protokol << QStringLiteral("(původní označení dokladu -> nové označení dokladu)");
                protokol << QStringLiteral("%1 -> %2").arg(rada + d.stare, rada + d.nove);
            }
            // Turns the temporary numbers into the final ones, with the same documents skipped as
            // above. Documents and journal rows also get the full designation, for example series
            // V and 0006 as V0006; items get only the number.
            for (const TPrecislovani &d : doklady) {
                if (d.stare == d.nove)
                    continue;
                const QVariantList hodnoty{d.nove, rada + d.nove, rada, kDocasne + d.nove};
                const QString sOznacenim = QStringLiteral("DoklCislo = :Nove, Doklad = :Doklad");
                HromadnaZmena(v.Doklady, sOznacenim, kde, hodnoty);
                if (v.Polozky)
                    HromadnaZmena(v.Polozky, QStringLiteral("DoklCislo = :Nove"), kde,
                                  {d.nove, rada, kDocasne + d.nove});
                HromadnaZmena(v.Denik, sOznacenim, kde, hodnoty);
            }
        });
        // Read after a success as well, but used only when zapsano is false.
        chyba = ramec.Selhani().pricina;
    } catch (const std::exception &e) {
        // Raised on by the frame after its rollback: an interruption.
        chyba = MessageOf(e);
    }
    if (!zapsano) {
        p.Zprava =
            QStringLiteral("Chyba při přečíslování dokladů (chyba: %1). Čísla dokladů zůstala beze změny.")
                .arg(chyba);
        return p;
    }
    // Makes the open tables show the new numbers, which were written by statements and not through
    // their records.
    for (TFTable *t : v.Tabulky())
        t->Refresh();
    protokol << (zmeneno > 0
                     ? QStringLiteral("Přečíslování dokončeno. Označení dokladu změněno u %1 záznamů.")
                           .arg(zmeneno)
                     : QStringLiteral("Nenalezen žádný záznam k přečíslování."));
    // Zprava is empty here, as the last test left it. A run that found nothing to change also
    // counts as done, with Zmeneno at 0 and a closing line that says so.
    p.Provedeno = true;
    p.Zmeneno = zmeneno;
    p.Radky = protokol;
    return p;
}
