#pragma once
// The save of a row of a document's posting page: the row written to the journal (or, when it
// is deleted, taken out of it) and the document's posting state following, with the document
// held for the time of it; one save transaction, no window needed.

#include <QtCore/QString>

class TdmC;
class TTable;

struct TZapisZauctovaniVstup {
    QString Titulek;
    QString Agenda;          // the document's agenda ("P", "B", "ID", "PZ", ...)
    TTable *Radky = nullptr; // the posting page's table, on the row being saved or deleted
    bool Mazani = false;
};

struct TProtokolZauctovani {
    bool Ulozeno = false;
    QString Zprava; // why the row was not saved: what the page shows
};

// Makes the table of a posting page: the journal's fields and its primary key, none of its other
// indexes.
void VytvorTabulkuZauctovani(const QString &folder, const QString &name);

class TZapisZauctovani {
public:
    explicit TZapisZauctovani(TdmC &c) : m_c(c) {}
    // The row written, or refused with the reason and nothing written: the rights first, as the
    // journal window asks them of the same row.
    TProtokolZauctovani Proved(const TZapisZauctovaniVstup &vstup);
    // Why the user may not write the row into the journal, in the words of the journal's typed
    // refusal: a delete needs the right to delete its rows, a row the journal holds under its key
    // the right to change it by its author, any other the right to enter new rows. Empty when he
    // may.
    QString Odmitnuti(const TZapisZauctovaniVstup &vstup) const;
    // Why the user may not enter a new row into the journal; empty when he may. Entering is the
    // least a writing level gives: a user refused it may write no row of a posting page.
    QString OdmitnutiNoveho() const;

private:
    TdmC &m_c;
};
