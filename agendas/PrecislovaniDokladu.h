#pragma once
// Renumbering of the cash documents and of the internal documents of one series: from a date
// and a start number on, the series' documents get consecutive numbers in the order of their
// date and number, their items (cash desk) and journal rows following them. The processed
// period does not limit it.
//
// A run (the user has confirmed it twice):
//   - refused while the module's document, item or journal table holds an unsaved record, and
//     while another user has one of those tables open (the run needs them alone: the data
//     windows are closed through the agenda windows' provider, and each table is tried
//     exclusively; the tables are then reopened shared and locked against other writers until
//     the run ends);
//   - refused, naming the right and the agenda, when the user may not change one of the
//     documents whose numbers change (by its author, as its typed change asks): asked before the
//     windows close and again once the run holds the tables;
//   - refused when the series holds a number before the date that is not lower than the start
//     number (a plain character comparison), or when a new number would not fit the number
//     field with its temporary mark;
//   - then every change is one save transaction: each document whose number differs from its
//     new one goes first to "§" and the new number (the mark keeps old and new numbers from
//     meeting in the key), then all of them to their new numbers and designations; an error
//     rolls all of it back and says that the numbers stayed as they were.
// The protocol lists every changed designation ("old -> new").

#include "platform/core/TDateTime.h"

#include <QtCore/QStringList>

#include <vector>

class TdmC;
class TFTable;

struct TPrecislovaniVstup {
    QString Nazev; // the agenda's name, in the protocol's heading and the caption
    TFTable *Doklady = nullptr;
    TFTable *Polozky = nullptr; // the cash desk's items; none for internal documents
    TFTable *Denik = nullptr;
    QString Rada, Cislo; // the series and the first new number
    TDateTime Datum;     // from this date of the accounting event on
    TDateTime Dnes;      // the protocol's date

    QString Titulek() const;
    std::vector<TFTable *> Tabulky() const;
};

struct TProtokolPrecislovani {
    bool Provedeno = false;
    // Why it was refused or failed; Varovani: a warning, not an error.
    QString Zprava;
    bool Varovani = false;
    QStringList Radky; // the protocol of a run that went through
    int Zmeneno = 0;
};

class TPrecislovaniDokladu {
public:
    explicit TPrecislovaniDokladu(TdmC &c) : m_c(c) {}
    // The agenda's tables of module C.
    static TPrecislovaniVstup Pokladna(TdmC &c, const QString &nazev);
    static TPrecislovaniVstup IntDokl(TdmC &c);
    TProtokolPrecislovani Proved(const TPrecislovaniVstup &vstup);

private:
    TdmC &m_c;
};
