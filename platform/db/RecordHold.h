#pragma once
// Holding a record for the running database transaction without writing it.

class TTable;

// Locks the current record of the open table until the transaction of its database ends, as
// writing it would: another station cannot change it meanwhile, and an Edit in the transaction
// takes the lock over. The errors of Edit's lock (EDBEngineError 10241 naming the holder, 10247
// for another dataset of this program); outside a transaction the engine's NoTransaction.
void HoldRecord(TTable &table);
