#pragma once
// Printing of report pages through QPrinter.
//
// A printer is chosen by name (empty: the system's default). Several copies are printed by the
// driver's copy count when the printer can make copies itself, else as that many jobs of one
// copy. A print straight from a generator paints each page on the printer and drops it, and a
// repeated job lays the report out again. No printer installed, or an unknown name: EReportError
// with a Czech message, and nothing is printed.

#include "platform/report/ReportGenerator.h"

#include <QtCore/QString>

#include <vector>

class QPrinter;
class QWidget;

struct TReportPrintJobs {
    int jobs = 1;
    int copiesPerJob = 1;
};
// The jobs of `copies` copies (none for 0 or less).
TReportPrintJobs ReportPrintJobs(int copies, bool driverMakesCopies);

// Paints the pages from..to (1-based, inclusive; 0 for the first or the last) on the printer
// as one job.
void PrintReportPages(QPrinter &printer, const TReportPages &pages, int fromPage = 0, int toPage = 0);

// The printer of that name set up for reports (full page, high resolution).
void SetUpReportPrinter(QPrinter &printer, const QString &printerName, const QString &title);

void PrintReport(const TReportPages &pages, const QString &title, const QString &printerName, int copies);
void PrintReport(TReportGenerator &generator, const QString &printerName, int copies);

// The print dialog (printer, copies, page range within the page count), then the print.
// Returns false when the user cancelled.
bool PrintReportWithDialog(const TReportPages &pages, const QString &title, QWidget *parent);

// Paints each page on a printer as it comes and drops it.
class TReportPrinterSink : public TReportPageSink {
public:
    explicit TReportPrinterSink(QPrinter &printer);
    ~TReportPrinterSink() override;
    void AddPage(TReportPage &&page) override;
    void EndReport(bool cancelled) override;
    void AbortReport() override;

private:
    QPrinter &m_printer;
    class QPainter *m_painter = nullptr;
};
