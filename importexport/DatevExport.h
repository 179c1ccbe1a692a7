#pragma once
// The accounting journal of the open unit for tax advisers who work with DATEV: four files in
// one folder, the description "import.ini" and the texts "KBuctroz.txt" (chart of accounts),
// "EBpocst.txt" (opening balances: the journal rows against the opening balance sheet account)
// and "BWucveta.txt" (the other bookings). The texts are Windows-1250, one record a line with CR
// LF, fields separated by ";" without delimiters and without a header line. Accounts are written
// as six characters (the account, "000", cut), amounts in hundredths, dates as DDMM.

#include <QtCore/QString>

class TTable;

// The account in the export's form: the text followed by "000", its first six characters.
QString DatevUcet(const QString &ucet);
// The amount in hundredths as a plain number ("250" for 2,50; "0" for nothing).
QString DatevCastka(double castka);

// Writes the four files into the folder under the wait cursor, then shows "Proveden export
// účetních dat ve strukturě DATEV do adresáře <folder>". A folder that does not exist or cannot
// be written is refused before any file is begun. An account of the chart that is no whole
// number gets a warning, once per account, and is written all the same. A failure stops the
// export: the files not yet begun stay unwritten and the error goes to the caller.
void ExportDATEV(const QString &folder);
