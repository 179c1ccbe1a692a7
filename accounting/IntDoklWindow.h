#pragma once
// The open internal documents window as the rules of dmC see it, found once per use through
// the forms host (the window comes with the agendas): whether it exists, the window itself for
// the discrepancy dialog, and the focus moves of the rules, each only while the window's active
// control is a data edit. Without the window nothing happens.

#include <QtCore/QString>

class TfmAbs;

class TOknoIntDokl {
public:
    TOknoIntDokl();
    // The class of the window.
    static QString Trida() { return QStringLiteral("TfmCIntDokl"); }
    bool Existuje() const { return m_form != nullptr; }
    TfmAbs *Form() const { return m_form; }
    // Puts the focus on the edit, staying on it or moving on to the next control.
    void Zaostri(const char *edit, bool dalsi) const;

private:
    TfmAbs *m_form;
};
