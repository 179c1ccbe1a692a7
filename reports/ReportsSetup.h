#pragma once
// What the report framework hands the program at start-up: its provider of the form family's
// reports (the tree of report groups, the default reports of the windows and the grid printouts,
// the open previews, the report manager).

#include "forms/FormsProviders.h"
#include "system/ReportWindows.h"

class TReports : public TReportsProvider {
public:
    void FillReportGroups() override;
    void RefreshReportGroups() override;
    bool JeZakladniSestava(const QString &group) override;
    void TiskZakladniSestavy(const QString &group, bool preview) override;
    void TiskSeznamuMrizky(TFDBGrid *grid, const QString &title, const QString &emptyText) override;
    void SelectReportGroup(const QString &group) override;
    void OpenReportManager(const QString &group) override;
    void ZobrazSestavy() override;
    bool PreviewClosingAllowed() override;
    void CloseAllPreviews() override;
};

// What a report's definition asks of the windows: the printer of the user's settings, the
// tables of the open windows, the owner of a run's queries and the output of a prepared run.
class TReportWindows : public TReportWindowsProvider {
public:
    QString UserPrinterName() override;
    TFTable *FindWindowTable(const QString &name) override;

    // What a run asks while it prepares its data: the progress window, the message list's
    // choice, the number dialog and the trees of the open data windows.
    bool RunSteps(const QString &caption, const QString &action, int parts, int count,
                  const TStepRoutine &routine) override;
    int ChooseFromList(const QString &caption, const QStringList &lines) override;
    bool AskNumber(int &value, int minimum, int maximum, const QString &prompt, const QString &caption,
                   quint8 mode) override;
    TChosenNodes ChosenNavigNodes() override;

    QObject *RunQueryOwner() override;
    // Through the main window's report designer dialog (ReportOutput.cpp).
    void PreviewRun(TPreparedReport &run, const TReportOutput &output) override;
    void PrintRun(TPreparedReport &run, const TReportOutput &output) override;
    void DesignRun(TPreparedReport &run, const TReportOutput &output) override;
};

// Registers TReportWindows in the current application object.
void RegisterReportWindows();

// Registers TReports, TReportWindows, the statement catalogue and engine, the report functions of the
// automatic layouts, the report designer window and the preview window in the current application object.
void RegisterReports();
