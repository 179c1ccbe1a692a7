#pragma once
// A document of module C made from a record template, or an item added to a saved document from
// an item template; no window is needed.
//
// A document template holds the header's lines, "Recs=<n>" and the items' lines ("@2Castka=..."
// is item 2's Castka). Everything is read and checked before the first record is made (a text
// that cannot be used raises ETemplateError naming the line). The document and its items are
// then one save transaction: the header (a new designation from its series when the table gives
// none, the dates of today), then the items through a table of their own, so that the module's
// item rules do not run for them; a copied item is not posted and pays nothing. A failure rolls
// all of it back and is raised to the caller.

#include "platform/core/TDateTime.h"

#include <QtCore/QStringList>

#include <vector>

class TdmC;
class TTable;
struct TTemplateLine;

struct TDokladZeVzoruVstup {
    QString Titulek;
    TTable *Doklady = nullptr;  // the documents' table of the window
    TTable *Polozky = nullptr;  // the items' table of the window
    QString Rada;               // the series a new designation comes from
    QString VazbaPolozek;       // the fields that link an item to its document ("DoklRada;DoklCislo")
    QStringList NemeniHlavicky; // header fields a template leaves alone
    QStringList NemeniPolozky;  // item fields an item template leaves alone
    QStringList Dnes;           // header date fields set to today
    QStringList PrazdnePolozky; // item fields a copied item has empty
    TDateTime Datum;            // today
};

// What was made: the new document's designation and the number of its items.
struct TProtokolVzoru {
    QString Doklad;
    int Polozek = 0;
};

class TDokladZeVzoru {
public:
    TDokladZeVzoru(TdmC &c, const TDokladZeVzoruVstup &vstup) : m_c(c), m_v(vstup) {}
    // A new document with its items.
    TProtokolVzoru Doklad(const std::vector<TTemplateLine> &lines);
    // A new item of the current (saved) document, through the window's own table and its rules.
    TProtokolVzoru Polozka(const std::vector<TTemplateLine> &lines);

private:
    TdmC &m_c;
    TDokladZeVzoruVstup m_v;
};
