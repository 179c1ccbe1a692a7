// A query over a big table: a SELECT of VARNEL_BENCH_ROWS rows (default 1 000 000) opened and
// read end to end by the dataset (as a report reads it), and opened under a grid that is scrolled
// from the first window of rows to the last and back to the top. Prints the time of each and the peak
// memory of the process while it ran (counted from the memory before the query opened); the
// query keeps only a window of its rows, so the peak should not grow with the rows.

#include "bench/BigTable.h"
#include "platform/db/TDataSource.h"
#include "platform/sql/TQuery.h"
#include "platform/ui/DBGridModel.h"

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cstdio>

namespace {

QString g_folder; // the folder of the big table, made once in main

const char *const kSelect = "SELECT Id, Text, Castka, Datum FROM ZAZNAMY WHERE Castka >= 0";

void Report(benchmark::State &state, const char *what, double openMs, double readMs, double base,
            int records) {
    const double peak = bench::peakMegabytes();
    state.counters["open_ms"] = openMs;
    state.counters["read_ms"] = readMs;
    state.counters["peak_mb"] = peak;
    state.counters["peak_growth_mb"] = peak - base;
    std::printf("%s on %d rows: open %.1f ms, read %.1f ms, peak memory %.1f MB (%.1f MB before the query)\n",
                what, records, openMs, readMs, peak, base);
}

// Reads every row through the fields, moving with Next; unidirectional: as a report reads.
void ReadAll(benchmark::State &state, bool uniDirectional) {
    for (auto _ : state) {
        bench::resetPeakMemory();
        const double base = bench::peakMegabytes();
        QElapsedTimer timer;
        timer.start();
        TQuery query;
        query.SetDatabaseName(g_folder);
        query.SQL().SetText(QString::fromLatin1(kSelect));
        query.SetUniDirectional(uniDirectional);
        query.Open();
        const int records = query.RecordCount();
        const double openMs = double(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        double sum = 0;
        qint64 textChars = 0;
        for (; !query.Eof(); query.Next()) {
            sum += query.Fields()[2]->AsFloat();
            textChars += query.Fields()[1]->AsString().size();
            benchmark::DoNotOptimize(query.Fields()[3]->AsVariant());
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(textChars);
        Report(state, uniDirectional ? "unidirectional query read" : "query read", openMs,
               double(timer.nsecsElapsed()) / 1e6, base, records);
    }
}
void BM_QueryReadAll(benchmark::State &state) {
    ReadAll(state, false);
}
BENCHMARK(BM_QueryReadAll)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_QueryReadUniDirectional(benchmark::State &state) {
    ReadAll(state, true);
}
BENCHMARK(BM_QueryReadUniDirectional)->Iterations(1)->Unit(benchmark::kMillisecond);

// A grid over the query, scrolled page by page to the end, then back to the top in a few jumps.
void BM_QueryGridScroll(benchmark::State &state) {
    for (auto _ : state) {
        bench::resetPeakMemory();
        const double base = bench::peakMegabytes();
        QElapsedTimer timer;
        timer.start();
        TQuery query;
        query.SetDatabaseName(g_folder);
        query.SQL().SetText(QString::fromLatin1(kSelect));
        query.Open();
        TDataSource source;
        source.SetDataSet(&query);
        TCustomDBGrid grid;
        grid.resize(800, 600);
        grid.SetDataSource(&source);
        grid.show();
        QImage canvas(grid.size(), QImage::Format_RGB32);
        grid.render(&canvas);
        const double openMs = double(timer.nsecsElapsed()) / 1e6;

        timer.restart();
        QScrollBar *bar = grid.verticalScrollBar();
        // A step of the grid's window of rows: every row is read, a few pages are painted per window.
        const int step = std::max(bar->pageStep(), TDBGridModel::WindowRows);
        for (int v = bar->minimum(); v <= bar->maximum(); v += step) {
            bar->setValue(v);
            grid.render(&canvas);
        }
        for (int v = bar->maximum(); v >= bar->minimum(); v -= std::max(1, bar->maximum() / 8)) {
            bar->setValue(v);
            grid.render(&canvas);
        }
        bar->setValue(bar->minimum());
        grid.render(&canvas);
        state.counters["cached_rows"] = grid.GridModel()->CachedRows();
        Report(state, "query grid", openMs, double(timer.nsecsElapsed()) / 1e6, base, query.RecordCount());
    }
}
BENCHMARK(BM_QueryGridScroll)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_folder = dir.path();
    bench::createBigTable(g_folder);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
