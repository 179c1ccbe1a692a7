#pragma once
// Export filters: the pages of a report written in other formats. The main window registers
// the standard ones, in this order (the save dialog of the preview lists them so):
//   text   (.txt)   rows of the pages in aligned columns, Windows-1250, CR LF, pages by form feed
//   CSV    (.csv)   rows with their cells separated by ";", Windows-1250, CR LF
//   HTML   (.html)  one table per page, UTF-8
//   Excel  (.xlsx)  one sheet of the rows; numbers as typed number cells with the mask's format
//   RTF    (.rtf)   one paragraph per row, cells separated by tabs (platform/ui/RtfText)
//   PNG    (.png)   one picture per page; "X .png" becomes "X 1.png", "X 2.png", ...
//
// Rows and columns come from the texts of the display lists (ReportTable): texts at one height
// of a page form a row; the columns are the places where texts align (the left edge of
// left-aligned texts, the right edge of right-aligned ones, the centre of centred ones).
//
// A target that cannot be written throws EInOutError with a Czech message and leaves no file
// (and no page file of a picture export).

#include "platform/report/DisplayList.h"

#include <QtCore/QString>

#include <memory>
#include <vector>

struct TReportCell {
    int column = 0;
    QString text;
    QVariant value; // double for numbers
    QString mask;
    bool bold = false;
    TReportAlignment alignment = TReportAlignment::Left;
};

struct TReportRow {
    int page = 0; // 1-based
    std::vector<TReportCell> cells;
};

struct TReportTable {
    int columnCount = 0;
    std::vector<TReportRow> rows;
};

TReportTable ReportTable(const TReportPages &pages);

class TReportExportFilter {
public:
    virtual ~TReportExportFilter() = default;
    // What the save dialog shows ("Sešit Excel") and the extension without the dot ("xlsx").
    virtual QString Description() const = 0;
    virtual QString Extension() const = 0;
    virtual void Export(const TReportPages &pages, const QString &title, const QString &fileName) const = 0;
};

class TReportTextFilter : public TReportExportFilter {
public:
    QString Description() const override;
    QString Extension() const override { return QStringLiteral("txt"); }
    void Export(const TReportPages &pages, const QString &title, const QString &fileName) const override;
};

class TReportCsvFilter : public TReportExportFilter {
public:
    QString Description() const override;
    QString Extension() const override { return QStringLiteral("csv"); }
    void Export(const TReportPages &pages, const QString &title, const QString &fileName) const override;
};

class TReportHtmlFilter : public TReportExportFilter {
public:
    QString Description() const override;
    QString Extension() const override { return QStringLiteral("html"); }
    void Export(const TReportPages &pages, const QString &title, const QString &fileName) const override;
};

class TReportXlsxFilter : public TReportExportFilter {
public:
    QString Description() const override;
    QString Extension() const override { return QStringLiteral("xlsx"); }
    void Export(const TReportPages &pages, const QString &title, const QString &fileName) const override;
};

class TReportRtfFilter : public TReportExportFilter {
public:
    QString Description() const override;
    QString Extension() const override { return QStringLiteral("rtf"); }
    void Export(const TReportPages &pages, const QString &title, const QString &fileName) const override;
};

class TReportPngFilter : public TReportExportFilter {
public:
    static constexpr double Dpi = 150.0;
    QString Description() const override;
    QString Extension() const override { return QStringLiteral("png"); }
    void Export(const TReportPages &pages, const QString &title, const QString &fileName) const override;
    // The file of a page: the page number put before the extension ("X .png", 2 -> "X 2.png").
    static QString PageFileName(const QString &fileName, int page);
};

// The filters of the current application object, in registration order.
class TReportExportFilters {
public:
    // A filter whose description is registered already is dropped; returns whether it was added.
    bool Register(std::unique_ptr<TReportExportFilter> filter);
    const std::vector<std::unique_ptr<TReportExportFilter>> &Filters() const { return m_filters; }
    // The filter for an extension (letter case ignored); null when none.
    const TReportExportFilter *ForExtension(const QString &extension) const;

private:
    std::vector<std::unique_ptr<TReportExportFilter>> m_filters;
};

TReportExportFilters &ReportExportFilters();
// Registers text, CSV, HTML, Excel, RTF and PNG, in that order.
void RegisterStandardReportExportFilters();
