#pragma once
// The console reporter of the benchmarks, keeping the real time of each benchmark (by its
// function name, "scan/TTable") so that a closing line can give ratios between them: the
// median of the repetitions when they are reported as aggregates, else the mean per iteration.

#include "bench/PeakMemory.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>

class MeanReporter : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(peakmem::withPeak(runs));
        for (const Run &run : runs) {
            if (run.error_occurred || run.iterations == 0)
                continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type != Run::RT_Iteration && !median)
                continue;
            auto &m = (median ? m_medians : m_means)[run.run_name.function_name];
            m.first += run.real_accumulated_time / double(run.iterations);
            m.second += 1;
        }
    }

protected:
    // The time of a benchmark in seconds; 0 when it did not run.
    double mean(const std::string &name) const {
        for (const auto *times : {&m_medians, &m_means})
            if (const auto it = times->find(name); it != times->end())
                return it->second.first / it->second.second;
        return 0;
    }

private:
    std::map<std::string, std::pair<double, int>> m_means, m_medians;
};

// Prints as the console reporter does, then one closing line: the caption, the ratio of the time
// of `ours` to that of `theirs` and the rest of the line ("Varnel/SQLite 1.52 (2000 documents)").
// No line when `theirs` did not run.
class TwoWayRatioReporter : public MeanReporter {
public:
    TwoWayRatioReporter(std::string ours, std::string theirs, std::string caption, std::string rest = {})
        : m_ours(std::move(ours)), m_theirs(std::move(theirs)), m_caption(std::move(caption)),
          m_rest(std::move(rest)) {}

    void Finalize() override {
        ConsoleReporter::Finalize();
        const double theirs = mean(m_theirs);
        if (theirs <= 0)
            return;
        char ratio[32];
        std::snprintf(ratio, sizeof ratio, "%.2f", mean(m_ours) / theirs);
        GetOutputStream() << m_caption << ' ' << ratio << m_rest << std::endl;
    }

private:
    std::string m_ours, m_theirs, m_caption, m_rest;
};
