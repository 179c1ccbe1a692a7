// The report engine against a plain QPainter/QPdfWriter loop, in the same run: a list of
// VARNEL_BENCH_ROWS Paradox rows (default 10 000) with one group and its sums, written to PDF
// by the engine (template, expressions, layout into display lists, painting) and by a loop that
// paints the same rows with the same masks, fonts and rows per page straight onto the writer.
// Prints the pages per second of both and their ratio (aim: at least 0.5), then the growth of
// the resident memory while the engine writes a quarter and four times as many rows (2 500 and
// 40 000 by default): pages are painted and dropped, so the two should be equal within 5 MB.

#include "bench/BigTable.h"
#include "platform/core/Formatting.h"
#include "platform/db/TTable.h"
#include "platform/report/ReportDataSets.h"
#include "platform/report/ReportElements.h"
#include "platform/report/ReportGenerator.h"
#include "platform/report/ReportPdf.h"

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

#include <cstdio>

namespace {

constexpr double DetailHeight = 5.0;
constexpr double Margin = 10.0;

// SEZNAM.DB of `rows` rows: Cislo, Skupina (a tenth of the rows each), Castka, Text.
QString CreateList(const QString &folder, qint64 rows) {
    const QString path = folder + QStringLiteral("/SEZNAM%1.DB").arg(rows);
    px::TableDef def;
    def.fields = {{"Cislo", px::FieldType::Long, 0},
                  {"Skupina", px::FieldType::Long, 0},
                  {"Castka", px::FieldType::Number, 0},
                  {"Text", px::FieldType::Alpha, 30}};
    def.keyFieldCount = 1;
    def.blockSizeKB = 16;
    auto t = px::Table::create(path, def);
    t->beginTransaction();
    px::Record r = t->newRecord();
    const qint64 perGroup = std::max<qint64>(1, rows / 10);
    for (qint64 i = 1; i <= rows; ++i) {
        r.clear();
        r.setValue(0, int(i));
        r.setValue(1, int((i - 1) / perGroup + 1));
        r.setValue(2, double(i) * 10.5);
        r.setValue(3, QStringLiteral("Položka seznamu č. %1").arg(i));
        t->insert(r);
    }
    t->commit();
    return path;
}

TReportElement *Place(TReportBand *band, std::unique_ptr<TReportElement> element, const QString &name,
                      double left, double width, TReportAlignment alignment = TReportAlignment::Left) {
    element->Name = name;
    element->Left = left;
    element->Top = 0.5;
    element->Width = width;
    element->Height = 4.0;
    element->Font.size = 9;
    element->Alignment = alignment;
    return band->AddElement(std::move(element));
}

std::unique_ptr<TReportTemplate> ListTemplate() {
    auto report = std::make_unique<TReportTemplate>();
    report->ReportTitle = QStringLiteral("Seznam");
    report->DataSet = QStringLiteral("taSeznam");
    TReportBand *header = report->AddBand(TBandKind::PageHeader, QStringLiteral("ZahlaviStrany"));
    header->Height = 6;
    auto page = std::make_unique<TReportExpr>();
    page->Expression = QStringLiteral("'Strana '+PAGENUMBER");
    Place(header, std::move(page), QStringLiteral("CisloStrany"), 150, 40, TReportAlignment::Right);
    TReportBand *group = report->AddBand(TBandKind::GroupHeader, QStringLiteral("ZahlaviSkupiny"));
    group->GroupExpression = QStringLiteral("taSeznam.Skupina");
    group->FooterBand = QStringLiteral("PataSkupiny");
    group->Height = 0;
    TReportBand *detail = report->AddBand(TBandKind::Detail, QStringLiteral("Detail"));
    detail->Height = DetailHeight;
    const struct {
        const char *field;
        double left, width;
        TReportAlignment alignment;
        const char *mask;
    } columns[] = {{"Cislo", 0, 20, TReportAlignment::Right, ""},
                   {"Text", 25, 100, TReportAlignment::Left, ""},
                   {"Castka", 150, 40, TReportAlignment::Right, "0.00"}};
    for (const auto &c : columns) {
        auto text = std::make_unique<TReportDBText>();
        text->DataSet = QStringLiteral("taSeznam");
        text->DataField = QString::fromLatin1(c.field);
        text->Mask = QString::fromLatin1(c.mask);
        const QString name = text->DataField;
        Place(detail, std::move(text), name, c.left, c.width, c.alignment);
    }
    TReportBand *footer = report->AddBand(TBandKind::GroupFooter, QStringLiteral("PataSkupiny"));
    footer->Height = DetailHeight;
    auto sum = std::make_unique<TReportExpr>();
    sum->Expression = QStringLiteral("SUM(taSeznam.Castka)");
    sum->Mask = QStringLiteral("0.00");
    sum->ResetAfterPrint = true;
    Place(footer, std::move(sum), QStringLiteral("Soucet"), 150, 40, TReportAlignment::Right);
    report->Compile();
    return report;
}

// The engine writes the list into a PDF; returns the pages.
int EnginePdf(const QString &tablePath, const QString &pdf) {
    TTable table;
    table.setObjectName(QStringLiteral("taSeznam"));
    table.SetTableName(tablePath);
    TReportDataSets data;
    data.Add(&table);
    TReportGenerator generator(data);
    generator.SetTemplate(ListTemplate());
    TReportPdfWriter writer(pdf);
    return generator.Generate(writer);
}

// The plain loop: the same rows, texts, masks and fonts straight onto the writer.
int LoopPdf(const QString &tablePath, const QString &pdf, int rowsPerPage) {
    TTable table;
    table.SetTableName(tablePath);
    table.Open();
    QPdfWriter writer(pdf);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    const double s = writer.resolution() / 25.4;
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9);
    painter.setFont(font);
    const QFontMetricsF metrics(font, &writer);
    const auto right = [&](double edge, double y, const QString &text) {
        painter.drawText(QPointF(edge * s - metrics.horizontalAdvance(text), y * s + metrics.ascent()), text);
    };
    TField *cislo = table.FieldByName(QStringLiteral("Cislo"));
    TField *skupina = table.FieldByName(QStringLiteral("Skupina"));
    TField *castka = table.FieldByName(QStringLiteral("Castka"));
    TField *text = table.FieldByName(QStringLiteral("Text"));
    int pages = 1, onPage = 0, group = skupina->AsInteger();
    double sum = 0;
    double y = Margin + 6;
    right(Margin + 190, Margin + 0.5, QStringLiteral("Strana 1"));
    const auto line = [&] {
        if (onPage == rowsPerPage) {
            writer.newPage();
            ++pages;
            onPage = 0;
            y = Margin + 6;
            right(Margin + 190, Margin + 0.5, QStringLiteral("Strana %1").arg(pages));
        }
        ++onPage;
    };
    for (table.First(); !table.Eof(); table.Next()) {
        if (skupina->AsInteger() != group) {
            line();
            right(Margin + 190, y + 0.5, FormatFloat(QStringLiteral("0.00"), sum));
            y += DetailHeight;
            sum = 0;
            group = skupina->AsInteger();
        }
        line();
        right(Margin + 20, y + 0.5, cislo->AsString());
        painter.drawText(QPointF((Margin + 25) * s, (y + 0.5) * s + metrics.ascent()), text->AsString());
        right(Margin + 190, y + 0.5, FormatFloat(QStringLiteral("0.00"), castka->AsFloat()));
        sum += castka->AsFloat();
        y += DetailHeight;
    }
    line();
    right(Margin + 190, y + 0.5, FormatFloat(QStringLiteral("0.00"), sum));
    return pages;
}

double ResidentMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &l : status.readAll().split('\n'))
            if (l.startsWith("VmRSS:"))
                return l.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    return 0;
}

struct TResults {
    double enginePagesPerSecond = 0;
    double loopPagesPerSecond = 0;
    double growthSmall = 0;
    double growthLarge = 0;
    qint64 small = 0;
    qint64 large = 0;
} results;

void BM_EngineAgainstLoop(benchmark::State &state) {
    QTemporaryDir dir;
    const qint64 rows = bench::bigRowCount();
    const QString table = CreateList(dir.path(), rows);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const int enginePages = EnginePdf(table, dir.filePath(QStringLiteral("engine.pdf")));
        const double engineSeconds = double(timer.nsecsElapsed()) / 1e9;
        // The loop puts as many lines on a page as the engine did.
        const int perPage =
            int((rows + rows / std::max<qint64>(1, rows / 10) + enginePages - 1) / enginePages);
        timer.restart();
        const int loopPages = LoopPdf(table, dir.filePath(QStringLiteral("loop.pdf")), perPage);
        const double loopSeconds = double(timer.nsecsElapsed()) / 1e9;
        results.enginePagesPerSecond = enginePages / engineSeconds;
        results.loopPagesPerSecond = loopPages / loopSeconds;
        state.counters["engine_pages"] = enginePages;
        state.counters["loop_pages"] = loopPages;
        state.counters["ratio"] = results.enginePagesPerSecond / results.loopPagesPerSecond;
    }
}
BENCHMARK(BM_EngineAgainstLoop)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MemoryGrowth(benchmark::State &state) {
    QTemporaryDir dir;
    results.small = std::max<qint64>(1, bench::bigRowCount() / 4);
    results.large = bench::bigRowCount() * 4;
    const QString small = CreateList(dir.path(), results.small);
    const QString large = CreateList(dir.path(), results.large);
    for (auto _ : state) {
        for (const auto &[path, growth] :
             {std::pair{small, &results.growthSmall}, std::pair{large, &results.growthLarge}}) {
            // A first run warms the caches of fonts and the engine, so that only the pages count.
            EnginePdf(small, dir.filePath(QStringLiteral("warm.pdf")));
            bench::resetPeakMemory();
            const double before = ResidentMegabytes();
            EnginePdf(path, dir.filePath(QStringLiteral("mem.pdf")));
            *growth = bench::peakMegabytes() - before;
        }
    }
}
BENCHMARK(BM_MemoryGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("VARNEL_BENCH_ROWS"))
        qputenv("VARNEL_BENCH_ROWS", "10000");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf(
        "report to PDF over %lld rows: engine %.1f pages/s, plain QPainter loop %.1f pages/s, ratio %.2f "
        "(aim >= 0.5)\n",
        static_cast<long long>(bench::bigRowCount()), results.enginePagesPerSecond,
        results.loopPagesPerSecond,
        results.loopPagesPerSecond > 0 ? results.enginePagesPerSecond / results.loopPagesPerSecond : 0.0);
    std::printf(
        "resident memory growth: %.1f MB at %lld rows, %.1f MB at %lld rows, difference %.1f MB (aim <= 5)\n",
        results.growthSmall, static_cast<long long>(results.small), results.growthLarge,
        static_cast<long long>(results.large), results.growthLarge - results.growthSmall);
    return 0;
}
