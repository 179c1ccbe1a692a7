#pragma once
// The running totals a save changes (accounts and their synthetic rows, money-journal columns,
// posting kinds, paid amounts and the payment state of receivables and payables), gathered in
// memory while the save's frames run and written once per row when the
// outermost frame's work ends, or when the save transaction commits, inside that transaction.
// Outside any frame the caller writes each change at once (Sbira false: Zapis after adding).
//
// A row is found by the master table's key fields and written on a cursor of the totals' own
// over the master's file (no events, no controls); the master itself, when browsing, is read
// anew afterwards. Each table's writes run as the stage of its label (VEtape), so a failure
// names the table, and a lock held elsewhere its holder. Synthetic rows of the chart follow their
// analytic rows. Writing or dropping clears the rows.

#include "platform/core/TDateTime.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>
#include <unordered_map>
#include <vector>

class TField;
class TTable;

class TSouctyUlozeni {
public:
    TSouctyUlozeni();
    ~TSouctyUlozeni();
    TSouctyUlozeni(const TSouctyUlozeni &) = delete;
    TSouctyUlozeni &operator=(const TSouctyUlozeni &) = delete;

    // Frames nest; totals are gathered while any runs. The outermost one writes them at the end
    // of its work. transakce: whether a save transaction runs. Rows left by a failed frame stay
    // for the transaction that still runs (its commit writes them, its rollback drops them);
    // without one they go.
    void ZacniRamec(bool transakce);
    void UkonciRamec(bool transakce);
    bool Sbira() const { return m_ramce > 0; }
    bool Vnejsi() const { return m_ramce == 1; }
    bool Prazdne() const;
    // The frame now running gathers its own rows from here on, also those of frames inside it;
    // ZapisRamec ends them at the end of its work. Rows of such a frame that failed before are
    // dropped when it ends: its totals are whole or none.
    void VlastniRamec();
    // The end of the work of a frame gathering its own. hned: the rows around it are written
    // right after (Zapis), its own are written first. Otherwise its rows are locked now, where
    // the stations always took them, and join the rows around it: the save may change them
    // again (a posting paying the receivable the document pays), and each row is written once.
    // A row that cannot be locked or must exist and does not fails naming its table.
    void ZapisRamec(bool hned);

    // Adds zmena to the field pole of the master row whose keyFields ("A;B") hold key. mustExist:
    // a missing row fails the write ("Neexistuje nadřízený záznam - <etapa> (<key>)"); with an
    // empty pole the row is only required to exist. etapa: the label naming a failure (the
    // master's caption), never an internal name.
    void Pridej(TTable *master, const QString &keyFields, const QVariantList &key, const QString &pole,
                long double zmena, const QString &etapa, bool mustExist);
    // The additive total pole of a detail's master row: the difference of the detail's amount
    // (detailField), or its old amount (stare: the row before the edit, Null for a new one) away
    // from the master whose key the detail left (or when odebrat) and the new one to the new
    // master. detailKeyIndexes: positions of the detail's key fields, in the order of keyFields.
    // A change that moves nothing is left out; a master that must exist for a new detail is still
    // required. syntetika: an analytic account's synthetic row is summed anew afterwards.
    void PridejDetail(TTable *master, const QString &keyFields, const std::vector<int> &detailKeyIndexes,
                      TField *detailField, const QString &pole, const QVariant &stare, bool odebrat,
                      bool mustExist, const QString &etapa, bool syntetika = false);
    // The synthetic row of an analytic account (its first three characters) summed anew from its
    // analytic rows after they are written (TdmL::PrepocetSyntetiky), once per synthetic row.
    void Syntetika(const QString &ucet, const QString &etapa);
    // The payment state of the receivable or payable (rada, cislo) in master (CPZ) as it stands
    // now: its letter, and with datum the date of its last payment after a payment so dated
    // (Null: a removed payment). Replayed in order on the row's amounts at that moment, paid and
    // paid before.
    void StavUhrady(TTable *master, const QString &rada, const QString &cislo, const QVariant *datum,
                    const QString &etapa);

    // Writes every row gathered for the save (or for the frame gathering its own), once, in the
    // order first touched; the rows are cleared also when a write fails. Masters that browse are
    // read anew after the writes.
    void Zapis();
    void Zahod();
    // Closes the cursors (the files can then be had alone); the next write opens them again.
    void Zavri();

private:
    struct TKrokStavu {
        bool sDatem = false;
        QVariant datum;
        // the gathered changes of the paid and the paid-before amounts by then
        long double uhrazeno = 0, vlastni = 0, drive = 0, driveVlastni = 0;
    };
    struct TRadek {
        TTable *master = nullptr;
        QString keyFields;
        QVariantList key;
        QString etapa;
        bool mustExist = false;
        std::vector<std::pair<QString, long double>> zmeny;
        std::vector<TKrokStavu> stav;
    };
    // The rows of the save, or of a frame gathering its own.
    struct TSber {
        int ramec = 0; // the depth of the frame that writes them; 0: the save's
        std::vector<TRadek> radky;
        std::vector<std::pair<QString, QString>> syntetiky; // an analytic account of each, the label
        // The rows by the hash of their table, key fields and key (a save of many documents
        // gathers thousands); made anew when radky was emptied or replaced since.
        std::unordered_multimap<std::size_t, std::size_t> podleKlice;
        std::size_t zaindexovano = 0;
    };
    TSber &Sber() { return m_vlastni.empty() ? m_ulozeni : m_vlastni.back(); }
    TRadek &Radek(TTable *master, const QString &keyFields, const QVariantList &key, const QString &etapa);
    long double Zmena(const TRadek &radek, const QString &pole) const;
    TTable *Kurzor(TTable *master);
    // Whether the row changes anything when written.
    static bool MeniRadek(const TRadek &radek);
    // The row's cursor on its record; null when it is missing and need not exist.
    TTable *NaRadek(const TRadek &radek);
    void ZamkniRadek(const TRadek &radek);
    void ZapisRadek(const TRadek &radek);
    void ZapisSber(TSber sber);
    // Adds the rows of a frame that ended to those around it, after what these gathered so far.
    void Pripoj(TSber sber);

    struct TKurzor;
    int m_ramce = 0;
    TSber m_ulozeni;
    std::vector<TSber> m_vlastni; // frames gathering their own, innermost last
    std::vector<std::unique_ptr<TKurzor>> m_kurzory;
};
