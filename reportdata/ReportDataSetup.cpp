#include "reportdata/ReportDataSetup.h"

#include "accounting/OpenItemSelection.h"
#include "reportdata/OpenItemLedger.h"

void RegisterReportData() {
    RegisterVyberOtevrenychPolozekProvider(std::make_unique<TSaldokontoVyber>());
}
