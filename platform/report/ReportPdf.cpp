/*
 * Turns laid-out pages into a PDF through a chain of three owned objects: a QSaveFile as the
 * device, a QPdfWriter on it and a QPainter on the writer. Open builds the file and the writer,
 * the first page adds the painter, and the chain is taken down in reverse. EndReport commits the
 * file, while AbortReport, which the destructor also calls, discards whatever is still open.
 * Generated pages reach WritePage through AddPage, and finished ones directly from SaveReportPdf.
 */
#include "platform/report/ReportPdf.h"

#include "platform/core/Exceptions.h"

#include <QtCore/QDir>
#include <QtGui/QPageLayout>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

#include <algorithm>

QPageLayout ReportPageLayout(const QSizeF &size) {
    // QPageSize takes the portrait size and the orientation turns it: a 297 x 210 page becomes 210
    // x 297 with Landscape. A square page counts as portrait.
    const QSizeF portrait(std::min(size.width(), size.height()), std::max(size.width(), size.height()));
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       size.width() > size.height() ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

void ThrowUnwritable(const QString &fileName, const QString &reason) {
    throw EInOutError(
        QStringLiteral("Soubor %1 nelze zapsat.\n%2").arg(QDir::toNativeSeparators(fileName), reason));
}

TReportPdfWriter::TReportPdfWriter(const QString &fileName) : m_fileName(fileName) {}

TReportPdfWriter::~TReportPdfWriter() {
    AbortReport();
}

void TReportPdfWriter::Open(const QString &title) {
    if (m_file)
        return;
    m_file = std::make_unique<QSaveFile>(m_fileName);
    if (!m_file->open(QIODevice::WriteOnly)) {
        const QString reason = m_file->errorString();
        m_file.reset();
        ThrowUnwritable(m_fileName, reason);
    }
    m_writer = std::make_unique<QPdfWriter>(m_file.get());
    m_writer->setTitle(title);
    m_writer->setCreator(QStringLiteral("Varnel"));
    m_pages = 0;
}

void TReportPdfWriter::BeginReport(const TReportTemplate &report) {
    Open(report.ReportTitle);
}

void TReportPdfWriter::AddPage(TReportPage &&page) {
    WritePage(page);
}

void TReportPdfWriter::WritePage(const TReportPage &page) {
    if (!m_writer)
        Open(QString());
    // The layout is set before the page starts, because QPdfWriter applies it to the pages that
    // follow. The painter's begin() starts the first page, so newPage() serves only the later
    // ones.
    m_writer->setPageLayout(ReportPageLayout(page.size));
    if (!m_painter) {
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(m_writer.get()))
            ThrowUnwritable(m_fileName, QStringLiteral("PDF nelze vytvořit."));
    } else {
        m_writer->newPage();
    }
    PaintReportPage(*m_painter, page, m_writer->resolution() / 25.4);
    ++m_pages;
}

void TReportPdfWriter::EndReport(bool) {
    if (!m_file)
        return;
    if (m_pages == 0) {
        AbortReport();
        return;
    }
    // The painter must end before its writer goes, and the writer must finish the PDF before the
    // file is committed.
    m_painter->end();
    m_painter.reset();
    m_writer.reset();
    const bool committed = m_file->commit();
    const QString reason = m_file->errorString();
    m_file.reset();
    if (!committed)
        ThrowUnwritable(m_fileName, reason);
}

void TReportPdfWriter::AbortReport() {
    if (m_painter && m_painter->isActive())
        m_painter->end();
    m_painter.reset();
    m_writer.reset();
    if (m_file)
        m_file->cancelWriting();
    m_file.reset();
}

int WriteReportPdf(const QString &templateFile, TReportDataResolver &dataSets,
                   const std::function<void(TReportTemplate &report)> &afterLoaded, const QString &pdfFile) {
    TReportGenerator generator(dataSets);
    generator.AfterReportLoaded = afterLoaded;
    generator.LoadTemplate(templateFile);
    TReportPdfWriter writer(pdfFile);
    // If Generate throws, the writer's destructor discards the unfinished file.
    return generator.Generate(writer);
}

void SaveReportPdf(const TReportPages &pages, const QString &title, const QString &fileName) {
    TReportPdfWriter writer(fileName);
    writer.Open(title);
    for (const TReportPage &page : pages)
        writer.WritePage(page);
    writer.EndReport(false);
}
