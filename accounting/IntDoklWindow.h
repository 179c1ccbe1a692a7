#pragma once
// The open internal documents window as the rules of dmC see it, asked through the agenda
// windows' provider at each use: whether it exists and the focus moves of the rules, each only
// while the window's active control is a data edit. Without the window nothing happens.

#include "accounting/AgendaWindows.h"

#include <QtCore/QString>

class TField;

class TOknoIntDokl {
public:
    // The class of the window.
    static QString Trida() { return QLatin1String(kOknoCIntDokl); }
    bool Existuje() const { return OknaAgendProvider().Otevreno(Trida()); }
    // The control of the field takes the focus, staying on it or moving on to the next control.
    void Zaostri(TField *field, bool dalsi) const { OknaAgendProvider().Zaostri(Trida(), field, dalsi); }
};
