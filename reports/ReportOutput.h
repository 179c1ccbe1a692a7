#pragma once
// The runs of reports the windows start: a definition run from the report manager (preview,
// print or design), the default report of an agenda window's report group, and the printout of a
// data grid as an automatic report. Each prepares its run (TReportRun, ReportRun.h), which hands
// the template to the windows' output (TReportWindows, ReportsSetup.h): the main window's report
// designer dialog (forms/ReportDesignerDialog.h); and each ends, also after an error, with the
// tables it touched as they were and its temporary files deleted.
//
// Printing copies: a printer whose driver prints copies itself (the per-printer setting
// UmiKopie) gets one job with the copies; any other prints that many jobs of one copy, none for
// no copies.

#include "reports/ReportRec.h"
#include "reports/ReportRun.h"

#include <QtCore/QString>

class TFDBGrid;
class TReportDesignerDialog;

// Whether the report group (folder name) has a default report.
bool JeZakladniSestava(const QString &group);
// Previews or prints the default report of the report group; without one, says so.
void TiskZakladniSestavy(const QString &group, bool preview);
// Previews the grid's visible columns as an automatic report (preview off: opens the layout in
// the designer), with the range of the records it shows: the marked ones, by the filter, or all.
void PrintGridAsReport(TFDBGrid *grid, const QString &title, const QString &emptyText, bool preview);

// A run from the report manager: the mode (0 preview, 1 print, 2 design), the printer (empty:
// the program's current printer), the copies, the period as the manager's edits hold it (a
// text that is no date leaves its end open) and the print range (0 all, 1 current, 2 marked, 3
// by the filter; design runs take all).
struct TReportRunRequest {
    int Mode = 0;
    QString Printer;
    int Copies = 1;
    QString DatumOd;
    QString DatumDo;
    int RangeKind = 0;
};
void RunReport(TReportRec &report, const TReportRunRequest &request);

// The report run the next preview window is made for (none: nullptr).
void SetPreviewReport(TReportRun *run);
TReportRun *PreviewReportRun();

// The main window's report designer dialog; a run without a main window has its own.
TReportDesignerDialog &ReportDesignerDialog();
