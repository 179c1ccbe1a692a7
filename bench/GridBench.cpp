// The data grid over a big table: opening a grid on VARNEL_BENCH_ROWS rows (default 1 000 000)
// and scrolling it from the first page to the last, painting every page. Prints the time of
// each and the peak memory of the process; the grid keeps only a window of records, so the
// memory after the scroll should be that of the open table, not of its rows.

#include "platform/db/TDataSource.h"
#include "platform/db/TTable.h"
#include "platform/paradox/Table.h"
#include "platform/ui/DBGridModel.h"

#include "bench/PeakMemory.h"

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <sys/resource.h>

#include <cstdio>

namespace {

qint64 rowCount() {
    const qint64 n = qEnvironmentVariableIntValue("VARNEL_BENCH_ROWS");
    return n > 0 ? n : 1000000;
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

QString CreateTable(const QString &folder) {
    const QString path = folder + QStringLiteral("/ZAZNAMY.DB");
    px::TableDef def;
    def.fields = {{"Id", px::FieldType::Long, 0},
                  {"Text", px::FieldType::Alpha, 40},
                  {"Castka", px::FieldType::Number, 0},
                  {"Datum", px::FieldType::Date, 0}};
    def.keyFieldCount = 1;
    def.blockSizeKB = 16;
    auto t = px::Table::create(path, def);
    t->beginTransaction();
    px::Record r = t->newRecord();
    const QDate start(2024, 1, 1);
    for (qint64 i = 0; i < rowCount(); ++i) {
        r.clear();
        r.setValue(0, int(i + 1));
        r.setValue(1, QStringLiteral("Položka deníku č. %1").arg(i));
        r.setValue(2, double(i % 10000) / 4.0);
        r.setValue(3, start.addDays(i % 365));
        t->insert(r);
    }
    t->commit();
    return path;
}

void BM_GridOpenAndScroll(benchmark::State &state) {
    QTemporaryDir dir;
    CreateTable(dir.path());
    const double before = peakMegabytes();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        TTable table;
        table.SetDatabaseName(dir.path());
        table.SetTableName("ZAZNAMY.DB");
        table.Open();
        TDataSource source;
        source.SetDataSet(&table);
        TCustomDBGrid grid;
        grid.resize(800, 600);
        grid.SetDataSource(&source);
        grid.show();
        QImage canvas(grid.size(), QImage::Format_RGB32);
        grid.render(&canvas);
        const double openMs = double(timer.nsecsElapsed()) / 1e6;

        timer.restart();
        QScrollBar *bar = grid.verticalScrollBar();
        int pages = 0;
        for (int v = bar->minimum(); v <= bar->maximum(); v += bar->pageStep()) {
            bar->setValue(v);
            grid.render(&canvas);
            ++pages;
        }
        const double scrollMs = double(timer.nsecsElapsed()) / 1e6;
        state.counters["open_ms"] = openMs;
        state.counters["scroll_ms"] = scrollMs;
        state.counters["pages"] = pages;
        state.counters["cached_rows"] = grid.GridModel()->CachedRows();
        std::printf("grid on %lld rows: open %.1f ms, scroll over %d pages %.1f ms, "
                    "peak memory %.1f MB (%.1f MB before the grid), %d rows cached\n",
                    static_cast<long long>(rowCount()), openMs, pages, scrollMs, peakMegabytes(), before,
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
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    peakmem::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
