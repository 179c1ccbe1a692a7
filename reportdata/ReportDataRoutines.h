#pragma once
// The report data preparation as the report framework's provider: the data routine of every
// report type it prepares, registered in the order of the program's report types. A type whose
// routine is not written yet keeps the routine that says its preparation is not available.

#include "reports/ReportDataProvider.h"

class TReportDataRoutines final : public TReportDataProvider {
public:
    TReportProc BaseRoutine(qint32 number) override;
    void RegisterReportTypes(TReportTypes &types) override;
    // The routine of the report type; null for a type without one here.
    static TReportProc Routine(qint32 number);
};
