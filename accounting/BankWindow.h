#pragma once
// The open bank statements window as the statement rules of dmC see it, found once per use
// through the forms host (the window comes with the agendas): whether it exists, the series
// table of its navigator (the master of taBanka) and the focus moves of the rules, each only
// while the window's active control is a data edit. Without the window nothing happens.

#include <QtCore/QString>

class QWidget;
class TDataSet;
class TfmAbs;

class TOknoBanky {
public:
    TOknoBanky();
    // The class of the window.
    static QString Trida() { return QStringLiteral("TfmCBanka"); }
    bool Existuje() const { return m_form != nullptr; }
    TfmAbs *Formular() const { return m_form; }
    // Puts the focus on the edit, staying on it or moving on to the next control.
    void Zaostri(const char *edit, bool dalsi) const;

private:
    TfmAbs *m_form;
};
