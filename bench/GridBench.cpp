// The data grid over a big table: opening a grid on VARNEL_BENCH_ROWS rows (default 1 000 000)
// and scrolling it from the first page to the last, painting every page. Prints the time of
// each and the peak memory of the process; the grid keeps only a window of records, so the
// memory after the scroll should be that of the open table, not of its rows.

#include "bench/BigTable.h"
#include "bench/PaintedGrid.h"
#include "platform/db/TTable.h"

#include "bench/PeakMemory.h"

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <cstdio>

namespace {

using bench::bigRowCount;
using bench::peakMegabytes;

void BM_GridOpenAndScroll(benchmark::State &state) {
    QTemporaryDir dir;
    bench::createBigTable(dir.path());
    const double before = peakMegabytes();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        TTable table;
        table.SetDatabaseName(dir.path());
        table.SetTableName("ZAZNAMY.DB");
        table.Open();
        bench::PaintedGrid painted(table);
        TCustomDBGrid &grid = painted.grid;
        const double openMs = double(timer.nsecsElapsed()) / 1e6;

        timer.restart();
        QScrollBar *bar = painted.bar();
        int pages = 0;
        for (int v = bar->minimum(); v <= bar->maximum(); v += bar->pageStep()) {
            painted.scrollTo(v);
            ++pages;
        }
        const double scrollMs = double(timer.nsecsElapsed()) / 1e6;
        state.counters["open_ms"] = openMs;
        state.counters["scroll_ms"] = scrollMs;
        state.counters["pages"] = pages;
        state.counters["cached_rows"] = grid.GridModel()->CachedRows();
        std::printf("grid on %lld rows: open %.1f ms, scroll over %d pages %.1f ms, "
                    "peak memory %.1f MB (%.1f MB before the grid), %d rows cached\n",
                    static_cast<long long>(bigRowCount()), openMs, pages, scrollMs, peakMegabytes(), before,
                    grid.GridModel()->CachedRows());
    }
}
BENCHMARK(BM_GridOpenAndScroll)
    ->Setup(peakmem::reset)
    ->Teardown(peakmem::record)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    return bench::runGridBenchmarks(argc, argv);
}
