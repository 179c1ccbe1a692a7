#pragma once
// The console reporter of the benchmarks, keeping the mean real time of each benchmark (by its
// function name, "scan/TTable") so that a closing line can give ratios between them.

#include "bench/PeakMemory.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>

class MeanReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(peakmem::withPeak(runs));
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
                continue;
            auto &m = m_means[run.run_name.function_name];
            m.first += run.real_accumulated_time / double(run.iterations);
            m.second += 1;
        }
    }

protected:
    // The mean time of a benchmark in seconds; 0 when it did not run.
    double mean(const std::string &name) const {
        const auto it = m_means.find(name);
        return it == m_means.end() ? 0 : it->second.first / it->second.second;
    }

private:
    std::map<std::string, std::pair<double, int>> m_means;
};
