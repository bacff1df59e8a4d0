#pragma once

// Prints Google Benchmark's usual table and keeps each benchmark's time per iteration, so that a
// program can print the ratio of a measured benchmark to its lean reference at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace arvo::bench
{
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
            // With repetitions the median stands for the benchmark: the machine may be shared.
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                times[run.run_name.str()] = run.GetAdjustedRealTime() * timeUnitFactor (run.time_unit);
        ConsoleReporter::ReportRuns (runs);
    }

    /** measured / reference, or 0 when either did not run. */
    double ratio (const std::string& measured, const std::string& reference) const
    {
        const auto m = times.find (measured), r = times.find (reference);
        return (m == times.end() || r == times.end() || r->second <= 0.0) ? 0.0 : m->second / r->second;
    }

    void printRatio (const char* what, const std::string& measured, const std::string& reference, double target) const
    {
        if (const auto value = ratio (measured, reference); value > 0.0)
            std::printf ("ratio %s: %.3f (target at most %.1f: %s)\n", what, value, target, value <= target ? "met" : "NOT met");
    }

    /** measured / (first + second), or 0 when any of them did not run. */
    double ratioToSum (const std::string& measured, const std::string& first, const std::string& second) const
    {
        const auto m = times.find (measured), a = times.find (first), b = times.find (second);
        if (m == times.end() || a == times.end() || b == times.end() || a->second + b->second <= 0.0)
            return 0.0;
        return m->second / (a->second + b->second);
    }

    void printRatioToSum (const char* what, const std::string& measured, const std::string& first, const std::string& second,
                          double target) const
    {
        if (const auto value = ratioToSum (measured, first, second); value > 0.0)
            std::printf ("ratio %s: %.3f (target at most %.1f: %s)\n", what, value, target, value <= target ? "met" : "NOT met");
    }

    /** A comparison without a target, printed beside the ratios. */
    void printComparison (const char* what, const std::string& measured, const std::string& reference) const
    {
        if (const auto value = ratio (measured, reference); value > 0.0)
            std::printf ("compare %s: %.3f\n", what, value);
    }

private:
    static double timeUnitFactor (benchmark::TimeUnit unit)
    {
        switch (unit)
        {
            case benchmark::kSecond:      return 1e9;
            case benchmark::kMillisecond: return 1e6;
            case benchmark::kMicrosecond: return 1e3;
            default:                      return 1.0;
        }
    }

    std::map<std::string, double> times;
};

/** The shared main: runs the benchmarks, then lets the program print its ratios. */
template <typename PrintRatios>
int runWithRatios (int argc, char** argv, PrintRatios&& printRatios)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    printRatios (reporter);
    return 0;
}
} // namespace arvo::bench
