#pragma once
// Repeated records of the receivables and payables: copies of a saved record under the dates of
// a recurrence, each saved on its own (accounting/PZOpakovani.h); no window is needed. The dates
// are checked first, all of them, against the processed period and, for a record with a VAT
// date, the VAT period. The run goes on past a copy that fails, and stops at a refusal that the
// table has shown itself, or when its listener says so.

#include "accounting/PZOpakovani.h"

#include <QtCore/QList>

// What the window learns while the copies are made.
class TPrubehOpakovani {
public:
    virtual ~TPrubehOpakovani() = default;
    // After each copy tried (hotovo of them so far); false stops the run.
    virtual bool Dalsi(int hotovo) = 0;
};

struct TOpakovanePZVstup {
    TVzorPZ Vzor;
    QList<TDateTime> Data;
    int Splatnost = 0; // days from the date to the due date
};

struct TProtokolOpakovani {
    int Pokusy = 0, Chyby = 0;
    QString PrvniChyba;
    bool Preruseno = false; // stopped by the listener
};

class TOpakovanePZ {
public:
    explicit TOpakovanePZ(TdmC &c) : m_c(c) {}
    // Why the dates cannot be used (the first that lies outside a period); empty when they can.
    static QString ChybaData(const TOpakovanePZVstup &vstup);
    TProtokolOpakovani Proved(const TOpakovanePZVstup &vstup, TPrubehOpakovani &prubeh);

private:
    TdmC &m_c;
};
