#include "platform/report/ReportGenerator.h"

#include "platform/db/TDataSet.h"
#include "platform/report/Logging.h"
#include "platform/report/ReportDataSets.h"
#include "platform/report/ReportTemplateFile.h"
#include "platform/report/ReportTextLayout.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <cmath>

void TReportPageStore::BeginReport(const TReportTemplate &report) {
    m_pages.Clear();
    m_title = report.ReportTitle;
    m_finished = false;
    m_cancelled = false;
}

void TReportPageStore::EndReport(bool cancelled) {
    m_finished = true;
    m_cancelled = cancelled;
}

namespace {

// Thrown inside the layout when the generation is to stop.
struct TLayoutCancelled {};

constexpr double Tolerance = 0.001; // millimetres

void TranslateItem(TReportPrimitive &item, double dx, double dy) {
    item.rect.translate(dx, dy);
    if (item.kind == TReportPrimitive::Kind::Path)
        item.path.translate(dx, dy);
}

// Cuts what lies below `limit` (band coordinates); returns whether anything was cut.
bool CutAt(std::vector<TReportPrimitive> &items, double limit) {
    bool cut = false;
    std::vector<TReportPrimitive> kept;
    kept.reserve(items.size());
    for (TReportPrimitive &item : items) {
        if (item.rect.top() >= limit - Tolerance && item.rect.height() > 0) {
            cut = true;
            continue;
        }
        if (item.kind == TReportPrimitive::Kind::Text && item.rect.bottom() > limit + Tolerance) {
            const auto fit = qsizetype(std::floor((limit - item.rect.top() + Tolerance) / item.lineHeight));
            if (fit < item.lines.size()) {
                item.lines = item.lines.mid(0, std::max<qsizetype>(fit, 0));
                cut = true;
            }
            item.rect.setBottom(limit);
        } else if (item.rect.bottom() > limit + Tolerance) {
            item.rect.setBottom(limit);
            cut = true;
        }
        kept.push_back(std::move(item));
    }
    items = std::move(kept);
    return cut;
}

} // namespace

// The state of one generation, and what the elements see while they are laid out.
class TReportGenerator::TLayout final : public TReportRenderContext {
public:
    TLayout(TReportGenerator &owner, TReportPageSink &sink)
        : m_owner(owner), m_report(*owner.m_report), m_sink(sink) {
        m_main = m_report.DataSet.isEmpty() ? nullptr : owner.m_dataSets.FindDataSet(m_report.DataSet);
        for (const auto &band : m_report.Bands()) {
            if (band->Kind == TBandKind::Child)
                m_children.push_back(band.get());
            if (band->Kind == TBandKind::SubDetail && band->Enabled && !band->DataSet.isEmpty())
                m_subDataSets << band->DataSet;
            if (band->Kind == TBandKind::GroupHeader) {
                TGroup group;
                group.header = band.get();
                group.footer = band->FooterBand.isEmpty() ? nullptr : m_report.FindBand(band->FooterBand);
                m_groups.push_back(group);
            }
        }
    }

    // --- TReportRenderContext ------------------------------------------------------------------
    int PageNumber() const override { return m_pageNumber; }
    TReportDataResolver *DataSets() const override { return &m_owner.m_dataSets; }
    TReportTextMeasurer &Measurer() override { return m_measurer; }
    const TReportTemplate &Template() const override { return m_report; }
    int RecordNumber() const override { return m_recordNumber; }
    int RecordCount() const override { return m_recordCount; }
    QString LoopDataSet() const override { return m_loop; }
    bool IsSubDetailDataSet(const QString &name) const override {
        return m_subDataSets.contains(name, Qt::CaseInsensitive);
    }

    void Run() {
        if (m_main && m_main->IsEmpty() && !m_report.PrintIfEmpty)
            return;
        m_recordCount = m_main ? m_main->RecordCount() : 0;
        StartPage();
        if (m_main) {
            m_main->First();
            RunLoop(m_main, m_report.BandsOf(TBandKind::Detail), GroupsOf(QString()), true);
        } else {
            const std::vector<TReportBand *> details = m_report.BandsOf(TBandKind::Detail);
            PrintRecord(details);
            PrintSubDetails(details, true);
        }
        for (TReportBand *summary : m_report.BandsOf(TBandKind::Summary))
            PrintBand(*summary);
        FinishPage();
    }

private:
    struct TGroup {
        TReportBand *header = nullptr;
        TReportBand *footer = nullptr;
    };

    std::vector<TGroup> GroupsOf(const QString &master) const {
        std::vector<TGroup> groups;
        for (const TGroup &group : m_groups)
            if (group.header->Master.compare(master, Qt::CaseInsensitive) == 0)
                groups.push_back(group);
        return groups;
    }

    void CheckCancel() const {
        if (m_owner.m_cancelRequested)
            throw TLayoutCancelled{};
    }

    // The records of one dataset with their detail bands and groups (the main dataset, or the
    // dataset of a sub-detail band).
    void RunLoop(TDataSet *dataSet, const std::vector<TReportBand *> &details,
                 const std::vector<TGroup> &groups, bool main, const QString &dataSetName = QString()) {
        if (!main)
            dataSet->First();
        if (dataSet->IsEmpty())
            return;
        std::vector<TReportValue> keys(groups.size());
        for (std::size_t i = 0; i < groups.size(); ++i)
            keys[i] = groups[i].header->Group().Evaluate(*this);
        std::size_t headerFrom = 0;
        for (;;) {
            CheckCancel();
            if (main) {
                ++m_recordNumber;
                Progress();
            }
            KeepHeadersWithRecord(groups, headerFrom, details);
            for (std::size_t i = headerFrom; i < groups.size(); ++i)
                PrintBand(*groups[i].header);
            headerFrom = groups.size();
            if (main) {
                PrintRecord(details);
            } else {
                // The aggregates over this sub-detail's dataset collect per record of it.
                m_loop = dataSetName;
                AccumulateAll();
                m_loop.clear();
                for (TReportBand *detail : details)
                    PrintBand(*detail);
            }
            PrintSubDetails(details, main);
            dataSet->Next();
            if (dataSet->Eof()) {
                for (std::size_t i = groups.size(); i-- > 0;)
                    PrintFooter(groups[i]);
                return;
            }
            std::size_t changed = groups.size();
            for (std::size_t i = 0; i < groups.size(); ++i) {
                TReportValue key = groups[i].header->Group().Evaluate(*this);
                if (changed == groups.size() && !(key == keys[i]))
                    changed = i;
                keys[i] = std::move(key);
            }
            if (changed < groups.size()) {
                // The footers see the last record of their group.
                dataSet->Prior();
                for (std::size_t i = groups.size(); i-- > changed;)
                    PrintFooter(groups[i]);
                dataSet->Next();
                headerFrom = changed;
            }
        }
    }

    // The detail bands of a record of the main dataset. Its aggregates collect when the first
    // detail band has found its page (a record counts in the page footer of the page where it
    // prints), or after the bands when none prints.
    void PrintRecord(const std::vector<TReportBand *> &details) {
        m_accumulatePending = true;
        for (TReportBand *detail : details)
            PrintBand(*detail);
        if (m_accumulatePending) {
            m_accumulatePending = false;
            AccumulateAll();
        }
    }

    // Group headers that are about to print start a new page when they would not leave room
    // for the first record's detail bands on this one (unless the page holds no body yet).
    void KeepHeadersWithRecord(const std::vector<TGroup> &groups, std::size_t from,
                               const std::vector<TReportBand *> &details) {
        if (from >= groups.size() || !m_bodyPrinted)
            return;
        double needed = 0.0;
        for (std::size_t i = from; i < groups.size(); ++i) {
            if (groups[i].header->ForceNewPage && groups[i].header->Enabled)
                return; // the header starts a new page itself
            needed += Measure(*groups[i].header);
        }
        for (TReportBand *detail : details)
            needed += Measure(*detail, false);
        if (m_y + needed > m_bodyBottom + Tolerance)
            NewPage();
    }

    // The height the band (with its children) would take here; 0 when it would not print.
    double Measure(TReportBand &band, bool withChildren = true) {
        if (!band.Enabled || !ConditionHolds(band))
            return 0.0;
        std::vector<TReportPrimitive> items;
        double height = Render(band, items);
        if (withChildren)
            for (TReportBand *child : m_children)
                if (child->ParentBand.compare(band.Name, Qt::CaseInsensitive) == 0)
                    height += Measure(*child);
        return height;
    }

    void PrintFooter(const TGroup &group) {
        if (group.footer)
            PrintBand(*group.footer);
    }

    // The sub-detail bands that follow the detail bands of a loop: in the main loop those without
    // a master or with one of its detail bands as master, in a sub-detail's loop those naming it.
    void PrintSubDetails(const std::vector<TReportBand *> &owners, bool main) {
        for (TReportBand *sub : m_report.BandsOf(TBandKind::SubDetail)) {
            if (!sub->Enabled || std::find(owners.begin(), owners.end(), sub) != owners.end())
                continue;
            bool belongs = main && sub->Master.isEmpty();
            for (const TReportBand *owner : owners)
                belongs = belongs || sub->Master.compare(owner->Name, Qt::CaseInsensitive) == 0;
            if (!belongs)
                continue;
            if (TDataSet *dataSet = m_owner.m_dataSets.FindDataSet(sub->DataSet))
                RunLoop(dataSet, {sub}, GroupsOf(sub->Name), false, sub->DataSet);
        }
    }

    void AccumulateAll() {
        for (const auto &band : m_report.Bands())
            for (const auto &element : band->Elements())
                element->Accumulate(*this);
    }

    void Progress() {
        if (!m_owner.OnProgressUpdate || m_recordCount <= 0)
            return;
        const int percent = int(qint64(m_recordNumber) * 100 / m_recordCount);
        if (percent != m_percent) {
            m_percent = percent;
            m_owner.OnProgressUpdate(percent);
        }
    }

    bool ConditionHolds(TReportBand &band) {
        if (band.Condition().IsEmpty())
            return true;
        const TReportValue value = band.Condition().Evaluate(*this);
        if (value.IsLogical())
            return value.AsLogical();
        qCWarning(lcReport) << "Podmínka tisku pásu" << band.Name
                            << "nedala logickou hodnotu:" << value.ToText() << "- pás se tiskne.";
        return true;
    }

    static bool IsBody(TBandKind kind) {
        return kind != TBandKind::PageHeader && kind != TBandKind::PageFooter && kind != TBandKind::Title &&
               kind != TBandKind::ColumnHeader;
    }

    // The band's elements laid out; returns its height.
    double Render(TReportBand &band, std::vector<TReportPrimitive> &items) {
        items.clear();
        double bottom = band.Height;
        for (const auto &element : band.Elements())
            if (element->Enabled)
                element->Render(*this, items, bottom);
        band.Frame.Render(QRectF(0, 0, m_inCell ? ColumnWidth() : m_report.BandWidth(), bottom), items);
        return bottom;
    }

    // Prints the band (and its children) when it is enabled and its condition holds; returns
    // whether it printed.
    // The width of one column of a page in columns.
    double ColumnWidth() const {
        const int columns = std::max(1, m_report.Columns);
        return (m_report.BandWidth() - double(columns - 1) * m_report.ColumnSpace) / columns;
    }

    // A detail band on a page in columns: it and its children take the next cell, across and
    // then down; a row that does not fit moves on to the next page.
    bool PrintCell(TReportBand &band, bool mayBreak) {
        const bool collects = m_accumulatePending;
        if (!band.Enabled || (!collects && !ConditionHolds(band)))
            return false;
        if (m_column >= std::max(1, m_report.Columns))
            m_column = 0;
        if (m_column == 0)
            m_rowTop = m_y;
        if (mayBreak && m_bodyPrinted && m_rowTop + Measure(band) > m_bodyBottom + Tolerance) {
            NewPage();
            m_rowTop = m_y;
        }
        if (collects) {
            m_accumulatePending = false;
            AccumulateAll();
            if (!ConditionHolds(band))
                return false;
        }
        const double rowBottom = m_column == 0 ? m_rowTop : m_y;
        m_inCell = true;
        m_cellX = double(m_column) * (ColumnWidth() + m_report.ColumnSpace);
        m_y = m_rowTop;
        PrintBand(band, false);
        m_inCell = false;
        m_cellX = 0.0;
        m_y = std::max(rowBottom, m_y);
        ++m_column;
        return true;
    }

    bool PrintBand(TReportBand &band, bool mayBreak = true) {
        if (m_report.Columns > 1 && !m_inCell) {
            if (band.Kind == TBandKind::Detail)
                return PrintCell(band, mayBreak);
            // Any other band spans the page, below the row of cells.
            if (band.Kind != TBandKind::PageFooter)
                m_column = 0;
        }
        // The first detail band of a record breaks the page before the record's aggregates
        // collect, so that the page footer it leaves behind does not count the record.
        const bool collects = m_accumulatePending && band.Kind == TBandKind::Detail;
        if (!band.Enabled || (!collects && !ConditionHolds(band)))
            return false;
        const bool body = IsBody(band.Kind) && band.Kind != TBandKind::Child;
        if (mayBreak && band.ForceNewPage && m_bodyPrinted)
            NewPage();
        std::vector<TReportPrimitive> items;
        if (collects) {
            if (mayBreak && m_bodyPrinted && m_y + Measure(band, false) > m_bodyBottom + Tolerance)
                NewPage();
            m_accumulatePending = false;
            AccumulateAll();
            if (!ConditionHolds(band))
                return false;
        }
        double height = Render(band, items);
        if (mayBreak && m_y + height > m_bodyBottom + Tolerance && m_bodyPrinted) {
            NewPage();
            height = Render(band, items);
        }
        if (mayBreak && m_y + height > m_bodyBottom + Tolerance) {
            if (CutAt(items, m_bodyBottom - m_y))
                qCWarning(lcReport) << "Pás" << band.Name << "se nevejde na stránku" << m_pageNumber
                                    << "- jeho obsah je oříznut.";
            height = std::max(0.0, m_bodyBottom - m_y);
        }
        Place(items, m_y);
        m_y += height;
        if (body || (band.Kind == TBandKind::Child && m_bodyPrinted))
            m_bodyPrinted = true;
        for (const auto &element : band.Elements())
            element->AfterPrint();
        for (TReportBand *child : m_children)
            if (child->ParentBand.compare(band.Name, Qt::CaseInsensitive) == 0)
                PrintBand(*child, mayBreak);
        return true;
    }

    void Place(std::vector<TReportPrimitive> &items, double y) {
        for (TReportPrimitive &item : items) {
            TranslateItem(item, m_report.LeftMargin + m_cellX, y);
            m_page.items.push_back(std::move(item));
        }
    }

    void StartPage() {
        ++m_pageNumber;
        m_page = TReportPage{};
        m_page.number = m_pageNumber;
        m_page.size = QSizeF(m_report.Width, m_report.Length);
        m_y = m_report.TopMargin;
        double footer = 0.0;
        for (TReportBand *band : m_report.BandsOf(TBandKind::PageFooter))
            if (band->Enabled)
                footer += band->Height;
        m_bodyBottom = m_report.Length - m_report.BottomMargin - footer;
        m_bodyPrinted = false;
        m_column = 0;
        for (TReportBand *band : m_report.BandsOf(TBandKind::PageHeader))
            PrintBand(*band, false);
        if (m_pageNumber == 1)
            for (TReportBand *band : m_report.BandsOf(TBandKind::Title))
                PrintBand(*band, false);
        for (TReportBand *band : m_report.BandsOf(TBandKind::ColumnHeader))
            PrintBand(*band, false);
    }

    void FinishPage() {
        // The page footers sit at the bottom, the last one lowest.
        m_y = m_bodyBottom;
        for (TReportBand *band : m_report.BandsOf(TBandKind::PageFooter))
            PrintBand(*band, false);
        m_sink.AddPage(std::move(m_page));
        m_page = TReportPage{};
        ++m_owner.m_pageCount;
        if (m_owner.OnPageAvailable)
            m_owner.OnPageAvailable(m_owner.m_pageCount);
        QCoreApplication::processEvents();
        CheckCancel();
    }

    void NewPage() {
        FinishPage();
        StartPage();
    }

    TReportGenerator &m_owner;
    TReportTemplate &m_report;
    TReportPageSink &m_sink;
    TDataSet *m_main = nullptr;
    std::vector<TReportBand *> m_children;
    std::vector<TGroup> m_groups;
    TReportTextMeasurer m_measurer;
    TReportPage m_page;
    int m_pageNumber = 0;
    double m_y = 0.0;
    double m_bodyBottom = 0.0;
    bool m_bodyPrinted = false;
    int m_recordNumber = 0;
    int m_recordCount = 0;
    QStringList m_subDataSets; // the datasets of the sub-detail bands
    QString m_loop;            // the sub-detail dataset whose record is collecting aggregates
    int m_percent = -1;
    // The current record's aggregates are still to collect (PrintRecord).
    bool m_accumulatePending = false;
    // Pages in columns: the cells taken in the current row, its top, and the cell being printed.
    int m_column = 0;
    double m_rowTop = 0.0;
    bool m_inCell = false;
    double m_cellX = 0.0;
};

TReportGenerator::TReportGenerator(TReportDataResolver &dataSets) : m_dataSets(dataSets) {}
TReportGenerator::~TReportGenerator() = default;

void TReportGenerator::SetTemplate(std::unique_ptr<TReportTemplate> report) {
    m_report = std::move(report);
    m_prepared = false;
    if (m_report && AfterReportLoaded)
        AfterReportLoaded(*m_report);
}

void TReportGenerator::LoadTemplate(const QString &fileName) {
    SetTemplate(ReadReportTemplate(fileName));
}

TReportTemplate *TReportGenerator::Template() const {
    return m_report.get();
}

TReportDataResolver &TReportGenerator::DataSets() const {
    return m_dataSets;
}

void TReportGenerator::Prepare() {
    if (!m_report)
        throw EReportError(QStringLiteral("Sestava nemá předlohu."));
    // Expressions changed after loading (a caller filled a label, a hook set an expression)
    // are read again.
    m_report->Compile();
    if (!m_report->DataSet.isEmpty() && !m_dataSets.FindDataSet(m_report->DataSet))
        throw EReportError(QStringLiteral("Sestava %1: neznámá datová sada %2")
                               .arg(m_report->ReportTitle, m_report->DataSet));
    for (TReportBand *band : m_report->BandsOf(TBandKind::SubDetail))
        if (!m_dataSets.FindDataSet(band->DataSet))
            throw EReportError(
                QStringLiteral("Pás %1: neznámá datová sada %2").arg(band->Name, band->DataSet));
    for (const QString &name : m_report->DataSetNames()) {
        TDataSet *dataSet = m_dataSets.FindDataSet(name);
        if (!dataSet || dataSet->Active())
            continue;
        if (BeforeOpenDataset)
            BeforeOpenDataset(*dataSet);
        dataSet->Open();
    }
    for (const auto &band : m_report->Bands()) {
        try {
            band->Condition().Bind(m_dataSets);
            band->Group().Bind(m_dataSets);
        } catch (const EReportExpressionError &e) {
            throw EReportError(QStringLiteral("Pás %1: %2").arg(band->Name, e.Message()));
        }
        for (const auto &element : band->Elements())
            element->Prepare(m_dataSets);
    }
    m_prepared = true;
}

int TReportGenerator::Generate(TReportPageSink &sink) {
    if (!m_prepared)
        Prepare();
    m_cancelRequested = false;
    m_cancelled = false;
    m_pageCount = 0;
    m_status = TReportStatus::Busy;
    try {
        sink.BeginReport(*m_report);
        TLayout layout(*this, sink);
        layout.Run();
    } catch (const TLayoutCancelled &) {
        m_cancelled = true;
    } catch (...) {
        m_status = TReportStatus::Finished;
        m_prepared = false;
        sink.AbortReport();
        throw;
    }
    m_status = TReportStatus::Finished;
    sink.EndReport(m_cancelled);
    m_prepared = false;
    return m_pageCount;
}
