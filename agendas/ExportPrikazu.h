#pragma once
// The homebanking file of a payment order: the checks of the order and of its own account, the
// writer of the account's format and the file written; no window is needed. The order and its
// items are only read. What the run must ask (an overdue order, an order due today that the bank
// may no longer take, the order's number within the day) goes to the asker in the order the
// checks come.

#include "platform/core/TDateTime.h"

#include <QtCore/QString>

#include <optional>

class TTable;

// The window's questions.
class TDotazyExportu {
public:
    virtual ~TDotazyExportu() = default;
    // A warning with Yes and No: whether to go on.
    virtual bool Pokracovat(const QString &text) = 0;
    // A number asked with OK and Cancel (its first value 1); none when cancelled.
    virtual std::optional<int> Cislo(const QString &text) = 0;
};

struct TExportPrikazuVstup {
    TTable *Doklady = nullptr; // on the order
    TTable *Polozky = nullptr; // its items (linked to it)
    TTable *Ucty = nullptr;    // the unit's bank accounts
    TDateTime Dnes, Nyni;
};

struct TProtokolExportu {
    enum class TStav {
        Hotovo,   // the text is there
        Zruseno,  // a question was answered No, or Cancel
        Info,     // the export cannot be made: an information
        Chyba,    // an error
        ChybiUcet // an error, and the unit's settings are to be shown
    };
    TStav Stav = TStav::Zruseno;
    QString Zprava;
    // What the file takes.
    QString Text, Pripona, Filtr;
    QString CestaProPP, CestaKeKomunikSW; // the account's folder of orders and its bank program
};

class TExportPrikazu {
public:
    explicit TExportPrikazu(const TExportPrikazuVstup &vstup) : m_v(vstup) {}
    TProtokolExportu Proved(TDotazyExportu &dotazy);
    // The file's name the save dialog proposes: day, month and the order's number.
    QString NavrhSouboru(const QString &pripona) const;
    // Written beside the old file and renamed over it: a failed write leaves the old one.
    static void Uloz(const QString &soubor, const QString &text);

private:
    TExportPrikazuVstup m_v;
};
