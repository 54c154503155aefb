#pragma once

// Timing and reporting shared by the benchmark programs: every figure is the
// median of several runs, printed on one BENCH line beside its baseline.

#include "common/error.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace molvik::bench {

inline double millisecondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

inline void report(const char* name, double value, double baseline, const char* unit = "ms")
{
    std::printf("BENCH %s value=%.3f baseline=%.3f ratio=%.3f unit=%s\n", name, value, baseline,
                baseline > 0 ? value / baseline : 0.0, unit);
    std::fflush(stdout);
}

inline void report(const char* name, const std::vector<double>& values, const std::vector<double>& baselines,
                   const char* unit = "ms")
{
    report(name, median(values), median(baselines), unit);
}

// Figures named on the command line run; without a filter every one does.
inline bool selected(const char* name, int argc, char** argv)
{
    return argc < 2 || QString::fromLatin1(name).contains(QString::fromLocal8Bit(argv[1]));
}

template <typename Fixture>
using Figure = std::pair<const char*, void (*)(Fixture&)>;

// Runs the selected figures over one fixture, made only when any is
// selected; the program's exit code.
template <typename Fixture>
int runFigures(int argc, char** argv, const std::vector<Figure<Fixture>>& figures)
{
    bool any = false;
    for (const auto& figure : figures)
        any = any || selected(figure.first, argc, argv);
    if (!any)
        return 0;
    try {
        Fixture fixture;
        for (const auto& [name, run] : figures)
            if (selected(name, argc, argv))
                run(fixture);
    } catch (const Error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}

}  // namespace molvik::bench
