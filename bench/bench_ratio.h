#pragma once
// A console reporter that also prints the ratio of pairs of benchmarks
// measured in the same run ("subject" against "baseline").
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Adds a pair: the ratio printed is baseline time / subject time
    // (above 1: the subject is faster).
    void AddPair(std::string subject, std::string baseline, std::string label)
    {
        pairs_.push_back({std::move(subject), std::move(baseline), std::move(label), false});
    }
    // The same by wall-clock time (for benchmarks whose work is spread over
    // threads, where the calling thread's CPU time tells little).
    void AddWallPair(std::string subject, std::string baseline, std::string label)
    {
        pairs_.push_back({std::move(subject), std::move(baseline), std::move(label), true});
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            cpu_[r.benchmark_name()] = r.GetAdjustedCPUTime();
            wall_[r.benchmark_name()] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const Pair& p : pairs_) {
            const std::map<std::string, double>& times = p.wall ? wall_ : cpu_;
            auto s = times.find(p.subject);
            auto b = times.find(p.baseline);
            if (s == times.end() || b == times.end() || !(s->second > 0)) continue;
            // Two decimals, or three figures for a ratio below 0.1, which
            // two decimals would show as 0.00 or 0.01.
            const double ratio = b->second / s->second;
            std::printf(ratio < 0.1 ? "ratio %-50s %10.3g  (%s vs %s%s)\n" : "ratio %-50s %10.2f  (%s vs %s%s)\n",
                        p.label.c_str(), ratio, p.subject.c_str(), p.baseline.c_str(), p.wall ? ", wall-clock" : "");
        }
    }

private:
    struct Pair {
        std::string subject, baseline, label;
        bool wall;
    };
    std::vector<Pair> pairs_;
    std::map<std::string, double> cpu_, wall_;
};

// Runs every benchmark of the file, then prints the ratios of the pairs
// that setup adds; what main() returns.
template <class Setup>
int RunRatioBenchmarks(int argc, char** argv, Setup setup)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    setup(reporter);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

// main() for a benchmark file that needs no application object.
#define KV_BENCH_MAIN(setup) \
    int main(int argc, char** argv) { return RunRatioBenchmarks(argc, argv, setup); }
