// The cost of one password check (Argon2id at the interactive limits): a log-on computes it
// once, so it must stay well under a second.

#include "system/Users.h"

#include "bench/PeakMemory.h"

#include <benchmark/benchmark.h>

namespace {

void BM_PasswordSignature(benchmark::State &state) {
    const QString password = QStringLiteral("tajné heslo");
    qint32 id = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(PasswordSignature(password, id++, 12345));
}
BENCHMARK(BM_PasswordSignature)
    ->Setup(peakmem::reset)
    ->Teardown(peakmem::record)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    peakmem::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
