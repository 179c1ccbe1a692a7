#pragma once
// The rows of the name-day table ("GSVATKY.DB", one row per month and day of a leap year) that
// an installation starts with: the Czech civil calendar of name days, the public holidays of
// fixed date, and the recurring tax dates of a household's year as tax texts. Good Friday and
// Easter Monday move with Easter: the calendar's generation marks them, not this table.
//
// Tax texts (at most 20 characters, the width of "Dan"): VAT return and payment on the 25th of
// every month, for quarterly payers also on the 25th after the end of a quarter; the income-tax
// advances on 15 March, June, September and December; the income-tax return on 1 April; the
// immovable-property tax return on 31 January and its payment on 31 May.

#include <QtCore/QString>

// Adds the rows to the table in the folder when it has none; a table with rows (the user's
// own, or an earlier fill) is left as it is. Errors propagate.
void FillSvatkyRows(const QString &folder);
