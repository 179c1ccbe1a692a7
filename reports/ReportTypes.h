#pragma once
// The report types: the argument record of a report's data-preparation routine (TrppInfo) and
// the registry from report-type number to routine (TReportTypes).
//
// A definition names its report type in [Nastaveni] Typ; the run looks the number up and calls
// the routine with one TrppInfo, which the routine may change where a field is marked in and
// out. The registry of the current application object is made on first use: the numbers 1, 2,
// 3 and 1000 to 1004 first, then the rest in the order of ReportTypeNumbers(), the routines of
// the report data preparation coming from its provider (ReportDataProvider.h), except those of
// type 3 and of the quick overview 20001 (ReportPreparation.h), which are the framework's own.

#include "platform/core/TDateTime.h"
#include "platform/db/DbTypes.h"
#include "system/ReportWindows.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <array>
#include <span>
#include <vector>

class TDataSet;
class TReportRun;

// One run's argument record, filled by the run in this order.
struct TrppInfo {
    TReportRun *Report = nullptr; // in: the run of the definition
    // In and out: the last dataset opened for the Data sections; the routine usually replaces it
    // by the query it prepared.
    TDataSet *DataSet = nullptr;
    QStringList DataSetNames;     // in: the datasets offered to the template; the routine adds its own
    quint8 Mode = 0;              // in: 0 preview, 1 print, 2 design
    QString Template;             // in and out: full path of the template, empty when none
    quint8 RangeKind = 0;         // in: 0 all records, 1 current, 2 marked, 3 by the table's filter
    QString RangeFilter;          // in: the print range on MarkedSource as a dataset filter
    QString PeriodFilter;         // in: the [Obdobi] condition as a dataset filter
    TFilterOptions FilterOptions; // in: the options for RangeFilter
    QString RangeSql;             // in: the print range as an SQL condition
    QString PeriodSql;            // in and out: the [Obdobi] condition in SQL
    TDateTime DatumOd;            // in: start of the chosen period (0 when none)
    TDateTime DatumDo;            // in: end of the chosen period (0 when none)
    bool UseOd = true;
    bool UseDo = true;
    std::array<int, 4> Margins{}; // in and out: left, top, right, bottom in mm
    QString Selection;            // in and out: the text of the template's label "PodminkaVyberu"
    TChosenNodes NavigNodes;      // in: the node chosen in each open data window's tree
};

// A data-preparation routine: true to go on with the run, false when the user cancelled or the
// data cannot be prepared (the routine has said why).
using TReportProc = bool (*)(TrppInfo &info);

struct TReportType {
    qint32 Number;
    TReportProc Routine;
};

class TReportTypes {
public:
    // Appends an entry; a number registered before keeps its first routine (Find).
    void Register(qint32 number, TReportProc routine);
    // The routine of a type the report framework prepares itself: it replaces the routine of the
    // number's entry, or is appended when the number has none.
    void RegisterOwn(qint32 number, TReportProc routine);
    // The first entry of the number; null when none.
    const TReportType *Find(qint32 number) const;
    // The registered numbers in the order of registration.
    std::vector<qint32> Numbers() const;

private:
    std::vector<TReportType> m_types;
};

// The registry of the current application object, made on first use.
const TReportTypes &ReportTypes();

// Every report-type number the program knows, in the order of registration; 2404 is not one.
std::span<const qint32> ReportTypeNumbers();
// The numbers registered before the others: 1, 2, 3 and 1000 to 1004.
std::span<const qint32> BaseReportTypeNumbers();

// Report type 3: the template reads the data-module tables itself; prepares nothing.
bool NoDataPreparation(TrppInfo &info);
