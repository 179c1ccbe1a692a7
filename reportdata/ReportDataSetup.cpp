#include "reportdata/ReportDataSetup.h"

#include "accounting/OpenItemSelection.h"
#include "reportdata/OpenItemLedger.h"
#include "reportdata/ReportDataRoutines.h"

void RegisterReportData() {
    RegisterVyberOtevrenychPolozekProvider(std::make_unique<TSaldokontoVyber>());
    ReportsProviders().ReportData.Register(std::make_unique<TReportDataRoutines>());
}
