#pragma once
// The journal of dmC (taDenik, CDENIK.DB). The table holds the rules of the journal and their
// state: the calculated and display fields, the record check of a row, the values offered and
// the hand change of a row with its transaction (JournalRules.cpp); and the state the posting
// engine keeps on the journal (JournalEngine.cpp): its own cursor over CDENIK, the source
// document whose posting state it marks and the batch mode of the maintenance run. The posting
// engine itself is a service of the module; the module's members of the rules' names forward
// here.
//
// Writes: a hand save or delete of a row, its totals, its source document's mark ("R", or "N"
// when its last row goes) and its main row's amount (a split row's change) are one transaction,
// started before the write and ended after it.

#include "lib/FTable.h"
#include "system/CheckList.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <exception>
#include <memory>

class TdmC;
class TField;
class TTable;

class TTabulkaDeniku final : public TFTable {
public:
    explicit TTabulkaDeniku(TdmC *dm);
    ~TTabulkaDeniku() override;

    // The handlers and the fields' rules, after the module's own handlers (row before edit).
    void InstalujPravidlaDeniku();
    // The post error of a row: after the module's own handler is set.
    void InstalujChybyUlozeniDeniku();

    // ---- services of other parts (the module's members of the same names forward here) ----
    bool CheckJournalRow(TCheckList &chyby, TField *pole);
    bool CheckJournalRowWarnings(TCheckList &varovani, TField *pole);
    bool RunJournalRowChecks(TField *pole);
    QVariant JournalFieldDefault(TField *pole);
    void VychoziHodnotaDeniku(TField *field, QVariant &value);
    void InsertSplitRow();
    bool HasSplitRows();
    // Why no row of the open unit's journal is written by hand (typed or from a file) whatever
    // the user's rights: a household's money journal is only its documents' posting. Empty
    // elsewhere.
    static QString RucniZapisOdmitnut();
    // The edit of a stored row a file overwrites: the steps of a typed edit but the question
    // whether to change the posting alone, which the user's choice to overwrite the rows answers.
    void EditujImportovanyRadek();

    // ---- the posting engine's state ----
    // The engine's cursor over CDENIK (primary index, no events, the calculated amounts), made
    // on first use and opened; it keeps the window's table's filter, index and position intact.
    TTable *Pracovni();
    // Closes that cursor (the next posting opens it again).
    void ZavriPracovni();
    // The maintenance run's batch: rows are written without the window's steps and totals.
    bool &Davka() { return m_davka; }
    // The source document of a journal line, on a cursor of its own over vzor's file.
    TTable &NovyZdrojovyDoklad(const TTable *vzor);
    // Null when no source document is held.
    TTable *ZdrojovyDoklad() const { return m_zdrojovyDoklad.get(); }
    // Cancels and closes the source document's cursor (a failure is logged) and lets it go.
    void UvolniZdrojovyDoklad();

protected:
    // A hand change's related updates and the row's own write, in one save transaction.
    void InternalPost(TRecordBuffer &record, bool inserting) override;
    void InternalDelete() override;

private:
    // The line and amounts of the row being changed by hand.
    struct TRozuctovani {
        QString DoklRada, DoklCislo;
        int Klic = 0, Poradi = 0;
        QString SmerPlatby;
        QVariant Celkem, DPH;
    };

    void DenikCalcFields(TDataSet *d);
    void DenikDokladChange();
    void DenikBeforeInsert();
    void DenikBeforeEdit();
    void DenikBeforePost();
    void DenikPoZapisu();
    void DenikBeforeDelete();
    // A split row's key violation takes the next free order number of its line (retry).
    bool DalsiPoradiRozuctovani(const std::exception &error);
    // The current row's series and number, remembered when its edit begins.
    void ZapamatujOznaceni();
    // Whether the row in edit stands under the designation it had when its edit began.
    bool OznaceniPuvodni() const;
    TRozuctovani ZapamatujRadek() const;
    // The main row of the split row's line loses what the split row gained (or gets back what
    // it lost). False after the error box.
    bool AdjustSplitMainRow(const TRozuctovani &radek, const QVariant &stare, bool mazani);
    // The totals, the source document's mark and the main row of a hand change, and the row's
    // write (zapis), in one save transaction. No to the question refuses the change (EAbort); Yes
    // writes the row alone.
    void ZapisRucniZmenu(bool mazani, const std::function<void()> &zapis);

    TdmC *m_dm;
    QString m_editRada, m_editCislo; // the designation of the row when its hand edit began
    std::unique_ptr<TTable> m_pracovni;
    std::unique_ptr<TTable> m_zdrojovyDoklad;
    bool m_davka = false;
    bool m_editaceZeSouboru = false; // an import's edit: its question is answered
    // Set by the checks before a hand save or delete, taken by its write: the row's related
    // updates run with it.
    bool m_rucniZmena = false;
    bool m_rucniZmenaZapisu = false; // the write's, again for its retry
};
