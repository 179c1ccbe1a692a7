#pragma once
// The journal's table (taDenik, CDENIK.DB) and the state of the rules that work on the journal:
// the designation of a row when its hand edit began, and the posting engine's own cursors (its
// cursor over CDENIK, the source document whose posting state it marks) with the batch mode of
// the maintenance run. The rules keep their names on TdmC and reach the state through
// TdmC::Denik().

#include "accounting/DmC.h"
#include "lib/FTable.h"
#include "platform/db/TTable.h"

#include <memory>

class TTabulkaDeniku final : public TFTable {
public:
    explicit TTabulkaDeniku(TdmC *dm) : TFTable(dm), m_dm(dm) {}

    // ---- hand edit of a row ----
    // The current row's series and number, remembered when its edit begins.
    void ZapamatujOznaceni();
    // Whether the row in edit stands under the designation it had when its edit began.
    bool OznaceniPuvodni() const;
    // That designation, series and number joined.
    QString PuvodniOznaceni() const { return m_editRada + m_editCislo; }

    // ---- the posting engine ----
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

private:
    TdmC *m_dm;
    QString m_editRada, m_editCislo;
    std::unique_ptr<TTable> m_pracovni;
    std::unique_ptr<TTable> m_zdrojovyDoklad;
    bool m_davka = false;
};
