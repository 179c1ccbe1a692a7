#pragma once
// Global re-posting: one account replaced by another in every record of the open unit's
// agendas, lists and settings that holds it — the settings' ten accounts, the document series,
// the posting kinds, the VAT supply types, the debit and credit accounts of the cash desk, bank
// statement items, internal documents, receivables and payables and the journal, and the
// accounts of the subledger's opening balances. The chart itself and the statements' formulas
// are left as they are.
//
// The replacement and the recomputation of both accounts' opening states and turnovers from
// the journal (by the rules the posting uses: the opening-state kind or a date before the
// tracked period counts as opening state, another kind in the tracked period as turnover),
// followed by their synthetic rows, run in one transaction over the databases of modules L and
// C: a row that another station (or window) holds leaves everything as it was and raises
// ERecordLockedBy naming the holder.
//
// Before anything is written, every record it would rewrite needs the right a typed change of it
// needs, by its author (a record of another user "zápis a změna všech"; the settings and the VAT
// supply types the right to change the settings): the first that the user lacks raises Exception
// naming the right and the agenda, and nothing is rewritten.

#include <QtCore/QString>

#include <functional>

class TDatabase;

// (position, total) after each step.
using TPrubehPreuctovani = std::function<void(int position, int total)>;

// The number of steps the progress counts.
int PocetKrokuPreuctovani();

// Both accounts must be given and differ; without the module-C database nothing is done and
// EDatabaseError says so.
void GlobalniPreuctovani(const QString &zUctu, const QString &naUcet, const TPrubehPreuctovani &prubeh = {});
