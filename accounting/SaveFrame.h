#pragma once
// The frame of a document's save, and the error its stages raise.
//
// A save runs in one transaction over module C's and module L's company databases
// (TdmC::TUkladaciTransakce): the frame's own, or the caller's that it joins. The document
// describes its save once (TPopisUlozeni: its stages, restore step, tables to read anew, datasets
// to cancel and what a failure ends in); the frame owns the rest. A
// failure inside a caller's transaction goes up to the outermost frame, naming its stage. In the
// frame's own transaction a failure rolls back, reads the totals anew, refreshes the tables the
// document named, runs its restore step and asks once whether to save the document without its
// related tables (No: EAbort).
//
// A frame may stay open past its work (Krok) while the dataset's own write runs: the write's end
// commits it (Proved) or ends it as failed.
//
// A module whose save writes one database of its own (the office's) gives the frame that
// database: the transaction is that database's alone, and there are no running totals, table
// notices or payment dates of module C to keep.
//
// The running totals the save changes are gathered in memory while frames run
// (accounting/DocumentTotals.h) and written once per row when the outermost frame's work ends
// (and at the end of the work of a frame that is then held), before the commit and inside the
// transaction: a failure of those writes is the frame's failure. A frame that gathers its own
// (TPopisUlozeni::vlastniSoucty) locks its rows at the end of its own work; they are written with the rows
// around it. The outermost transaction's commit writes what is still gathered; its rollback
// drops it.

#include "lib/DataSetUtils.h"
#include "platform/core/Exceptions.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

class TDatabase;
class TdmC;
class TTable;

// A failed stage of a save: the table being written (its label names it to the user) and the
// cause. The cause's engine entries are kept, so a key violation or a lock conflict is still
// recognised; another station's lock (ERecordLockedBy) keeps its holder.
class EChybaUlozeni : public EDBEngineError {
public:
    EChybaUlozeni(QString etapa, const std::exception &pricina);
    const QString &Etapa() const { return m_etapa; }
    // The holder of the record whose lock stopped the stage; empty for any other cause.
    const QString &Drzitel() const { return m_drzitel; }
    // That record, named by its key ("211000"); empty when unknown.
    const QString &Zaznam() const { return m_zaznam; }

private:
    QString m_etapa;
    QString m_drzitel;
    QString m_zaznam;
};

// Runs krok as the stage that writes the table labelled tabulka. A failure that names no stage
// yet is raised again naming this one; the innermost stage names the table that failed. EAbort
// passes as it is.
template <class Krok> decltype(auto) VEtape(const QString &tabulka, Krok &&krok) {
    try {
        return krok();
    } catch (const EAbort &) {
        throw;
    } catch (const EChybaUlozeni &) {
        throw;
    } catch (const std::exception &e) {
        throw EChybaUlozeni(tabulka, e);
    }
}

// Whether a failure was a lock held by another user, and the holder when known.
bool ZamekSelhani(const std::exception &e, QString &drzitel);
// Whether a failure was a table another station writes to, still held after the engine's lock
// wait, and that station's user when known.
bool TabulkaDrzenaSelhani(const std::exception &e, QString &drzitel);
// A failure as the user reads it: a lock whose holder is known names the holder.
QString DuvodSelhani(const std::exception &e);
// The record another user holds, as the user reads it: "Záznam „211000“ v tabulce Účtový rozvrh je
// uzamčen uživatelem petr." (without a known key: "Záznam v tabulce ...").
QString DrzenyZaznam(const QString &tabulka, const QString &zaznam, const QString &drzitel);

// One transaction per save over module C's and module L's company databases. The outermost
// scope starts it (C, then L) and ends it with Commit or Rollback (L, then C); a scope made
// while one runs joins it, and its Commit and Rollback do nothing: the failure goes up to
// the outermost, which rolls back and asks its question once. A scope left without Commit
// rolls back.
class TUkladaciTransakce {
public:
    explicit TUkladaciTransakce(TdmC &dm);
    // Over one database of another module: its transaction, or the one it has joined.
    explicit TUkladaciTransakce(TDatabase &db);
    ~TUkladaciTransakce();
    TUkladaciTransakce(const TUkladaciTransakce &) = delete;
    TUkladaciTransakce &operator=(const TUkladaciTransakce &) = delete;
    bool Vlastni() const { return m_vlastni; }
    // Whether its own transaction is still open (neither committed nor rolled back).
    bool Otevrena() const { return m_otevrena; }
    void Commit();
    void Rollback();
    // Before the first write of its own transaction: the tables that saves of every kind write
    // (the series, the receivables and payables, the journal) are taken in this one order, so
    // that two saves never hold what the other waits for. A failure names the table and the
    // station writing it. Once per transaction; nothing in a joined one or over another
    // module's database.
    void ZaberTabulky();

private:
    TdmC *m_dm = nullptr;
    TDatabase *m_db = nullptr; // without m_dm
    bool m_vlastni = false;
    bool m_otevrena = false;
    bool m_zabrano = false;
};

// Reads a browsing table anew (after a rollback, or a write past it); a failure is only logged.
// The rule is the library's, for every layer.
inline void ObnovTabulku(TTable *table) {
    RefreshBrowsing(table);
}

// The message of related tables left without their update: the data maintenance repairs them.
void HlaseniBezVazeb(const QString &titulek, const QString &tabulka, const QString &chyba);

// What a failure in the frame's own transaction ends with: the question whether to save without
// the related tables (the default), the message that the data maintenance must repair them (the
// work goes on without them), nothing (the document reads TUkladaciRamec::Selhani and goes on as
// it decides), or the failure raised to the caller after the rollback, refreshes and restore (for
// work whose caller reports it: the row's own write, a caller's error handler).
enum class TPoSelhani { Dotaz, Hlaseni, Nic, Vyhodit };

// A document's save, described once: the caption of what the user is told, the stage its work
// starts in (the table it writes first; Etapa names the next ones), the restore step run on every
// failure (the values it changed for the save), the tables read anew after a rollback of the
// frame's own transaction (beyond module L's totals and the receivables; null entries are
// skipped), the datasets whose edit or insert a failure leaves behind (cancelled first, before the
// rollback, so that they are read anew with the rest and hold no record lock; stavy: the states
// cancelled), and what a failure ends in.
struct TPopisUlozeni {
    struct TZruseni {
        TDataSet *dataset = nullptr;
        std::vector<TDataSetState> stavy{dsEdit, dsInsert};
    };
    QString titulek;
    // The caption looked up only when a failure is told (titulek empty): a save that succeeds
    // does not pay for the look-up.
    std::function<QString()> titulekPriSelhani;
    QString etapa;
    std::function<void()> navrat;
    std::vector<TTable *> obnovit;
    std::vector<TZruseni> zrusit;
    TPoSelhani poSelhani = TPoSelhani::Dotaz;
    // The totals this frame's work changes are locked when that work ends, not with the outermost
    // frame's: a document's series and the documents it pays are locked at that point of the
    // save, as they always were; each row is written once, with the rows of the save (at once
    // when the frame is the outermost). A failure of a row's lock or write names its table.
    bool vlastniSoucty = false;
};

// After a failure in the frame's own transaction: the stage it names and its cause.
struct TSelhaniUlozeni {
    QString etapa;
    QString pricina;
    // The holder of the lock that stopped it (zamek), when known, and the record it holds (its
    // key; etapa names its table).
    QString drzitel;
    QString zaznam;
    bool zamek = false;
    // Another record holds the key.
    bool duplicita = false;
    // A table another station writes to stayed held through the engine's lock wait (drzitel:
    // its user when known).
    bool tabulkaDrzena = false;
    // The cause as the user reads it: a lock whose holder is known names the holder.
    QString Duvod() const;
    // The same naming the held record and its table (DrzenyZaznam); another cause with the table
    // it stopped: "Nelze aktualizovat údaje v tabulce <etapa>. <the cause>".
    QString DuvodSTabulkou() const;
};

class TUkladaciRamec {
public:
    TUkladaciRamec(TdmC &dm, TPopisUlozeni popis);
    // The save of another module's document over its own database (TUkladaciTransakce(db)).
    TUkladaciRamec(TDatabase &db, TPopisUlozeni popis);
    // A frame that no Proved ended (its work ran in Krok, or its own transaction is still open) is
    // ended as failed: rollback, refreshes, restore.
    ~TUkladaciRamec();
    TUkladaciRamec(const TUkladaciRamec &) = delete;
    TUkladaciRamec &operator=(const TUkladaciRamec &) = delete;

    // Whether the frame started the transaction (not a caller's joined).
    bool Vlastni() const { return m_transakce.Vlastni(); }
    // The stage now running: names a failure that carries no stage of its own; cela: every
    // failure in it, whatever inner stage it names (a document that names its posting as one).
    void Etapa(const QString &tabulka, bool cela = false) {
        m_popis.etapa = tabulka;
        m_etapaCela = cela;
    }
    // What the last failure in the frame's own transaction named.
    const TSelhaniUlozeni &Selhani() const { return m_selhani; }
    // The description of what follows: a frame held across a write (Krok) ends its write as its
    // document describes that end.
    TPopisUlozeni &Popis() { return m_popis; }

    // Runs prace and commits. True when all was saved; false after "Yes" to saving the document
    // without its related tables, after the message, or (TPoSelhani::Nic) after any failure:
    // nothing of prace stays. A refusal (EAbort) rolls back, restores and goes up. Inside a
    // caller's transaction a failure goes up to it naming its stage, after the restore.
    // TPoSelhani::Vyhodit: the failure goes up also from the frame's own transaction; a prace
    // that answers false ends the frame as a failure would and so answers false.
    template <class Prace> bool Proved(Prace &&prace) {
        try {
            m_transakce.ZaberTabulky();
            if constexpr (std::is_same_v<decltype(prace()), bool>) {
                if (!prace() && m_popis.poSelhani == TPoSelhani::Vyhodit) {
                    m_otevreny = false;
                    Vrat();
                    return false;
                }
            } else {
                prace();
            }
            m_otevreny = false;
            ZapisSoucty();
            m_transakce.Commit();
            return true;
        } catch (...) {
            Ukonci();
            return false;
        }
    }
    // The same without the commit: the frame stays open for the write that follows, which a
    // Proved ends (or the frame's end, as failed).
    template <class Prace> bool Krok(Prace &&prace) {
        try {
            m_transakce.ZaberTabulky();
            prace();
            ZapisSoucty(true);
            m_otevreny = true;
            return true;
        } catch (...) {
            Ukonci();
            return false;
        }
    }

private:
    // Inside a catch block: ends the failure being handled as the description says (see Proved).
    void Ukonci();
    // Rolls back (its own transaction), reads the totals anew and refreshes; runs the restore.
    void Vrat();
    // Writes the gathered totals when this is the outermost frame or its own transaction's, or
    // always (vzdy): a frame held past its work leaves nothing gathered behind it.
    void ZapisSoucty(bool vzdy = false);
    // Keeps what the user is told of the cause.
    void ZapamatujPricinu(const std::exception &e);

    TdmC *m_dm; // null over another module's database
    TPopisUlozeni m_popis;
    bool m_etapaCela = false;
    bool m_zapisVlastnich = false; // while its own rows are written (vlastniSoucty)
    bool m_otevreny = false;       // its work ran (Krok), no Proved ended it yet
    TSelhaniUlozeni m_selhani;
    TUkladaciTransakce m_transakce;
};
