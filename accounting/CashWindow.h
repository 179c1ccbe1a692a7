#pragma once
// The open cash desk window as the cash rules of dmC see it, found once per use through the
// forms host (the window comes with the agendas): whether it exists, and the focus moves of
// the rules, each only while the window's active control is a data edit. Without the window
// nothing happens.

#include <QtCore/QString>

class QWidget;
class TfmAbs;

// The cash window's step after every saved document (the offer of a paired record for the
// kind's counter-kind); the window implements it.
class TPoUlozeniPokladny {
public:
    virtual ~TPoUlozeniPokladny() = default;
    virtual void PoUlozeni() = 0;
};

class TOknoPokladny {
public:
    TOknoPokladny();
    // The class of the window.
    static QString Trida() { return QStringLiteral("TfmCPokladna"); }
    bool Existuje() const { return m_form != nullptr; }
    // Puts the focus on the edit (its household twin in a household unit), staying on it or
    // moving on to the next control.
    void Zaostri(const char *edit, const char *editDomacnost, bool dalsi) const;
    TfmAbs *Form() const { return m_form; }
    // The window's step after a saved document, when it has one.
    void PoUlozeni() const;

private:
    TfmAbs *m_form;
};
