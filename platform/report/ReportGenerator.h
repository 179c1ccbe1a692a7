#pragma once
// TReportGenerator: lays a template out over its datasets into pages (display lists) and hands
// each finished page to a sink.
//
//   TReportDataSets data;                  // or the caller's own resolver
//   data.Add(&taPrijmy);
//   TReportGenerator generator(data);
//   generator.AfterReportLoaded = ...;     // fill labels, set margins
//   generator.LoadTemplate(path);          // EReportError: damaged, newer, refused, foreign
//   TReportPdfWriter pdf(target);          // or TReportPageStore for a preview
//   generator.Generate(pdf);
//
// Preparation (Prepare, or the start of Generate): every dataset the template names is found
// through the resolver; one missing refuses the report, naming the band or element that wants
// it. Closed datasets are opened, each after BeforeOpenDataset. Fields are bound. Detail tables
// follow their masters by their own links.
//
// Layout (see ReportModel.h for the bands): the page header and the column headers (with their
// children) print on every page, the title once; groups change on their expressions, group
// footers print while the group's last record is current; the summary follows the last record;
// the page footer sits at the bottom of every page. Aggregates collect once per record of the
// main dataset, also when its detail bands are disabled: when the first detail band has found
// its page, before it prints, so that a record counts in the footer of the page it prints on. A
// band that does not fit the rest of the page moves whole to the next one; one taller than a
// whole page is cut at the page end (logged). Group headers move on with the first record of
// their group when they would leave no room for its detail bands (unless the page is empty).
// On a page in columns (labels) each detail band with its children takes the next cell, across
// and then down; a row that does not fit starts the next page; other bands span the page. Negative margins
// are allowed: the page area is larger than the paper. Without a main dataset the detail prints once; an
// empty dataset gives no pages unless the template prints when empty.
//
// The generation runs on the main thread. After every page it tells OnPageAvailable and runs
// the event loop once, so that a preview can page, zoom and cancel meanwhile; OnProgressUpdate
// gets the percentage of records done. Cancel stops it after the page being laid out: the pages
// handed over stay, the unfinished page is dropped.

#include "platform/report/DisplayList.h"
#include "platform/report/ReportModel.h"

#include <functional>
#include <memory>
#include <vector>

class TDataSet;
class TReportDataResolver;

class TReportPageSink {
public:
    virtual ~TReportPageSink() = default;
    virtual void BeginReport(const TReportTemplate &) {}
    virtual void AddPage(TReportPage &&page) = 0;
    // The generation ended, finished or cancelled by the user: the pages handed over stand.
    virtual void EndReport(bool /*cancelled*/) {}
    // The generation failed with an error: nothing of it is to stay.
    virtual void AbortReport() {}
};

// Keeps the pages (the preview), packed (TReportPages).
class TReportPageStore : public TReportPageSink {
public:
    void BeginReport(const TReportTemplate &report) override;
    void AddPage(TReportPage &&page) override { m_pages.Add(page); }
    void EndReport(bool cancelled) override;

    const TReportPages &Pages() const { return m_pages; }
    int PageCount() const { return m_pages.Count(); }
    const QString &Title() const { return m_title; }
    bool Finished() const { return m_finished; }
    bool Cancelled() const { return m_cancelled; }

private:
    TReportPages m_pages;
    QString m_title;
    bool m_finished = false;
    bool m_cancelled = false;
};

enum class TReportStatus { Ready, Busy, Finished };

class TReportGenerator {
public:
    explicit TReportGenerator(TReportDataResolver &dataSets);
    ~TReportGenerator();
    TReportGenerator(const TReportGenerator &) = delete;
    TReportGenerator &operator=(const TReportGenerator &) = delete;

    // Takes the template and tells AfterReportLoaded.
    void SetTemplate(std::unique_ptr<TReportTemplate> report);
    // Loads a template file (ReportTemplateFile.h) and tells AfterReportLoaded. A file that is
    // not a usable template of ours throws EReportError with its message.
    void LoadTemplate(const QString &fileName);
    TReportTemplate *Template() const;
    TReportDataResolver &DataSets() const;

    std::function<void(TReportTemplate &report)> AfterReportLoaded;
    // The datasets a designer offers, by name (the run's dataset names); generating ignores them.
    QStringList AvailableDataSetNames;
    std::function<void(TDataSet &dataSet)> BeforeOpenDataset;
    std::function<void(int pages)> OnPageAvailable;
    std::function<void(int percent)> OnProgressUpdate;

    // Finds, opens and binds the datasets. Throws EReportError.
    void Prepare();
    // Lays the pages out into the sink (preparing first when needed); returns how many it
    // handed over. Errors of preparation throw before the sink hears of anything.
    int Generate(TReportPageSink &sink);

    void Cancel() { m_cancelRequested = true; }
    bool Cancelled() const { return m_cancelled; }
    TReportStatus Status() const { return m_status; }
    // Pages handed over so far.
    int PageCount() const { return m_pageCount; }

private:
    class TLayout;
    TReportDataResolver &m_dataSets;
    std::unique_ptr<TReportTemplate> m_report;
    bool m_prepared = false;
    bool m_cancelRequested = false;
    bool m_cancelled = false;
    TReportStatus m_status = TReportStatus::Ready;
    int m_pageCount = 0;
};
