#pragma once
// The frame of a document's save, and the error its stages raise.
//
// A save runs in one transaction over module C's and module L's company databases
// (TdmC::TUkladaciTransakce): the frame's own, or the caller's that it joins. The document names
// its stages (the table each one writes) and its restore step; the frame owns the rest. A
// failure inside a caller's transaction goes up to the outermost frame, naming its stage. In the
// frame's own transaction a failure rolls back, reads the totals anew, refreshes the tables the
// document named, runs its restore step and asks once whether to save the document without its
// related tables (No: EAbort).
//
// A frame may be held past its scope while the dataset's own write runs (TdmC::DrzUlozeni): the
// write's end (TdmC::UkonciUlozeni) commits it or rolls it back.
//
// The running totals the save changes are gathered in memory while frames run
// (accounting/DocumentTotals.h) and written once per row when the outermost frame's work ends
// (and at the end of the work of a frame that is then held), before the commit and inside the
// transaction: a failure of those writes is the frame's failure. A frame that gathers its own
// (VlastniSoucty) locks its rows at the end of its own work; they are written with the rows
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

private:
    QString m_etapa;
    QString m_drzitel;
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
// A failure as the user reads it: a lock whose holder is known names the holder.
QString DuvodSelhani(const std::exception &e);

// One transaction per save over module C's and module L's company databases. The outermost
// scope starts it (C, then L) and ends it with Commit or Rollback (L, then C); a scope made
// while one runs joins it, and its Commit and Rollback do nothing: the failure goes up to
// the outermost, which rolls back and asks its question once. A scope left without Commit
// rolls back.
class TUkladaciTransakce {
public:
    explicit TUkladaciTransakce(TdmC &dm);
    ~TUkladaciTransakce();
    TUkladaciTransakce(const TUkladaciTransakce &) = delete;
    TUkladaciTransakce &operator=(const TUkladaciTransakce &) = delete;
    bool Vlastni() const { return m_vlastni; }
    void Commit();
    void Rollback();

private:
    TdmC &m_dm;
    bool m_vlastni = false;
    bool m_otevrena = false;
};

// Reads a browsing table anew (after a rollback, or a write past it); a failure is only logged.
// The rule is the library's, for every layer.
inline void ObnovTabulku(TTable *table) {
    RefreshBrowsing(table);
}

// The message of related tables left without their update: the data maintenance repairs them.
void HlaseniBezVazeb(const QString &titulek, const QString &tabulka, const QString &chyba);

class TUkladaciRamec {
public:
    // titulek: the caption of the question after a failure.
    TUkladaciRamec(TdmC &dm, QString titulek);
    ~TUkladaciRamec();
    TUkladaciRamec(const TUkladaciRamec &) = delete;
    TUkladaciRamec &operator=(const TUkladaciRamec &) = delete;

    // Whether the frame started the transaction (not a caller's joined).
    bool Vlastni() const { return m_transakce.Vlastni(); }
    // The document's restore step, run on every failure (the values it changed for the save).
    void PriNavratu(std::function<void()> krok) { m_navrat = std::move(krok); }
    // Tables read anew after a rollback of the frame's own transaction, beyond module L's totals
    // and the receivables.
    void Obnovit(std::initializer_list<TTable *> tabulky);
    // Datasets whose edit or insert a failure leaves behind: cancelled first, before the
    // rollback, so that they are read anew with the rest and hold no record lock. stavy: the
    // states cancelled (only an insert, say, leaves an edit the work found open).
    void Zrusit(std::initializer_list<TDataSet *> datasety,
                std::initializer_list<TDataSetState> stavy = {dsEdit, dsInsert});
    // The totals this frame's work changes are locked when that work ends, not with the
    // outermost frame's: a document's series and the documents it pays are locked at that
    // point of the save, as they always were; each row is written once, with the rows of the
    // save (at once when the frame is the outermost). A failure of a row's lock or write names
    // its table.
    void VlastniSoucty();
    // The stage now running: names a failure that carries no stage of its own; cela: every
    // failure in it, whatever inner stage it names (a document that names its posting as one).
    void Etapa(const QString &tabulka, bool cela = false) {
        m_etapa = tabulka;
        m_etapaCela = cela;
    }
    // After a failure in the frame's own transaction: the stage it names and its cause.
    const QString &Etapa() const { return m_etapa; }
    const QString &Pricina() const { return m_pricina; }
    // Whether that cause was a lock held by another user, and the holder when known.
    bool Zamek(QString &uzivatel) const {
        uzivatel = m_drzitel;
        return m_zamek;
    }
    // The cause as the user reads it: a lock whose holder is known names the holder.
    QString Duvod() const;
    // Whether the cause was a key violation (another record holds the key).
    bool Duplicita() const { return m_duplicita; }

    // What a failure in the frame's own transaction ends with: the question whether to save
    // without the related tables (the default), the message that the data maintenance must
    // repair them (the work goes on without them), or nothing: the document asks its own
    // question (Etapa, Pricina).
    enum class TPoSelhani { Dotaz, Hlaseni, Nic };
    void PoSelhani(TPoSelhani co) { m_poSelhani = co; }

    // Runs prace and commits. True when all was saved; false after "Yes" to saving the document
    // without its related tables, or after the message (nothing of prace stays). See Selhani.
    template <class Prace> bool Proved(Prace &&prace) {
        try {
            prace();
            ZapisSoucty();
            Commit();
            return true;
        } catch (...) {
            Selhani();
            return false;
        }
    }
    // The same without the commit: the frame stays open for the write that follows (DrzUlozeni).
    template <class Prace> bool Krok(Prace &&prace) {
        try {
            prace();
            ZapisSoucty(true);
            return true;
        } catch (...) {
            Selhani();
            return false;
        }
    }
    // Runs prace and commits; a failure ends as SelhaniBezDotazu ends it (raised again, after the
    // rollback, refreshes and restore). For work whose caller reports the failure. A prace that
    // answers false ends the frame as a failure would (Vrat: its own transaction rolled back), and
    // so answers false.
    template <class Prace> bool ProvedBezDotazu(Prace &&prace) {
        try {
            if constexpr (std::is_same_v<decltype(prace()), bool>) {
                if (!prace()) {
                    Vrat();
                    return false;
                }
            } else {
                prace();
            }
            Commit();
        } catch (...) {
            SelhaniBezDotazu();
        }
        return true;
    }
    void Commit();
    // Inside a catch block: ends the failure being handled. EAbort: rollback, restore, EAbort
    // again. Inside a caller's transaction: restore, the failure goes up naming its stage. In its
    // own: rollback, refreshes, restore and the question; returns after "Yes", EAbort after "No".
    // Anything that is no std::exception: rollback, refreshes, restore, raised again.
    void Selhani();
    // Like Selhani without the question: the failure goes on up after the rollback. For a
    // failure that the caller's own handler reports (the row's own write).
    [[noreturn]] void SelhaniBezDotazu();
    // Rolls back (its own transaction), reads the totals anew and refreshes; runs the restore
    // step. Used by the end of a held frame that failed.
    void Vrat();

private:
    // Writes the gathered totals when this is the outermost frame or its own transaction's, or
    // always (vzdy): a frame held past its work leaves nothing gathered behind it.
    void ZapisSoucty(bool vzdy = false);
    // Keeps what the user is told of the cause (Pricina, Zamek, Duplicita).
    void ZapamatujPricinu(const std::exception &e);

    TdmC &m_dm;
    QString m_titulek;
    QString m_etapa;
    bool m_etapaCela = false;
    bool m_zapisVlastnich = false; // while its own rows are written (VlastniSoucty)
    QString m_pricina;
    QString m_drzitel;
    bool m_zamek = false;
    bool m_duplicita = false;
    std::function<void()> m_navrat;
    TPoSelhani m_poSelhani = TPoSelhani::Dotaz;
    std::vector<TTable *> m_obnovit;
    std::vector<std::pair<TDataSet *, std::vector<TDataSetState>>> m_zrusit;
    TUkladaciTransakce m_transakce;
};
