#include "platform/report/view/ReportPreview.h"

#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QScrollBar>

#include <algorithm>

namespace {
constexpr int PageMargin = 10; // pixels around the page
}

void TReportPreviewPages::AddPage(TReportPage &&page) {
    TReportPageStore::AddPage(std::move(page));
    emit PagesAvailable(PageCount());
}

void TReportPreviewPages::EndReport(bool cancelled) {
    TReportPageStore::EndReport(cancelled);
    m_generator = nullptr;
    emit GenerationFinished(cancelled);
}

void TReportPreviewPages::AbortReport() {
    TReportPageStore::EndReport(true);
    m_generator = nullptr;
    emit GenerationFinished(true);
}

void TReportPreviewPages::Cancel() {
    if (Generating())
        m_generator->Cancel();
}

TQRPreview::TQRPreview(QWidget *parent) : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("QRPreview1"));
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

void TQRPreview::SetPages(std::shared_ptr<TReportPreviewPages> pages) {
    if (m_pages)
        disconnect(m_pages.get(), nullptr, this, nullptr);
    m_pages = std::move(pages);
    m_cachedPage = -1;
    m_page = 0;
    if (m_pages)
        connect(m_pages.get(), &TReportPreviewPages::PagesAvailable, this, &TQRPreview::PagesAvailable);
    PagesAvailable(PageCount());
}

int TQRPreview::PageCount() const {
    return m_pages ? m_pages->PageCount() : 0;
}

void TQRPreview::PagesAvailable(int pages) {
    if (m_page == 0 && pages > 0)
        SetPageNumber(1);
    else
        UpdateScrollBars();
}

void TQRPreview::SetPageNumber(int page) {
    page = std::clamp(page, PageCount() > 0 ? 1 : 0, PageCount());
    if (page == m_page)
        return;
    m_page = page;
    UpdateScrollBars();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    emit PageChanged(m_page);
}

double TQRPreview::PixelsPerMm() const {
    return logicalDpiX() * m_zoom / 100.0 / 25.4;
}

void TQRPreview::SetZoom(int percent) {
    percent = std::clamp(percent, MinZoom, MaxZoom);
    if (percent == m_zoom)
        return;
    m_zoom = percent;
    UpdateScrollBars();
    viewport()->update();
    emit ZoomChanged(m_zoom);
}

QSizeF TQRPreview::PageSizeMm() const {
    if (m_page > 0 && m_page <= PageCount())
        return m_pages->Pages().PageSize(m_page - 1);
    return QSizeF(210, 297);
}

void TQRPreview::ZoomToFit() {
    const QSizeF size = PageSizeMm();
    const double perMm = logicalDpiX() / 25.4;
    const double x = (viewport()->width() - 2 * PageMargin) / (size.width() * perMm);
    const double y = (viewport()->height() - 2 * PageMargin) / (size.height() * perMm);
    SetZoom(int(std::min(x, y) * 100));
}

void TQRPreview::ZoomToWidth() {
    const QSizeF size = PageSizeMm();
    const double perMm = logicalDpiX() / 25.4;
    // The vertical scroll bar will take its room.
    const int room = viewport()->width() - 2 * PageMargin - verticalScrollBar()->sizeHint().width();
    SetZoom(int(room / (size.width() * perMm) * 100));
}

void TQRPreview::UpdateScrollBars() {
    const QSizeF size = PageSizeMm() * PixelsPerMm();
    const int width = int(size.width()) + 2 * PageMargin;
    const int height = int(size.height()) + 2 * PageMargin;
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
}

void TQRPreview::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void TQRPreview::scrollContentsBy(int, int) {
    viewport()->update();
}

void TQRPreview::paintEvent(QPaintEvent *event) {
    QPainter painter(viewport());
    if (m_page <= 0 || m_page > PageCount())
        return;
    if (m_cachedPage != m_page) {
        m_shown = m_pages->Pages().Page(m_page - 1);
        m_cachedPage = m_page;
    }
    const QSize size = (m_shown.size * PixelsPerMm()).toSize();
    const int contentWidth = size.width() + 2 * PageMargin;
    const int x = contentWidth < viewport()->width() ? (viewport()->width() - size.width()) / 2
                                                     : PageMargin - horizontalScrollBar()->value();
    const int y = PageMargin - verticalScrollBar()->value();
    painter.fillRect(QRect(QPoint(x + 3, y + 3), size), Qt::black);
    PaintReportPageAt(painter, m_shown, PixelsPerMm(), QPoint(x, y), event->rect());
}
