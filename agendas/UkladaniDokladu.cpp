/*
 * Rolls back a failed save and then refreshes the module's totals even when the rollback itself
 * throws.
 */
#include "agendas/UkladaniDokladu.h"

#include "agendas/Logging.h"
#include "lib/DataSetUtils.h"

void VratTransakci(TdmC::TUkladaciTransakce &transakce, TdmC &c) {
    try {
        transakce.Rollback();
    } catch (const std::exception &e) {
        qCWarning(lcAgendas).noquote() << "rollback:" << MessageOf(e);
    }
    c.ObnovSoucty();
}
