// A filter of the views applied to a data window over a big table: the definition "Text
// obsahuje ..." (one node) turned into the dataset's filter expression and set on a table of
// VARNEL_BENCH_ROWS rows (default 1 000 000), until a grid of 800 x 600 shows its first screen.
// The value is found in a handful of rows only, so the filter reads the whole table. Against the
// engine's full scan of the same table (every record read, its text taken), in the same run.
// Aim: the filtered first screen takes at most twice the full scan, and the peak memory does not
// grow with the table (the grid keeps a window of rows, the filter none).
//
// The fast search of a data window typed with "*" (contains) on the same table: its condition
// tested record by record from the first record to the last, which alone matches (the table
// already open, as in the window). Aim: at most twice the full scan.

#include "bench/BigTable.h"
#include "bench/PaintedGrid.h"
#include "bench/PeakMemory.h"
#include "forms/FastSearch.h"
#include "lib/FFilter.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <cstdio>

namespace {

using bench::bigRowCount;
using bench::peakMegabytes;

struct BigFolder {
    BigFolder() { bench::createBigTable(dir.path()); }
    QTemporaryDir dir;
};

BigFolder &Folder() {
    static BigFolder folder;
    return folder;
}

double g_scanMs = 0;

void OpenTable(TTable &table) {
    table.SetDatabaseName(Folder().dir.path());
    table.SetTableName("ZAZNAMY.DB");
    table.Open();
}

void BM_FullScan(benchmark::State &state) {
    Folder();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        TTable table;
        OpenTable(table);
        qint64 rows = 0, length = 0;
        TField *text = table.FieldByName("Text");
        for (table.First(); !table.Eof(); table.Next()) {
            length += text->AsString().size();
            ++rows;
        }
        g_scanMs = double(timer.nsecsElapsed()) / 1e6;
        benchmark::DoNotOptimize(length);
        state.counters["scan_ms"] = g_scanMs;
        std::printf("full scan of %lld rows: %.1f ms\n", static_cast<long long>(rows), g_scanMs);
    }
}
BENCHMARK(BM_FullScan)
    ->Setup(peakmem::reset)
    ->Teardown(peakmem::record)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_ContainsFilterFirstScreen(benchmark::State &state) {
    Folder();
    TFFilter filter;
    TFFilterNode node;
    node.Field = QStringLiteral("Text");
    node.Operator = TFilterOperator::Contains;
    node.Value = QStringLiteral("č. 99999");
    node.Quoted = true;
    filter.Nodes = {node};
    const QString definition = filter.ToDefinition();
    const double before = peakMegabytes();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        TTable table;
        OpenTable(table);
        TFFilter read;
        TFFilter::FromDefinition(definition, read);
        table.SetFilterOptions(foCaseInsensitive);
        table.SetFilter(read.FilterExpression(table));
        table.SetFiltered(true);
        bench::PaintedGrid painted(table);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        const int rows = painted.grid.GridModel()->rowCount();
        state.counters["first_screen_ms"] = ms;
        state.counters["rows_kept"] = rows;
        const double ratio = g_scanMs > 0 ? ms / g_scanMs : 0;
        state.counters["ratio_to_scan"] = ratio;
        std::printf(
            "\"obsahuje\" filter on %lld rows, first screen: %.1f ms, %d rows kept, %.2f x the full scan "
            "(aim: at most 2 x); peak memory %.1f MB (%.1f MB before)\n",
            static_cast<long long>(bigRowCount()), ms, rows, ratio, peakMegabytes(), before);
    }
}
BENCHMARK(BM_ContainsFilterFirstScreen)
    ->Setup(peakmem::reset)
    ->Teardown(peakmem::record)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_ContainsFastSearchToTheLastRow(benchmark::State &state) {
    Folder();
    TTable table;
    OpenTable(table);
    const QString typed = QStringLiteral("*č. %1").arg(bigRowCount() - 1);
    const std::optional<TFFilter> condition = FastSearchCondition(table.FieldByName("Text"), typed);
    for (auto _ : state) {
        table.First();
        QElapsedTimer timer;
        timer.start();
        const bool found = FindFastSearchMatch(&table, *condition, TDataSet::TScanFrom::Current);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (!found || table.FieldByName("Id")->AsInteger() != bigRowCount())
            state.SkipWithError("the last row was not found");
        const double ratio = g_scanMs > 0 ? ms / g_scanMs : 0;
        state.counters["search_ms"] = ms;
        state.counters["ratio_to_scan"] = ratio;
        std::printf("\"%s\" fast search over %lld rows to the last: %.1f ms, %.2f x the full scan (aim: at "
                    "most 2 x)\n",
                    qPrintable(typed), static_cast<long long>(bigRowCount()), ms, ratio);
    }
}
BENCHMARK(BM_ContainsFastSearchToTheLastRow)
    ->Setup(peakmem::reset)
    ->Teardown(peakmem::record)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    return bench::runGridBenchmarks(argc, argv);
}
