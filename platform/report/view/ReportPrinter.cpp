#include "platform/report/view/ReportPrinter.h"

#include "platform/report/ReportPdf.h"
#include "platform/ui/DialogService.h"

#include <QtGui/QPainter>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtPrintSupport/QPrinterInfo>

#include <algorithm>

TReportPrintJobs ReportPrintJobs(int copies, bool driverMakesCopies) {
    if (copies <= 0)
        return {0, 0};
    return driverMakesCopies ? TReportPrintJobs{1, copies} : TReportPrintJobs{copies, 1};
}

TReportPrinterSink::TReportPrinterSink(QPrinter &printer) : m_printer(printer) {}

TReportPrinterSink::~TReportPrinterSink() {
    AbortReport();
}

void TReportPrinterSink::AddPage(TReportPage &&page) {
    m_printer.setPageLayout(ReportPageLayout(page.size));
    if (!m_painter) {
        m_painter = new QPainter;
        if (!m_painter->begin(&m_printer)) {
            delete m_painter;
            m_painter = nullptr;
            throw EReportError(
                QStringLiteral("Tisk na tiskárnu %1 nelze zahájit.").arg(m_printer.printerName()));
        }
    } else {
        m_printer.newPage();
    }
    PaintReportPage(*m_painter, page, m_printer.resolution() / 25.4);
}

void TReportPrinterSink::EndReport(bool) {
    if (m_painter) {
        m_painter->end();
        delete m_painter;
        m_painter = nullptr;
    }
}

void TReportPrinterSink::AbortReport() {
    if (m_painter) {
        m_printer.abort();
        m_painter->end();
        delete m_painter;
        m_painter = nullptr;
    }
}

void PrintReportPages(QPrinter &printer, const TReportPages &pages, int fromPage, int toPage) {
    const int count = int(pages.size());
    const int from = std::max(1, fromPage);
    const int to = toPage <= 0 ? count : std::min(toPage, count);
    TReportPrinterSink sink(printer);
    for (int i = from; i <= to; ++i) {
        TReportPage copy = pages[std::size_t(i - 1)];
        sink.AddPage(std::move(copy));
    }
    sink.EndReport(false);
}

void SetUpReportPrinter(QPrinter &printer, const QString &printerName, const QString &title) {
    const QStringList names = QPrinterInfo::availablePrinterNames();
    if (names.isEmpty())
        throw EReportError(QStringLiteral("Není nainstalována žádná tiskárna."));
    if (!printerName.isEmpty()) {
        const auto found = std::find_if(names.begin(), names.end(), [&](const QString &name) {
            return name.compare(printerName, Qt::CaseInsensitive) == 0;
        });
        if (found == names.end())
            throw EReportError(QStringLiteral("Tiskárna %1 není nainstalována.").arg(printerName));
        printer.setPrinterName(*found);
    }
    printer.setFullPage(true);
    printer.setDocName(title);
}

void PrintReport(const TReportPages &pages, const QString &title, const QString &printerName, int copies) {
    QPrinter printer(QPrinter::HighResolution);
    SetUpReportPrinter(printer, printerName, title);
    const TReportPrintJobs jobs = ReportPrintJobs(copies, printer.supportsMultipleCopies());
    printer.setCopyCount(std::max(1, jobs.copiesPerJob));
    for (int job = 0; job < jobs.jobs; ++job)
        PrintReportPages(printer, pages);
}

void PrintReport(TReportGenerator &generator, const QString &printerName, int copies) {
    QPrinter printer(QPrinter::HighResolution);
    generator.Prepare();
    SetUpReportPrinter(printer, printerName, generator.Template()->ReportTitle);
    const TReportPrintJobs jobs = ReportPrintJobs(copies, printer.supportsMultipleCopies());
    printer.setCopyCount(std::max(1, jobs.copiesPerJob));
    for (int job = 0; job < jobs.jobs; ++job) {
        TReportPrinterSink sink(printer);
        generator.Generate(sink);
        if (generator.Cancelled())
            break;
    }
}

bool PrintReportWithDialog(const TReportPages &pages, const QString &title, QWidget *parent) {
    QPrinter printer(QPrinter::HighResolution);
    SetUpReportPrinter(printer, QString(), title);
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, std::max(1, int(pages.size())));
    dialog.setFromTo(1, std::max(1, int(pages.size())));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    if (DialogService::exec(dialog) != QDialog::Accepted)
        return false;
    int from = 0, to = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    }
    const TReportPrintJobs jobs = ReportPrintJobs(printer.copyCount(), printer.supportsMultipleCopies());
    const int copies = printer.copyCount();
    printer.setCopyCount(std::max(1, jobs.copiesPerJob));
    for (int job = 0; job < jobs.jobs && copies > 0; ++job)
        PrintReportPages(printer, pages, from, to);
    return true;
}
