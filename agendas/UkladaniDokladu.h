#pragma once
// The end of a save transaction of dmC that the agendas ran themselves and that failed.

#include "accounting/DmC.h"

// Rolls the transaction back (a failure of the rollback is only logged) and has the module read
// module L's totals and the receivables anew.
void VratTransakci(TdmC::TUkladaciTransakce &transakce, TdmC &c);
