// A query over a big table: a SELECT of VARNEL_BENCH_ROWS rows (default 1 000 000) opened and
// read end to end by the dataset (as a report reads it), and opened under a grid that is scrolled
// from the first window of rows to the last and back to the top. Prints the time of each and the peak
// memory of the process while it ran (counted from the memory before the query opened); the
// query keeps only a window of its rows, so the peak should not grow with the rows.

#include "bench/BigTable.h"
#include "bench/PaintedGrid.h"
#include "platform/sql/TQuery.h"

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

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

// Opens the query on the big table from a fresh peak of memory; the time it took and that
// memory before are kept for Report.
struct OpenedQuery {
    explicit OpenedQuery(bool uniDirectional) {
        bench::resetPeakMemory();
        base = bench::peakMegabytes();
        timer.start();
        query.SetDatabaseName(g_folder);
        query.SQL().SetText(QString::fromLatin1(kSelect));
        query.SetUniDirectional(uniDirectional);
        query.Open();
    }
    // The time since the last lap (or the opening).
    double lapMs() {
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        return ms;
    }
    double base = 0;
    QElapsedTimer timer;
    TQuery query;
};

// Reads every row through the fields, moving with Next; unidirectional: as a report reads.
void ReadAll(benchmark::State &state, bool uniDirectional) {
    for (auto _ : state) {
        OpenedQuery opened(uniDirectional);
        TQuery &query = opened.query;
        const int records = query.RecordCount();
        const double openMs = opened.lapMs();
        double sum = 0;
        qint64 textChars = 0;
        for (; !query.Eof(); query.Next()) {
            sum += query.Fields()[2]->AsFloat();
            textChars += query.Fields()[1]->AsString().size();
            benchmark::DoNotOptimize(query.Fields()[3]->AsVariant());
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(textChars);
        Report(state, uniDirectional ? "unidirectional query read" : "query read", openMs, opened.lapMs(),
               opened.base, records);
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

// A grid over the query, scrolled window by window to the end, then back to the top in a few
// jumps.
void BM_QueryGridScroll(benchmark::State &state) {
    for (auto _ : state) {
        OpenedQuery opened(false);
        bench::PaintedGrid painted(opened.query);
        const double openMs = opened.lapMs();
        QScrollBar *bar = painted.bar();
        // A step of the grid's window of rows: every row is read, a few pages are painted per window.
        const int step = std::max(bar->pageStep(), TDBGridModel::WindowRows);
        for (int v = bar->minimum(); v <= bar->maximum(); v += step)
            painted.scrollTo(v);
        for (int v = bar->maximum(); v >= bar->minimum(); v -= std::max(1, bar->maximum() / 8))
            painted.scrollTo(v);
        painted.scrollTo(bar->minimum());
        state.counters["cached_rows"] = painted.grid.GridModel()->CachedRows();
        Report(state, "query grid", openMs, opened.lapMs(), opened.base, opened.query.RecordCount());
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
