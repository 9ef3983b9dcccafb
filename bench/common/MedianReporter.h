// A console reporter that also keeps each benchmark's median real time (or its only run's
// time), so that a benchmark program can print the ratio its goal is stated in, and the
// main of such a program.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace qorvina::bench {

class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration || r.aggregate_name == "median")
                times_[r.run_name.function_name] = r.GetAdjustedRealTime();
    }

    /// The median time of a benchmark by its function name, or 0 when it did not run.
    double time(const std::string &name) const
    {
        auto it = times_.find(name);
        return it == times_.end() ? 0.0 : it->second;
    }
    /// The ratio of two benchmarks' medians, or 0 when either did not run.
    double ratio(const std::string &numerator, const std::string &denominator) const
    {
        const double n = time(numerator), d = time(denominator);
        return n > 0 && d > 0 ? n / d : 0.0;
    }

private:
    std::map<std::string, double> times_;
};

/// The main of a benchmark program whose goal is a ratio of medians: takes the library's
/// options, prints heading, runs the benchmarks the command line chose and hands their
/// medians to report (which prints the figures), then shuts the library down.
template <class Report>
int runReportingMedians(int argc, char **argv, const std::string &heading, Report report)
{
    benchmark::Initialize(&argc, argv);
    std::printf("%s\n", heading.c_str());
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    report(static_cast<const MedianReporter &>(reporter));
    benchmark::Shutdown();
    return 0;
}

} // namespace qorvina::bench
