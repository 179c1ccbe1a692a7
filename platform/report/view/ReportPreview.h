#pragma once
// The preview control (QRPreview1 of a preview window) and the pages it shows.
//
// TReportPreviewPages keeps the pages of one generation and tells as they come, so that a
// window shows the first pages while the rest are still being laid out, and can ask the running
// generator to stop. TQRPreview shows one page at a zoom (percent of the real size on the
// screen), or fitted to the whole page or the width of the control, and pages through them.

#include "platform/report/ReportGenerator.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QAbstractScrollArea>

#include <memory>

class TReportPreviewPages : public QObject, public TReportPageStore {
    Q_OBJECT
public:
    void AddPage(TReportPage &&page) override;
    void EndReport(bool cancelled) override;
    void AbortReport() override;

    // The generator filling the pages, asked to stop by Cancel; none once finished.
    void SetGenerator(TReportGenerator *generator) { m_generator = generator; }
    void Cancel();
    bool Generating() const { return m_generator && !Finished(); }

signals:
    void PagesAvailable(int pages);
    void ProgressUpdate(int percent);
    void GenerationFinished(bool cancelled);

private:
    TReportGenerator *m_generator = nullptr;
};

class TQRPreview : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int MinZoom = 10;
    static constexpr int MaxZoom = 500;

    explicit TQRPreview(QWidget *parent = nullptr);

    void SetPages(std::shared_ptr<TReportPreviewPages> pages);
    const std::shared_ptr<TReportPreviewPages> &Pages() const { return m_pages; }
    int PageCount() const;
    // 1-based; 0 while there is no page.
    int PageNumber() const { return m_page; }
    void SetPageNumber(int page);
    void FirstPage() { SetPageNumber(1); }
    void PriorPage() { SetPageNumber(m_page - 1); }
    void NextPage() { SetPageNumber(m_page + 1); }
    void LastPage() { SetPageNumber(PageCount()); }

    int Zoom() const { return m_zoom; }
    void SetZoom(int percent);
    void ZoomToFit();
    void ZoomToWidth();
    // The pixels per millimetre at the zoom.
    double PixelsPerMm() const;

signals:
    void PageChanged(int page);
    void ZoomChanged(int zoom);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void PagesAvailable(int pages);
    QSizeF PageSizeMm() const;
    void UpdateScrollBars();

    std::shared_ptr<TReportPreviewPages> m_pages;
    int m_page = 0;
    int m_zoom = 100;
    // The shown page unpacked; it is painted where the viewport shows it, so no picture of a
    // whole page is kept.
    TReportPage m_shown;
    int m_cachedPage = -1;
};
