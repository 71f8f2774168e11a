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
        pairs_.push_back({std::move(subject), std::move(baseline), std::move(label)});
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            cpu_[r.benchmark_name()] = r.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const Pair& p : pairs_) {
            auto s = cpu_.find(p.subject);
            auto b = cpu_.find(p.baseline);
            if (s != cpu_.end() && b != cpu_.end() && s->second > 0)
                std::printf("ratio %-50s %10.2f  (%s vs %s)\n", p.label.c_str(), b->second / s->second,
                            p.subject.c_str(), p.baseline.c_str());
        }
    }

private:
    struct Pair {
        std::string subject, baseline, label;
    };
    std::vector<Pair> pairs_;
    std::map<std::string, double> cpu_;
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
