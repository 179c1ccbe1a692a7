#pragma once
// Holding a record for the running database transaction without writing it, and bringing a
// table's view up to what other programs have committed.

class TTable;

// Locks the current record of the open table until the transaction of its database ends, as
// writing it would: another station cannot change it meanwhile, and an Edit in the transaction
// takes the lock over. The errors of Edit's lock (EDBEngineError 10241 naming the holder, 10247
// for another dataset of this program); outside a transaction the engine's NoTransaction.
void HoldRecord(TTable &table);

// Brings the view of the open table's file (shared by every dataset of this program on it) up to
// what other programs have committed; when none has since this program last looked, that is one
// look at the folder's change stamp, and while this program writes the table in a transaction
// there is nothing to do (nobody else can). An Edit or a Delete renews the view for the record it
// locks; a dataset kept open for work that reads other rows (a range, a scan) calls this first.
void CatchUpTable(TTable &table);
