#pragma once
// The peak memory of each benchmark, printed beside its time as the counter "peak_MB": the
// process's resident high-water mark is reset before every run of a benchmark and read after
// it (Linux: /proc/self/clear_refs and VmHWM). Benchmarks registered through measured() or
// given measure() are measured; a reporter passes its runs through withPeak().

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace peakmem {

inline long &peakKb() {
    static long kb = 0;
    return kb;
}

inline long highWaterKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

inline void reset(const benchmark::State &) {
    std::ofstream("/proc/self/clear_refs") << "5";
}

inline void record(const benchmark::State &) {
    peakKb() = std::max(peakKb(), highWaterKb());
}

inline benchmark::internal::Benchmark *measure(benchmark::internal::Benchmark *b) {
    return b->Setup(reset)->Teardown(record);
}

// benchmark::RegisterBenchmark with the peak measured.
template <class Name, class... Args> benchmark::internal::Benchmark *measured(Name &&name, Args &&...args) {
    return measure(benchmark::RegisterBenchmark(std::forward<Name>(name), std::forward<Args>(args)...));
}

// The runs of one benchmark with the peak of its runs added; the peak starts anew.
inline std::vector<benchmark::BenchmarkReporter::Run>
withPeak(const std::vector<benchmark::BenchmarkReporter::Run> &runs) {
    std::vector<benchmark::BenchmarkReporter::Run> out = runs;
    if (peakKb() > 0)
        for (auto &run : out)
            run.counters["peak_MB"] = benchmark::Counter(double(peakKb()) / 1024.0);
    peakKb() = 0;
    return out;
}

// The console reporter with the peak column.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override { ConsoleReporter::ReportRuns(withPeak(runs)); }
};

} // namespace peakmem
