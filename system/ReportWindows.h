#pragma once
// What a report's definition asks of the windows, as the discrepancy lists go through their own
// provider: the printer the user chose in the program's settings and a table of an open window
// (the source of a printout of marked records), the owner of a run's queries and the output of a
// prepared run; what a run asks while it prepares its data: a loop of steps the user may stop, a
// choice from a list, a number, and the nodes chosen in the trees of the open data windows. The
// report framework registers its answer; with no windows (a run without them, a program assembled
// without the reports) the null provider names no printer (the printing, a window's work, then
// takes the default one), no table and no owner, outputs nothing, runs the steps without a
// window, chooses nothing, keeps a number as it was and knows of no chosen node, and says so in
// the log.

#include "lib/Providers.h"
#include "platform/report/ReportDataSets.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <map>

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

// The node chosen in a data window's navigation tree: its caption and the code of the record it
// stands for (empty when it carries none); both empty when the root or nothing is chosen.
struct TChosenNode {
    QString Text;
    QString Kod;
    bool Chosen() const { return !Text.isEmpty(); }
};
// The chosen nodes of the open data windows keyed by the class name of their window
// (system/WindowNames.h); a window that is not open has no entry.
using TChosenNodes = std::map<QString, TChosenNode>;

// Where a loop of steps stands: the current step and the count. A step may change both: one that
// finds more work raises the count, one that ends the work early moves the step to the count.
struct TStepLoop {
    int Step = 0;
    int Count = 0;
    // Within a long step: shows how far the step has come (position of total), lets the window's
    // events through and answers whether the user has pressed Storno meanwhile. Empty without a
    // window.
    std::function<bool(int position, int total)> Within;
    bool StornoWithin(int position, int total) const { return Within && Within(position, total); }
};
// One step; false stops the loop.
using TStepRoutine = std::function<bool(TStepLoop &loop)>;

// The loop without a window: the routine for each step while steps remain and it answers true.
// True when every step ran.
bool RunStepsPlain(int count, const TStepRoutine &routine);

class TReportWindowsProvider {
public:
    virtual ~TReportWindowsProvider() = default;
    // The printer chosen in the user's settings; the default printer when none is chosen; empty
    // when no printer is installed.
    virtual QString UserPrinterName() = 0;
    // The first table of that object name in an open window; null when no window holds one.
    virtual TFTable *FindWindowTable(const QString &name) = 0;

    // ---- What a run asks while it prepares its data ----
    // The routine for each step from the first while steps remain, the user has not pressed
    // Storno and it answers true, under a window of the caption and the action text whose bar
    // moves every count / parts steps. True when every step ran. An exception of a step ends the
    // loop and is raised again once the window is gone.
    virtual bool RunSteps(const QString &caption, const QString &action, int parts, int count,
                          const TStepRoutine &routine) = 0;
    // The index of the line the user chose from the list under the caption; -1 on Storno.
    virtual int ChooseFromList(const QString &caption, const QStringList &lines) = 0;
    // A whole number within minimum..maximum, starting from the value, asked with the prompt under
    // the caption, placed below the report manager's button of the run's mode (0 preview, else
    // print) when the manager is open. False when the user cancelled.
    virtual bool AskNumber(int &value, int minimum, int maximum, const QString &prompt,
                           const QString &caption, quint8 mode) = 0;
    // The node chosen in the navigation tree of each open data window.
    virtual TChosenNodes ChosenNavigNodes() = 0;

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
    QString UserPrinterName() override;                 // empty: none named
    TFTable *FindWindowTable(const QString &) override; // none
    bool RunSteps(const QString &, const QString &, int, int count,
                  const TStepRoutine &routine) override;                                // RunStepsPlain
    int ChooseFromList(const QString &, const QStringList &) override;                  // -1: nothing chosen
    bool AskNumber(int &, int, int, const QString &, const QString &, quint8) override; // true, value kept
    TChosenNodes ChosenNavigNodes() override;                                           // none
    QObject *RunQueryOwner() override;                                                  // none
    void PreviewRun(TPreparedReport &, const TReportOutput &) override;                 // nothing shown
    void PrintRun(TPreparedReport &, const TReportOutput &) override;                   // nothing printed
    void DesignRun(TPreparedReport &, const TReportOutput &) override;                  // nothing designed
};
