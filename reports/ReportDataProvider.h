#pragma once
// The report data preparation (the layer above) supplies the routines of the report types:
// those of types 1, 2 and 1000 to 1004, which the registry takes first, and all the others,
// which it registers itself. Until it is registered the null provider gives every listed type
// a routine that says the preparation is not available and stops the run.

#include "lib/Providers.h"
#include "reports/ReportTypes.h"

class TReportDataProvider {
public:
    virtual ~TReportDataProvider() = default;
    // The routine of report type 1, 2 or 1000 to 1004; null when there is none.
    virtual TReportProc BaseRoutine(qint32 number) = 0;
    // Registers the routines of the types of ReportTypeNumbers() after the base ones, in that
    // order.
    virtual void RegisterReportTypes(TReportTypes &types) = 0;
};

class TNullReportData : public TReportDataProvider, protected TNullProvider {
public:
    TNullReportData();
    TReportProc BaseRoutine(qint32 number) override;
    void RegisterReportTypes(TReportTypes &types) override;
    // "Příprava dat sestavy typu %d není k dispozici." for the definition's type; false.
    static bool NotAvailableRoutine(TrppInfo &info);
};

// The providers that the report framework calls of the layers above it.
struct TReportsProviders : TProviderSet {
    TProviderSlot<TReportDataProvider, TNullReportData> ReportData{*this, "TReportDataProvider"};
};
TReportsProviders &ReportsProviders();

TReportDataProvider &ReportDataProvider();
