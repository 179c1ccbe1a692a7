#pragma once
// What the expression language reads while a statement is computed: the account schedule
// (accounts and their values for the period) and the statement being computed (its rows and
// those of other statements). The statements engine implements both and hands them to the
// evaluation as its environment; the calculator evaluates without one, so every name there is
// empty. The null implementations refuse every question with a plain message.

#include <QtCore/QString>
#include <QtCore/QStringList>

// A row of a statement: a name whose first letter is "R".
bool IsRadekSymbol(const QString &symbol);
// An account value: a name whose first letter is "O" (turnover), "P" (opening state) or "U"
// (balance); the prefix up to the account says which value.
bool IsUcetSymbol(const QString &symbol);

class TUcRozvrh {
public:
    virtual ~TUcRozvrh() = default;
    // Raises the prefix message for an unknown prefix and "Nedefinovaný účet %s." for an
    // account not in the schedule.
    virtual void CheckSymbol(const QString &symbol) = 0;
    // Appends a warning line per end of the range that is not in the schedule; raises for an
    // empty range, mixed analytic and synthetic ends and an unknown prefix.
    virtual void CheckRange(const QString &leftSymbol, const QString &rightText, QStringList &warnings) = 0;
    // The value the prefix names; with thousands divided by 1000 and rounded to whole units.
    virtual double GetSymbolValue(const QString &symbol, bool thousands) = 0;
    virtual double GetRangeValue(const QString &leftSymbol, const QString &rightText, bool thousands) = 0;
    // The account's type letter ("A" active, "P" passive, ...); empty when it is not there.
    virtual QString GetTypUctu(const QString &account) = 0;
    bool IsAktivni(const QString &account) { return GetTypUctu(account) == u"A"; }
    bool IsPasivni(const QString &account) { return GetTypUctu(account) == u"P"; }
    // The closing balance; 0 when the account is not there.
    virtual double GetZustatek(const QString &account) = 0;
};

class TVykaz {
public:
    virtual ~TVykaz() = default;
    // The statement's own code: that of bare row references.
    virtual QString Kod() const = 0;
    // Checks the row reference and records it in the dependency list; raises the statement's
    // own error when the row does not exist. FindRange: the same for a range up to endText.
    virtual void FindSymbol(const QString &kod, const QString &radek, bool last, QStringList &zavislosti) = 0;
    virtual void FindRange(const QString &kod, const QString &radek, bool last, const QString &endText,
                           QStringList &zavislosti) = 0;
    // The row's value, from this statement or from the named other one.
    virtual double GetSymbolValue(const QString &kod, const QString &radek, bool last, bool thousands) = 0;
    virtual double GetRangeValue(const QString &kod, const QString &radek, bool last, bool thousands,
                                 const QString &endText) = 0;
};

// Stand-ins while no statements engine is present: every operation raises
// "Účtový rozvrh není k dispozici." or "Výkaz není k dispozici.".
class TNullUcRozvrh : public TUcRozvrh {
public:
    void CheckSymbol(const QString &) override;
    void CheckRange(const QString &, const QString &, QStringList &) override;
    double GetSymbolValue(const QString &, bool) override;
    double GetRangeValue(const QString &, const QString &, bool) override;
    QString GetTypUctu(const QString &) override;
    double GetZustatek(const QString &) override;
};

class TNullVykaz : public TVykaz {
public:
    QString Kod() const override { return QString(); }
    void FindSymbol(const QString &, const QString &, bool, QStringList &) override;
    void FindRange(const QString &, const QString &, bool, const QString &, QStringList &) override;
    double GetSymbolValue(const QString &, const QString &, bool, bool) override;
    double GetRangeValue(const QString &, const QString &, bool, bool, const QString &) override;
};

// The environment of one evaluation: both empty for the calculator; Tisice asks the services
// for values in thousands.
struct TEvalEnvironment {
    TUcRozvrh *AktualniUcRozvrh = nullptr;
    TVykaz *AktualniVykaz = nullptr;
    bool Tisice = false;
};
