#pragma once
// The account states of a statement computation (TStavyUctu): one record per account of the
// working chart built for the period, filed under the account number and sorted, and the values
// the formulas read of them.
//
// Account symbols: a prefix names the value and the rest is the account; the two-letter prefixes
// are tried before the one-letter prefix of their letter:
//   PM, PD  opening debit, credit          P  (opening debit - credit) x sign
//   OM, OD  turnover debit, credit         O  (turnover debit - credit) x sign
//   UM, UD  closing debit, credit          U  (closing debit - credit) x sign
//   UA, UP  the U value of an account of type "A" (asset) or "P" (liability), else 0
// The sign is -1 for liability and revenue accounts. A range sums the accounts between the two
// numbers (text order) of the lower bound's kind: synthetic (three characters) or analytic.

#include "lib/StatementEnvironment.h"

#include <QtCore/QString>

#include <vector>

class TDataSet;

struct TUcRozvrhRec {
    double PSMD = 0;
    double PSD = 0;
    double ObratMD = 0;
    double ObratD = 0;
    double ZustatekMD = 0;
    double ZustatekD = 0;
    // "A", "P", "N", "V" or empty.
    QString Typ;
    int Sign = 1;
};

// Splits an account symbol into its prefix (upper case) and account; false without a known prefix.
bool RozdelUcetSymbol(const QString &symbol, QString &prefix, QString &ucet);
// The prefix's value of the record; 0 for an unknown prefix.
double HodnotaUctu(const QString &prefix, const TUcRozvrhRec &rec);

class TStavyUctu : public TUcRozvrh {
public:
    TStavyUctu() = default;
    // Every record of the working chart (fields Ucet, PSMD, PSD, ObratMD, ObratD, CaZustatekMD,
    // CaZustatekD, CaTyp, CaSign), in table order; then sorted.
    explicit TStavyUctu(TDataSet &rozvrh);

    // Files a record (Sort afterwards).
    void Add(const QString &ucet, const TUcRozvrhRec &rec);
    void Sort();
    int Count() const { return int(m_list.size()); }
    // The record of the account (letter case ignored); null when absent.
    const TUcRozvrhRec *Find(const QString &ucet) const;

    void CheckSymbol(const QString &symbol) override;
    void CheckRange(const QString &leftSymbol, const QString &rightText, QStringList &warnings) override;
    double GetSymbolValue(const QString &symbol, bool thousands) override;
    double GetRangeValue(const QString &leftSymbol, const QString &rightText, bool thousands) override;
    // These two find the account by its number as a whole number, the first equal entry from the
    // start; an argument that is no whole number raises the conversion error.
    QString GetTypUctu(const QString &account) override;
    double GetZustatek(const QString &account) override;

private:
    struct Entry {
        QString Ucet;
        TUcRozvrhRec Rec;
    };
    const Entry *FindByNumber(const QString &account) const;

    std::vector<Entry> m_list;
};
