#include "reports/ReportDataProvider.h"

#include "platform/core/Application.h"
#include "reports/Logging.h"
#include "reports/ReportRun.h"

TReportsProviders &ReportsProviders() {
    return CurrentApplication().State<TReportsProviders>();
}

TReportDataProvider &ReportDataProvider() {
    return ReportsProviders().ReportData();
}

TNullReportData::TNullReportData() : TNullProvider(lcReports()) {}

TReportProc TNullReportData::BaseRoutine(qint32) {
    return &NotAvailableRoutine;
}

void TNullReportData::RegisterReportTypes(TReportTypes &types) {
    for (qint32 number : ReportTypeNumbers().subspan(BaseReportTypeNumbers().size()))
        types.Register(number, &NotAvailableRoutine);
}

bool TNullReportData::NotAvailableRoutine(TrppInfo &info) {
    const TNullReportData null;
    null.NotAvailable(QStringLiteral("Příprava dat sestavy typu %1")
                          .arg(info.Report ? info.Report->Definition().ReportType() : -1));
    return false;
}
