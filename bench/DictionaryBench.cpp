// The dictionary rows of a first start (every table's row in GZTABLES and every field's in
// GZFIELDS) written into empty dictionary tables, as the program writes them (in one
// transaction of the folder), once with the writes synced to the disk and once without syncs.
// The last line gives synced/unsynced; a first start on a slow disk is bounded by it.

#include "bench/MeanReporter.h"
#include "platform/core/VFile.h"
#include "system/CreateTables.h"
#include "system/DictionaryRows.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

void Fill(benchmark::State &state, bool syncs) {
    vfs::setSyncsToDisk(syncs);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/GL");
        QDir().mkpath(folder);
        CreateGLTables(folder);
        state.ResumeTiming();
        FillDictionaryRows(folder);
    }
    vfs::setSyncsToDisk(true);
}

void bmSynced(benchmark::State &state) {
    Fill(state, true);
}
void bmWithoutSyncs(benchmark::State &state) {
    Fill(state, false);
}

} // namespace

int main(int argc, char **argv) {
    for (const auto &[name, fn] :
         {std::pair{"dictionary/synced", &bmSynced}, std::pair{"dictionary/without-syncs", &bmWithoutSyncs}})
        peakmem::measured(name, fn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TwoWayRatioReporter reporter("dictionary/synced", "dictionary/without-syncs",
                                 "dictionary rows of a first start: synced/without syncs");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
