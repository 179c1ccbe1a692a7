#pragma once
// The open cash desk window as the cash rules of dmC see it, asked through the agenda windows'
// provider at each use: whether it exists, the focus moves of the rules (each only while the
// window's active control is a data edit) and its step after a save. Without the window nothing
// happens.

#include "accounting/AgendaWindows.h"

#include <QtCore/QString>

class TField;

// The cash window's step after every saved document (the offer of a paired record for the
// kind's counter-kind); the window implements it.
class TPoUlozeniPokladny {
public:
    virtual ~TPoUlozeniPokladny() = default;
    virtual void PoUlozeni() = 0;
};

class TOknoPokladny {
public:
    // The class of the window.
    static QString Trida() { return QLatin1String(kOknoCPokladna); }
    bool Existuje() const { return OknaAgendProvider().Otevreno(Trida()); }
    // The control of the field (its household twin in a household unit) takes the focus,
    // staying on it or moving on to the next control.
    void Zaostri(TField *field, bool dalsi) const { OknaAgendProvider().Zaostri(Trida(), field, dalsi); }
    // The window's step after a saved document, when it has one.
    void PoUlozeni() const { OknaAgendProvider().PoUlozeniPokladny(); }
};
