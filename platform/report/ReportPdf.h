#pragma once
// PDF output: every page is painted with QPainter on a QPdfWriter as it comes and dropped, so
// memory stays flat however long the report. Texts stay text (a PDF reader finds and copies
// them, diacritics whole). Each page keeps its size and orientation.
//
// The file is written beside the target and renamed over it when the report ends; a target
// that cannot be written throws EInOutError with a Czech message before any page is laid out,
// and a failed generation leaves no file. A cancelled generation keeps the pages made so far;
// a report without pages writes nothing.

#include "platform/report/ReportGenerator.h"

#include <QtCore/QSaveFile>
#include <QtCore/QString>

#include <functional>
#include <memory>

#include <QtGui/QPageLayout>

class QPainter;
class QPdfWriter;

class TReportPdfWriter : public TReportPageSink {
public:
    explicit TReportPdfWriter(const QString &fileName);
    ~TReportPdfWriter() override;

    void BeginReport(const TReportTemplate &report) override;
    void AddPage(TReportPage &&page) override;
    void EndReport(bool cancelled) override;
    void AbortReport() override;

    // Paints one page (AddPage does it with the page it is given).
    void WritePage(const TReportPage &page);
    // Opens the target now (BeginReport does it otherwise); throws EInOutError.
    void Open(const QString &title);
    int PagesWritten() const { return m_pages; }

private:
    QString m_fileName;
    std::unique_ptr<QSaveFile> m_file;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    int m_pages = 0;
};

// Writes pages already laid out (the preview's) into a PDF file.
void SaveReportPdf(const TReportPages &pages, const QString &title, const QString &fileName);

// Lays the template file out over the datasets straight into a PDF file, with no preview: the
// hook (may be empty) sees the template once it is loaded, as a run fills its labels and
// margins. The pages written. A template or dataset that cannot be used throws EReportError, a
// target that cannot be written EInOutError; neither leaves a file.
int WriteReportPdf(const QString &templateFile, TReportDataResolver &dataSets,
                   const std::function<void(TReportTemplate &report)> &afterLoaded, const QString &pdfFile);

// The paper of a page (its size and orientation) without margins: the page paints from the
// paper's corner.
QPageLayout ReportPageLayout(const QSizeF &size);

// "Soubor %1 nelze zapsat.\n<reason>" as EInOutError.
[[noreturn]] void ThrowUnwritable(const QString &fileName, const QString &reason);
