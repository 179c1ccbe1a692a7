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
    TProtokolZauctovani Proved(const TZapisZauctovaniVstup &vstup);

private:
    TdmC &m_c;
};
