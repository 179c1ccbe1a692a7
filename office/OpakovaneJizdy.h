#pragma once
// Repeated trips of the car logbook: copies of the current trip under the dates of a
// recurrence, no window needed. Each copy is appended to the trips' table without its save
// handlers and its field events, under a fresh key, dated its day (departure and arrival), its
// odometer from the car's final reading on, and the car's readings updated; a copy that fails is
// cancelled and the run goes on. The dates are checked first against the processed period.

#include <QtCore/QDate>
#include <QtCore/QString>

#include <vector>

class TdmK;

// What the window learns while the copies are made.
class TPrubehJizd {
public:
    virtual ~TPrubehJizd() = default;
    // After each copy tried; false stops the run.
    virtual bool Dalsi(bool vytvorena) = 0;
};

struct TProtokolJizd {
    int Vytvoreno = 0, Chyby = 0;
    bool Preruseno = false;
};

class TOpakovaneJizdy {
public:
    explicit TOpakovaneJizdy(TdmK &k) : m_k(k) {}
    // Why the days cannot be used (one lies outside the processed period); empty when they can.
    static QString ChybaData(const std::vector<QDate> &dny);
    TProtokolJizd Proved(const std::vector<QDate> &dny, TPrubehJizd &prubeh);

private:
    TdmK &m_k;
};
