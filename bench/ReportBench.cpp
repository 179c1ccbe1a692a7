// The report engine against a plain QPainter/QPdfWriter loop, in the same run: a list of
// VARNEL_BENCH_ROWS Paradox rows (default 10 000) with one group and its sums, written to PDF
// by the engine (template, expressions, layout into display lists, painting) and by a loop that
// paints the same rows with the same masks, fonts and rows per page straight onto the writer.
// Prints the pages per second of both and their ratio (aim: at least 0.5), then the growth of
// the resident memory while the engine writes a quarter and four times as many rows (2 500 and
// 40 000 by default): pages are painted and dropped, so the two should be equal within 5 MB.
//
// Further, each against its peer in the same run:
// - the peak memory of a preview of ten times VARNEL_BENCH_ROWS rows (100 000 by default), all
//   pages made and the last one painted, against writing the same rows to PDF (aim: at most
//   1.5 times); the preview paints the part of the page its viewport shows straight onto the
//   window's surface (made before the report, as a window's is), and for comparison also as it
//   did before, into a picture of the whole page that it kept;
// - breaking one word of 2 000, 20 000 and 200 000 characters into a 2-mm wide element against
//   QTextLayout doing the same (aim: at most 3 times);
// - loading a template of 1 000 to 100 000 elements against QJsonDocument::fromJson reading its
//   bytes (aim: at most 3 times).

#include "bench/BigTable.h"
#include "platform/core/Formatting.h"
#include "platform/db/TTable.h"
#include "platform/report/ReportDataSets.h"
#include "platform/report/ReportElements.h"
#include "platform/report/ReportGenerator.h"
#include "platform/report/ReportPdf.h"
#include "platform/report/ReportTemplateFile.h"
#include "platform/report/ReportTextLayout.h"

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtGui/QTextLayout>

#include <cstdio>
#include <functional>
#include <map>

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

struct TPreviewResults {
    qint64 rows = 0;
    double packed = 0;
    double pdf = 0;
    double preview = 0;
    double pagePicture = 0;
} preview;

// The surface of the preview's window: a viewport of 1 000 x 700 pixels.
QImage &WindowSurface() {
    static QImage surface(1000, 700, QImage::Format_RGB32);
    return surface;
}

// The engine lays the list out into a preview's pages; the last one is painted as the preview
// paints it (onto the window's surface, or into a kept picture of the whole page as it was
// before). Returns the pages.
int EnginePreview(const QString &tablePath, bool pagePicture = false) {
    TTable table;
    table.setObjectName(QStringLiteral("taSeznam"));
    table.SetTableName(tablePath);
    TReportDataSets data;
    data.Add(&table);
    TReportGenerator generator(data);
    generator.SetTemplate(ListTemplate());
    TReportPageStore store;
    generator.Generate(store);
    preview.packed = double(store.Pages().PackedBytes()) / (1024 * 1024);
    const TReportPage last = store.Pages()[std::size_t(store.PageCount() - 1)];
    if (pagePicture) {
        const QImage picture = RenderReportPage(last, 96 / 25.4);
        benchmark::DoNotOptimize(picture.constBits());
    } else {
        QImage &surface = WindowSurface();
        QPainter painter(&surface);
        PaintReportPageAt(painter, last, 96 / 25.4, QPoint(8, 8), surface.rect());
    }
    return store.PageCount();
}

void BM_PreviewMemory(benchmark::State &state) {
    QTemporaryDir dir;
    preview.rows = bench::bigRowCount() * 10;
    const QString table = CreateList(dir.path(), preview.rows);
    const QString warm = CreateList(dir.path(), 100);
    WindowSurface().fill(Qt::gray);
    for (auto _ : state) {
        EnginePdf(warm, dir.filePath(QStringLiteral("warm.pdf")));
        EnginePreview(warm);
        EnginePreview(warm, true);
        bench::resetPeakMemory();
        double before = ResidentMegabytes();
        EnginePdf(table, dir.filePath(QStringLiteral("pdf.pdf")));
        preview.pdf = bench::peakMegabytes() - before;
        bench::resetPeakMemory();
        before = ResidentMegabytes();
        state.counters["pages"] = EnginePreview(table);
        preview.preview = bench::peakMegabytes() - before;
        bench::resetPeakMemory();
        before = ResidentMegabytes();
        EnginePreview(table, true);
        preview.pagePicture = bench::peakMegabytes() - before;
        state.counters["pdf_MB"] = preview.pdf;
        state.counters["page_picture_MB"] = preview.pagePicture;
        state.counters["preview_MB"] = preview.preview;
        state.counters["packed_MB"] = preview.packed;
    }
}
BENCHMARK(BM_PreviewMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

std::map<qint64, std::pair<double, double>> wraps, loads; // size -> engine, peer seconds

double Seconds(const std::function<void()> &work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

// The CI smoke pass (a small VARNEL_BENCH_ROWS) runs the smallest sizes only: the peer of the
// largest word alone takes minutes.
bool SmokeRun() {
    return bench::bigRowCount() < 10000;
}

void BM_WrapLongWord(benchmark::State &state) {
    const qint64 length = state.range(0);
    if (SmokeRun() && length > 2000) {
        state.SkipWithError("smoke run: the smallest size only");
        return;
    }
    QString word;
    for (qint64 i = 0; i < length; ++i)
        word += QChar(char16_t(u'a' + i % 26));
    TReportFont font;
    font.size = 9;
    const double width = 2.0; // millimetres
    for (auto _ : state) {
        TReportTextMeasurer measurer;
        QStringList lines;
        const double engine = Seconds([&] { lines = measurer.BreakLines(font, word, width, true); });
        // QTextLayout on the measurer's device, the same width, breaking anywhere.
        int peerLines = 0;
        const double peer = Seconds([&] {
            QTextLayout layout(word, font.ToQFont(), measurer.Device().get());
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width / TReportTextMeasurer::MmPerPixel());
                ++peerLines;
            }
            layout.endLayout();
        });
        wraps[length] = {engine, peer};
        state.counters["lines"] = double(lines.size());
        state.counters["peer_lines"] = peerLines;
        state.counters["ratio"] = engine / peer;
    }
}
BENCHMARK(BM_WrapLongWord)->Arg(2000)->Arg(20000)->Arg(200000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LoadElements(benchmark::State &state) {
    const qint64 count = state.range(0);
    if (SmokeRun() && count > 1000) {
        state.SkipWithError("smoke run: the smallest size only");
        return;
    }
    auto report = std::make_unique<TReportTemplate>();
    TReportBand *band = report->AddBand(TBandKind::Detail, QStringLiteral("Detail"));
    for (qint64 i = 0; i < count; ++i) {
        auto label = std::make_unique<TReportLabel>();
        label->Name = QStringLiteral("Popis%1").arg(i);
        label->Caption = QStringLiteral("Text %1").arg(i);
        label->Top = double(i % 50);
        band->AddElement(std::move(label));
    }
    const QByteArray bytes = ReportTemplateJson(*report);
    report.reset();
    for (auto _ : state) {
        TReportTemplateLoad load;
        const double engine =
            Seconds([&] { load = ParseReportTemplate(bytes, QStringLiteral("velka.qr2")); });
        if (load.status != TReportTemplateStatus::Loaded)
            state.SkipWithError(load.message.toStdString().c_str());
        QJsonDocument document;
        const double peer = Seconds([&] { document = QJsonDocument::fromJson(bytes); });
        loads[count] = {engine, peer};
        state.counters["ratio"] = engine / peer;
    }
}
BENCHMARK(BM_LoadElements)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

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
    std::printf("preview of %lld rows: peak growth %.1f MB, PDF %.1f MB, ratio %.2f (aim <= 1.5); "
                "with a kept picture of the page (before) %.1f MB, ratio %.2f\n",
                static_cast<long long>(preview.rows), preview.preview, preview.pdf,
                preview.pdf > 0 ? preview.preview / preview.pdf : 0.0, preview.pagePicture,
                preview.pdf > 0 ? preview.pagePicture / preview.pdf : 0.0);
    for (const auto &[length, t] : wraps)
        std::printf("word of %lld characters wrapped at 2 mm: engine %.3f s, QTextLayout %.3f s, ratio %.2f "
                    "(aim <= 3)\n",
                    static_cast<long long>(length), t.first, t.second, t.first / t.second);
    for (const auto &[count, t] : loads)
        std::printf(
            "template of %lld elements loaded: engine %.3f s, QJsonDocument::fromJson %.3f s, ratio %.2f "
            "(aim <= 3)\n",
            static_cast<long long>(count), t.first, t.second, t.first / t.second);
    return 0;
}
