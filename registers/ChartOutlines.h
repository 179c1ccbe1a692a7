#pragma once
// The accounts by which the charts of accounts of the outlines for 2001 and 2002 differ: whether
// a chart still holds accounts of the 2001 outline, and the addition of the accounts the 2002
// outline introduced, taken from the empty database of a double-entry unit.
//
// A folder names the folder of the chart's table (LROZVRH.DB); empty: the open unit's chart.

#include <QtCore/QString>

bool MaRozvrhUctyOsnovy2001(const QString &slozka = QString());
bool JeNovyUcetOsnovy2002(const QString &ucet);
// Appends, in one transaction, each new account of the template chart that the chart lacks, with
// all its values; whether any was added. Into the open unit's chart only with the right to enter
// its records (else the guard's box, EAbort, nothing added).
bool DoplnNoveUctyOsnovy2002(const QString &slozka = QString());
