/*
 * Takes a report from the user's command to preview, printer or designer. RunReport,
 * TiskZakladniSestavy and PrintGridAsReport each make a TReportRun, call BeginRun, prepare a
 * template, pass it to Output with a TReportWindows, and finish with EndRun. The TReportWindows
 * methods lend the run to the shared designer dialog for the length of one call and then detach
 * it. Standard exceptions are shown inside the entry points, so that EndRun and the restoring
 * steps still follow. The run meant for the next preview is kept in application state.
 */
#include "reports/ReportOutput.h"

#include "forms/FormMain.h"
#include "forms/FormsHost.h"
#include "forms/ReportDesignerDialog.h"
#include "lib/FDBGrid.h"
#include "lib/FTable.h"
#include "lib/MarkedRows.h"
#include "lib/MessageBoxes.h"
#include "lib/PrintersAndScreen.h"
#include "lib/WaitCursor.h"
#include "platform/core/Application.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Formatting.h"
#include "platform/db/TDataSet.h"
#include "reports/AutoReport.h"
#include "reports/FormPreview.h"
#include "reports/GridReport.h"
#include "reports/Logging.h"
#include "reports/ReportFiles.h"
#include "reports/ReportGroup.h"
#include "reports/ReportsSetup.h"
#include "system/GenUtils.h"

#include <QtCore/QFile>

namespace {

// What the runs keep when the program has no main window: a designer dialog; and the run the
// next preview is made for.
struct TReportRunState {
    TReportDesignerDialog dialog;
    // A QPointer turns null when its run is destroyed, so a run left here after its output is over
    // cannot be reached through a dangling pointer.
    QPointer<TReportRun> previewRun;
};

TReportRunState &RunState() {
    return CurrentApplication().State<TReportRunState>();
}

// The per-printer settings of the user's settings file (the defaults without a main window).
TfmMain::TOkrajeTiskarny PrinterSettingsOf(const QString &printerName) {
    // Without a main window the settings are a default-constructed value, so callers need no null
    // check.
    if (TfmMain *main = TfmMain::Instance())
        return main->NactiOkrajeTiskarny(printerName);
    return {};
}

TReportMargins MarginsOf(const TfmMain::TOkrajeTiskarny &okraje) {
    return {okraje.Left, okraje.Top, okraje.Right, okraje.Bottom};
}

// Hands the run's datasets, names, events and the output's printer to the dialog.
TReportDesignerDialog &PointDialogAt(TPreparedReport &run, const TReportOutput &output) {
    TReportDesignerDialog &dialog = ReportDesignerDialog();
    dialog.DataSets = &run;
    dialog.AvailableDatasetNames = run.DataSetNames();
    // The handlers hold the run by reference and are valid only while it lives, so each call of
    // PointDialogAt must be matched by ReleaseDialog, also when the output throws.
    dialog.AfterReportLoaded = [&run](TReportTemplate &form) { run.AfterReportLoaded(form); };
    dialog.BeforeOpenDataset = [&run](TDataSet &dataSet) { run.BeforeOpenDataset(dataSet); };
    dialog.PrinterSettings.PrinterIndex = output.PrinterIndex;
    dialog.PrinterSettings.Copies = output.Copies;
    return dialog;
}

// Once the output is over the dialog holds nothing of the run: a definition goes with the next
// rescan.
void ReleaseDialog() {
    TReportDesignerDialog &dialog = ReportDesignerDialog();
    dialog.AfterReportLoaded = nullptr;
    dialog.BeforeOpenDataset = nullptr;
    dialog.DataSets = nullptr;
}

} // namespace

// ---- the output of a prepared run ---------------------------------------------------------------

void TReportWindows::PreviewRun(TPreparedReport &run, const TReportOutput &output) {
    TReportDesignerDialog &dialog = PointDialogAt(run, output);
    // Set before the dialog starts, because the preview window is made during that call. A run
    // that is not a TReportRun gives null, which also clears the run noted earlier.
    SetPreviewReport(dynamic_cast<TReportRun *>(&run));
    try {
        dialog.Preview(output.TemplatePath);
    } catch (...) {
        // The dialog outlives the run, so it is detached before the error travels on to the
        // caller, which shows it.
        ReleaseDialog();
        throw;
    }
    ReleaseDialog();
}

void TReportWindows::PrintRun(TPreparedReport &run, const TReportOutput &output) {
    TReportDesignerDialog &dialog = PointDialogAt(run, output);
    try {
        dialog.Print(output.TemplatePath);
    } catch (...) {
        ReleaseDialog();
        throw;
    }
    ReleaseDialog();
}

void TReportWindows::DesignRun(TPreparedReport &run, const TReportOutput &output) {
    TReportDesignerDialog &dialog = PointDialogAt(run, output);
    // Without a designer the layout shows in a preview of the run.
    SetPreviewReport(dynamic_cast<TReportRun *>(&run));
    try {
        dialog.Design(output.TemplatePath);
    } catch (...) {
        ReleaseDialog();
        throw;
    }
    ReleaseDialog();
}

// ---- the runs ------------------------------------------------------------------------------------

TReportDesignerDialog &ReportDesignerDialog() {
    // PointDialogAt and ReleaseDialog both fetch the dialog here, so attaching and detaching
    // follow the same choice.
    if (TfmMain *main = TfmMain::Instance())
        return *main->ReportDesignerDialog1();
    return RunState().dialog;
}

void SetPreviewReport(TReportRun *run) {
    RunState().previewRun = run;
}

TReportRun *PreviewReportRun() {
    return RunState().previewRun;
}

bool JeZakladniSestava(const QString &group) {
    // Before the tree is built there is no root, which counts as a group not found. The default
    // may also come from a sub-group, as DefaultDefinition searches those too.
    const TReportGroup *found = ReportGroups() ? ReportGroups()->FindGroup(group) : nullptr;
    return found && found->DefaultDefinition();
}

void TiskZakladniSestavy(const QString &group, bool preview) {
    const TReportGroup *found = ReportGroups() ? ReportGroups()->FindGroup(group) : nullptr;
    TReportRec *report = found ? found->DefaultDefinition() : nullptr;
    if (!report) {
        MsgInfo(QString(),
                QStringLiteral("Základní sestava není definována.\nZákladní sestavu určíte ve Správci sestav "
                               "(Ctrl+P) pomocí kontextového menu \nv okénku se seznamem sestav."));
        return;
    }
    const TReportPrintSettings print = report->ReadPrintSettings();
    // The range is chosen by rank: the report's own setting of 1 wins outright, then marked rows
    // (2), then an active filter (3), else all records (0). A filtered table with two marked rows
    // gives 2; with no marks it gives 3.
    int kind = 0;
    if (print.RozsahTisku == 1) {
        kind = 1;
    } else {
        if (print.Table && print.Table->Filtered())
            kind = 3;
        if (print.Table && print.Table->MarkedRows() && print.Table->MarkedRows()->Count() > 0) {
            // Reading the marks' condition moves the table: it comes back to its record.
            const TBookmark mark = print.Table->GetBookmark();
            // Marks that yield no condition leave the kind as the filter set it.
            if (!print.Table->MarkedRows()->GetSQLCondition(QString()).isEmpty())
                kind = 2;
            if (!mark.isEmpty() && print.Table->BookmarkValid(mark))
                print.Table->GotoBookmark(mark);
        }
    }
    const TfmMain::TOkrajeTiskarny printer = PrinterSettingsOf(print.Printer);
    TfmMain::TRozsahTisku period;
    if (TfmMain *main = TfmMain::Instance())
        period = main->LoadRozsahTisku();
    TReportWindows windows;
    TReportRun run(*report);
    // The run refers to the definition in the tree. BeginRun and EndRun enclose everything that
    // can fail in between.
    run.BeginRun();
    try {
        QString templatePath;
        bool present = false;
        const bool ok =
            run.Prepare(0, kind, period.DatumOd, period.DatumDo, period.OdNastaveno, period.DoNastaveno,
                        printer.MensiFormat, MarginsOf(printer), templatePath, present);
        if (ok)
            run.Output(windows, preview ? 0 : 1,
                       {templatePath, FormsHost().Settings().PrinterIndex(), print.Kopii}, printer.UmiKopie,
                       false);
    } catch (const std::exception &e) {
        // Shown here and not passed on, so that EndRun below is reached after a failed preparation
        // or output too.
        ShowException(e);
    }
    run.EndRun();
}

void PrintGridAsReport(TFDBGrid *grid, const QString &title, const QString &emptyText, bool preview) {
    TDataSet *dataSet = grid ? grid->DataSet() : nullptr;
    // An edit that cannot be posted ends the command here, before the filter, position or controls
    // of the dataset are touched, so there is nothing to put back.
    if (!dataSet || !PostIfEditing(dataSet))
        return;
    // Position and filter are noted before anything changes: the report reads the grid's own
    // dataset, not a copy, and the marked rows may put another filter on it.
    const TBookmark position = dataSet->Active() ? dataSet->GetBookmark() : TBookmark();
    const TFilterInfo filter = SavedFilterOf(dataSet);
    // Keeps the windows bound to the dataset from following while the report moves through its
    // rows; paired with EnableControls at the end.
    dataSet->DisableControls();
    // Used only when the stand-alone definition does not exist yet. It is declared before the run,
    // and so destroyed after it, because the run may refer to it.
    TReportRec local;
    TReportWindows windows;
    TReportRun run(StandAloneReport() ? *StandAloneReport() : local);
    run.BeginRun();
    QString templatePath;
    try {
        {
            // The inner block ends before the output, so the wait cursor does not stay on while
            // the preview or designer is open.
            WaitCursor wait;
            auto *table = qobject_cast<TFTable *>(dataSet);
            QString caption;
            // Marks take precedence over the filter. Only they change the dataset's filter; the
            // other branches just describe the range already in force.
            if (table && table->MarkedRows() && table->MarkedRows()->Count() > 0) {
                const TPrintRangeTexts marked = GetPrintRangeTexts(table, 2);
                caption = marked.Caption;
                if (!marked.FilterCondition.isEmpty())
                    ApplyFilterText(table, marked.FilterCondition, marked.FilterOptions);
            } else if (table) {
                caption = GetPrintRangeTexts(table, table->Filtered() ? 3 : 0).Caption;
            } else if (dataSet->Filtered()) {
                // A dataset that is no TFTable offers no range texts, so the filter itself is
                // quoted: "Rok=2" gives "Podle filtru 'Rok=2'".
                caption = QStringLiteral("Podle filtru '%1'").arg(dataSet->Filter());
            } else {
                caption = QStringLiteral("Všechny záznamy");
            }
            const TfmMain::TOkrajeTiskarny printer = PrinterSettingsOf(FormsHost().Settings().PrinterName());
            // The name is stored before the file is written, so the cleanup below also finds a
            // template whose creation broke off halfway.
            templatePath = TemporaryTemplateName();
            CreateGridTemplate(templatePath, *grid, title, emptyText, caption);
            // The grid's dataset is handed over directly; this path does not go through Prepare.
            run.SetMainDataSet(dataSet, QStringList{dataSet->objectName()});
            run.SetSelection(caption, MarginsOf(printer));
        }
        run.Output(windows, preview ? 0 : 2, {templatePath, FormsHost().Settings().PrinterIndex(), 1}, false,
                   false);
    } catch (const std::exception &e) {
        ShowException(e);
    }
    // An empty name means the failure came before the template was named. A file that cannot be
    // deleted is only logged, and the restoring goes on.
    if (!templatePath.isEmpty() && !QFile::remove(templatePath))
        qCWarning(lcReports).noquote() << "the grid's template" << templatePath << "is not deleted";
    // The filter goes back before the position: the noted record may lie outside the marked rows
    // and can be hidden until the old filter applies again.
    PutFilterBack(filter);
    if (!position.isEmpty() && dataSet->Active() && dataSet->BookmarkValid(position))
        dataSet->GotoBookmark(position);
    dataSet->EnableControls();
    run.EndRun();
}

void RunReport(TReportRec &report, const TReportRunRequest &request) {
    // A second run of a definition is refused while one is in progress for it.
    if (TReportRun::Of(report)) {
        MsgInfo(QString(),
                QStringLiteral("Příprava sestavy %1 právě probíhá, prosím vyčkejte.").arg(report.GetNazev()));
        return;
    }
    // An open preview of this definition comes to the front; the print command prints its
    // pages and ends there, so one command never prints the report twice.
    for (TfmPreview *preview : OpenPreviews()) {
        if (!IsPreviewOfReport(preview, &report))
            continue;
        preview->ShowExisting();
        if (request.Mode == 1) {
            preview->PreviewPrint(false);
            return;
        }
        break;
    }
    TReportWindows windows;
    TReportRun run(report);
    run.BeginRun();
    try {
        const QString printerName =
            request.Printer.isEmpty() ? FormsHost().Settings().PrinterName() : request.Printer;
        const TfmMain::TOkrajeTiskarny printer = PrinterSettingsOf(printerName);
        TDateTime od, doDate;
        // The flags tell whether an end of the period applies. A text such as "abc" gives false,
        // and the date is then reset so that no leftover of the parsing is passed on.
        const bool useOd = TryStrToDate(request.DatumOd, od);
        const bool useDo = TryStrToDate(request.DatumDo, doDate);
        if (!useOd)
            od = TDateTime();
        if (!useDo)
            doDate = TDateTime();
        QString templatePath;
        bool own = false;
        const bool ok = run.Prepare(request.Mode, request.Mode == 2 ? 0 : request.RangeKind, od, doDate,
                                    useOd, useDo, printer.MensiFormat, MarginsOf(printer), templatePath, own);
        if (ok)
            run.Output(windows, request.Mode, {templatePath, PrinterIndexOf(printerName), request.Copies},
                       printer.UmiKopie, own);
    } catch (const std::exception &e) {
        ShowException(e);
    }
    run.EndRun();
}
