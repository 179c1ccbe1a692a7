#pragma once
// Small services of the registers that the data modules, the windows and the reports call:
// display texts of codes, the company identification number check, the main bank account of a
// unit's folder, and set-based updates and counts by local SQL. The helpers of the windows are in
// RegisterControls.h.
//
// SQL: the services below take table and field names from the program and every value as a
// bound parameter. A condition passed in is the program's own text with ":Name" placeholders,
// whose values come in order in the value list, e.g.
//   HromadnaZmena(taDruhy, "Sloupec = :Novy", "Sloupec = :Stary", {nový, starý});
//
// The services of the open unit's settings (the main account of the unit, the journal change
// stamp, the invoice kinds, the rate caption) are members of TdmL.

#include "lib/ControlHelpers.h"
#include "system/FirmaServices.h"

#include <QtCore/QString>
#include <QtCore/QVariantList>

class TDateTime;
class TField;
class TQuery;
class TTable;

// A "Automaticky", N "Neúčtovat", P "Později", ? "Nevím", else empty.
QString NazevZpusobuUctovani(const QString &kod);
// Empty for 1, else "/" and the number.
QString CisloSplatkyText(int cislo);
// Whether the Windows-1250 code of the text's last character is odd (false for an empty text).
bool JeLiche(const QString &text);
// The modulo-11 check of a Czech company identification number, padded on the left with "0"
// to 8 characters: weights 8..2 on the first seven digits, check digit (11 - sum mod 11) mod 10.
bool KontrolaICO(const QString &ico);
// The main bank account (Hlavni true) of the LFIRMAUC table in the folder; whether exactly
// one account is marked as the main one (the first row's values also otherwise).
bool HlavniUcetVeSlozce(const QString &slozka, TBankovniUcet &ucet);

// Prepares the statement on the table's database (none: the session's default) with the
// values bound to its parameters in order; the caller opens or runs it.
void PripravDotaz(TQuery &query, const TTable *table, const QString &text, const QVariantList &hodnoty);
// "UPDATE table SET assignments WHERE condition" under the wait cursor; errors propagate.
void HromadnaZmena(const TTable *table, const QString &prirazeni, const QString &podminka,
                   const QVariantList &hodnoty = {});
// Sets a field to a value in the rows whose condition field equals a value.
void HromadnaZmenaHodnoty(const TTable *table, const QString &pole, const QVariant &hodnota,
                          const QString &polePodminky, const QVariant &hodnotaPodminky);
// The number of rows that meet the condition; -1 on any error.
int PocetZaznamuSQL(const TTable *table, const QString &podminka, const QVariantList &hodnoty = {});
// The greatest document number (by the order of document numbers) in the field among the rows
// of the series dated strictly before the date; empty when there is none.
QString MaxHodnotaPredDatem(const TTable *table, const QString &pole, const QString &poleRady,
                            const QString &rada, const QString &poleData, TDateTime datum);
