#pragma once
// The money journal's three layouts: which amount columns a layout has, and how one row of the
// journal (or one closing operation) spreads its amount into them.
//
// A row brings its agenda ("P" cash desk, "B" bank, "UO" closing operation, others), its payment
// direction ("P" income, "V" expense, anything else none), the gross amount and the VAT (0 for a
// unit that is no VAT payer), the settled document's type ("D" a credit note), the code of its
// money-journal column and that column's type ("P" or "V"), its series (the main bank account's
// series tells the main account apart) and whether its posting kind is taxable.
//
// The base is the gross amount less the VAT; a credit note's base is minus the gross amount plus
// the VAT. The column code is read as a whole number, 0 when it is empty or no number.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

enum class TRozlozeniDeniku {
    A, // S0105, S0206, S03, S04, S07, S08, S09 .. S30
    B, // S05 .. S42: bank money split into the main account and the others, taxable columns
    C, // S01 .. S08, Prijem, Vydaj
};

struct TRadekPenDeniku {
    QString Agenda;
    QString SmerPlatby;
    double Celkem = 0;
    double DPH = 0;
    QString TypDokladuS;
    QString Sloupec;
    QString TypSloupce;
    QString DoklRada;
    bool Zdanovany = false;
};

// The amount columns of the layout in their order.
QStringList SloupceRozlozeni(TRozlozeniDeniku rozlozeni);
// The base of the row.
double ZakladRadku(const TRadekPenDeniku &radek);
// The row's amounts in the order of SloupceRozlozeni; hlavniRada is the main bank account's series
// (empty: none, every bank row then counts to the other accounts).
std::vector<double> CastkyRadku(TRozlozeniDeniku rozlozeni, const TRadekPenDeniku &radek,
                                const QString &hlavniRada);
