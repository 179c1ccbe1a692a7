#pragma once
// Small pure routines shared by the calculated fields and checks of the registers and of the
// accounting documents. They hold no state.
//
//   SlozOznaceni("FAV", "0001")            "FAV0001"    (a document's designation)
//   SlozJmeno("", "Jan", "Novák", "")      "Jan Novák"  (missing parts leave no double blanks)
//   SpojText("", "Novák", "Brno")          "Novák/ Brno"
//   NazevPlneni("P")                       "přijaté plnění"; lower case or unknown: ""
//   StranaAKlicUctu("P", ...)              -1: passive and revenue accounts show positive
//                                          balances on the credit side
//   NazevTypuSloupce("OP")                 "Ostatní příjmy" (a money-journal column's type)

#include <QtCore/QString>

QString SlozOznaceni(const QString &rada, const QString &cislo);
inline bool NotBool(bool value) {
    return !value;
}
inline bool NotBool(int value) {
    return value == 0;
}
QString SlozJmeno(const QString &titul, const QString &jmeno, const QString &prijmeni,
                  const QString &zaPrijmenim);
// The first text, or the second when the first is empty; then "/ " and the third when it is
// not empty.
QString SpojText(const QString &prvni, const QString &druhy, const QString &treti);
QString SlozNazev(const QString &nazev, const QString &nazev2, const QString &misto);
QString NazevPlneni(const QString &plneni);
// The prevailing side is debit (M) when debit opening state + turnover is not less than the
// credit ones, else credit (D); type R counts as A on the debit side and P on the credit side;
// the result is -1 for P and V, else +1.
int StranaAKlicUctu(const QString &typUctu, double obratD, double psD, double obratMD, double psMD);
// The type of a money-journal column: P, V, OP, OV, X; any other code gives "".
QString NazevTypuSloupce(const QString &typ);
