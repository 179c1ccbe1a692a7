#pragma once
// The year-end of the data closing in the new unit: its steps in their order (the balances and
// open items, the internal documents' opening balances, the cash desk, the bank statements, the
// payment orders, the receivables and payables, the car logbook and, in a household, the
// consumption book), all of module C's and the office module's changes one transaction. The
// tables are first checked to be free of every other user. The wizard learns of each step
// through a listener, to bold the running one and tick the finished ones.

#include "platform/core/TDateTime.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

// The wizard's side of the run; a step is its index among TRocniUzaverka::Kroky().
class TKrokyUzaverky {
public:
    virtual ~TKrokyUzaverky() = default;
    virtual void ZacniKrok(int krok) = 0;
    // Runs the step's work (a test may put a failure before it).
    virtual void ProvedKrok(int, const std::function<void()> &prace) { prace(); }
    virtual void DokonciKrok(int krok) = 0;
};

struct TRocniUzaverkaVstup {
    TDateTime Datum; // the closing date
    QString RadaPS;  // the series of the internal documents of the opening balances
    bool Domacnost = false;
    bool Podvojne = false;
};

struct TProtokolUzaverky {
    bool Hotovo = false;
    // The tables could not be taken (another user, another task): nothing was tried.
    bool Nepripraveno = false;
    QString Chyba; // why it was not done; empty when done
};

class TRocniUzaverka {
public:
    explicit TRocniUzaverka(const TRocniUzaverkaVstup &vstup) : m_vstup(vstup) {}
    // The names of the steps as the checklist shows them, in the order they run.
    QStringList Kroky() const;
    // Runs the year-end; the processed period is not guarded meanwhile. A failure rolls back
    // every step's changes.
    TProtokolUzaverky Proved(TKrokyUzaverky &kroky);

private:
    TRocniUzaverkaVstup m_vstup;
};
