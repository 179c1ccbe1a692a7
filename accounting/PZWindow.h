#pragma once
// The open receivables and payables window as the rules of taPZ see it, asked through the agenda
// windows' provider at each use: whether it exists, the series table its navigator works on,
// and the focus moves of the rules, each only while the window's active control is a data edit.
// Without the window nothing happens.

#include "accounting/AgendaWindows.h"

#include <QtCore/QString>

class TDataSet;
class TField;

// The window's own copy of the series table, when it keeps one beside the master link of taPZ;
// the window implements it.
class TRadyOknaPZ {
public:
    virtual ~TRadyOknaPZ() = default;
    virtual TDataSet *RadyDokladu() const = 0;
};

class TOknoPZ {
public:
    // The class of the window.
    static QString Trida() { return QLatin1String(kOknoCPZ); }
    bool Existuje() const { return OknaAgendProvider().Otevreno(Trida()); }
    // The series table of the window: its own copy, else the master of the table (pz); null
    // without either.
    TDataSet *RadyDokladu(const TDataSet *pz) const;
    // The control of the field (whichever layout shows it) takes the focus, moving on to the
    // next control with dalsi.
    void Zaostri(TField *field, bool dalsi) const { OknaAgendProvider().Zaostri(Trida(), field, dalsi); }
};
