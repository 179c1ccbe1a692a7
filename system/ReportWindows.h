#pragma once
// What a report's definition asks of the windows, as the discrepancy lists go through their own
// provider: the printer the user chose in the program's settings and a table of an open window
// (the source of a printout of marked records), the owner of a run's queries and the output of a
// prepared run. The report framework registers its answer; with no windows (a run without them,
// a program assembled without the reports) the null provider names no printer (the printing, a
// window's work, then takes the default one), no table and no owner, outputs nothing, and says so
// in the log.

#include "lib/Providers.h"
#include "platform/report/ReportDataSets.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

class QObject;
class TDataSet;
class TFTable;
class TReportTemplate;

// A report run whose data are prepared, as the windows output it: where the template finds its
// datasets (FindDataSet), the names a designer offers, what the template is told once loaded and
// before a closed dataset opens, and the end of the run's hold on its tables (a preview that has
// laid out its pages lets them go).
class TPreparedReport : public TReportDataResolver {
public:
    virtual QStringList DataSetNames() const = 0;
    virtual void AfterReportLoaded(TReportTemplate &report) = 0;
    virtual void BeforeOpenDataset(TDataSet &dataSet) = 0;
    virtual void ReleaseDataSets() = 0;
};

// The template of a prepared run and its printer: the index in the program's list of printers
// (-1 the default one) and the copies.
struct TReportOutput {
    QString TemplatePath;
    int PrinterIndex = -1;
    int Copies = 1;
};

class TReportWindowsProvider {
public:
    virtual ~TReportWindowsProvider() = default;
    // The printer chosen in the user's settings; the default printer when none is chosen; empty
    // when no printer is installed.
    virtual QString UserPrinterName() = 0;
    // The first table of that object name in an open window; null when no window holds one.
    virtual TFTable *FindWindowTable(const QString &name) = 0;

    // ---- the report runs --------------------------------------------------------------------
    // The owner of the runs' auxiliary queries: the main window; null without one (the runs then
    // keep their own).
    virtual QObject *RunQueryOwner() = 0;
    // The output of a prepared run: the preview window (which may outlive the call), one print
    // job of the output's copies, the designer (returns once it is closed).
    virtual void PreviewRun(TPreparedReport &run, const TReportOutput &output) = 0;
    virtual void PrintRun(TPreparedReport &run, const TReportOutput &output) = 0;
    virtual void DesignRun(TPreparedReport &run, const TReportOutput &output) = 0;
};

class TNullReportWindows : public TReportWindowsProvider, protected TNullProvider {
public:
    TNullReportWindows();
    QString UserPrinterName() override;                                 // empty: none named
    TFTable *FindWindowTable(const QString &) override;                 // none
    QObject *RunQueryOwner() override;                                  // none
    void PreviewRun(TPreparedReport &, const TReportOutput &) override; // nothing shown
    void PrintRun(TPreparedReport &, const TReportOutput &) override;   // nothing printed
    void DesignRun(TPreparedReport &, const TReportOutput &) override;  // nothing designed
};
