#pragma once
// Balances of module C up to a date, and the state letter of a receivable or payable in the
// statements of single entry. A balance sums the documents or journal rows of the open unit
// dated on or before the date; nothing to sum counts as 0. Codes and dates go into the queries
// as bound values.

#include "platform/core/TDateTime.h"

#include <QtCore/QString>

// The cash series: its receipts (SmerPlatby "P") less its expenses ("V"), by Castka.
double ZustatekPokladny(const QString &rada, TDateTime datum);
// The same over every document of the series, whatever its date.
double ZustatekRadyPokladny(const QString &rada);
// Every cash series together in the home currency: receipts less expenses by CastkaVlastni.
double ZustatekVsechPokladen();
// The bank series: its statements' credits less their debits, by the statement date.
double ZustatekBanky(const QString &rada, TDateTime datum);
// The account: its debits less its credits in the journal, with the sign of the account's
// prevailing side and type (StranaAKlicUctu), so that a passive account shows its credit
// balance as positive.
double ZustatekUctu(const QString &ucet, TDateTime datum);

// The letter of a receivable or payable: "N" nothing paid, "U" settled (or nothing remains),
// "C" partly paid, "V" overpaid; a credit note ("D") reads its remaining amount the other way.
// Amounts compare to the hundredth.
QString KodPolozkyPrehledu(const QString &typDokladu, bool vyrizeno, double zbyva, double uhrazeno);
