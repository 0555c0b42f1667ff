// Runs the benchmarks and prints, after Google Benchmark's own table, each comparison as a ratio
// of times per item measured in this run, with the target it is held against.

#include "bench_support.h"
#include "uNumberText.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>

namespace {
// A function-local static is built on first use, so AddComparison calls made from other files'
// static initializers find the list ready whatever order the files are initialized in.
std::vector<Comparison> &Comparisons()
{
    static std::vector<Comparison> list;
    return list;
}

class CollectingReporter : public benchmark::ConsoleReporter {
public:
    // The console table is printed first, then each plain iteration run that has no error is
    // recorded. Aggregate rows and failed runs are skipped, so a comparison that names them finds
    // nothing.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred)
                continue;
            // With items_per_iter at 100 and 400 ns per iteration, this records 4 ns per item.
            // Without that counter, the time per iteration is used as it is.
            double perItem = r.GetAdjustedCPUTime();      // ns per iteration; CPU time resists load
            auto it = r.counters.find("items_per_iter");
            if (it != r.counters.end() && it->second.value > 0)
                perItem /= it->second.value;
            // Keys are full run names, such as "formula/norvak/plus1/0" for a benchmark registered
            // with Arg(0).
            Times[r.benchmark_name()] = perItem;
        }
    }
    std::map<std::string, double> Times;
};
} // namespace

void AddComparison(const Comparison &c) { Comparisons().push_back(c); }

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    InitNumberFormat();
    benchmark::Initialize(&argc, argv);
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-44s %-40s %10s %8s  %s\n", "subject", "reference", "ratio", "target",
                "result");
    std::map<std::string, std::pair<double, int>> geo;   // group -> (sum of logs, count)
    for (const Comparison &c : Comparisons()) {
        auto s = reporter.Times.find(c.Subject);
        auto r = reporter.Times.find(c.Reference);
        // Rows whose subject or reference did not run, for example because of a filter or an
        // error, print nothing and add nothing to any mean.
        if (s == reporter.Times.end() || r == reporter.Times.end())
            continue;
        // A subject at 60 ns and a reference at 40 ns give 1.5, which meets a MaxRatio of 1.5.
        const double ratio = s->second / r->second;
        if (c.MaxRatio > 0)
            std::printf("%-44s %-40s %10.3f %8.2f  %s %s\n", c.Subject.c_str(),
                        c.Reference.c_str(), ratio, c.MaxRatio,
                        ratio <= c.MaxRatio ? "met" : "MISSED", c.Note.c_str());
        else
            std::printf("%-44s %-40s %10.3f %8s  for scale\n", c.Subject.c_str(),
                        c.Reference.c_str(), ratio, "-");
        // Only rows with a note join a group, so rows with an empty note, which are shown for
        // scale, stay out of every mean.
        if (!c.Note.empty()) {
            auto &g = geo[c.Note];
            g.first += std::log(ratio);
            g.second += 1;
        }
    }
    for (const auto &[group, g] : geo) {
        // A group with one row prints no mean. Ratios of 1.2 and 0.8 give exp((ln 1.2 + ln 0.8) /
        // 2), which is about 0.98.
        if (g.second > 1)
            std::printf("geometric mean of ratios %-24s %10.3f  (target: at most 1)\n",
                        group.c_str(), std::exp(g.first / g.second));
    }
    benchmark::Shutdown();
    return 0;
}
