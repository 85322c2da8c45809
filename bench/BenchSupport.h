// What every benchmark program shares: plain console output with heap settings that let
// iterations reuse memory, and the best CPU time of each benchmark over its runs.
#pragma once

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <map>
#include <string>
#include <vector>

namespace knv::bench {

// Large blocks come from the heap and stay there, so iterations reuse their memory as a
// long-running program does, instead of paying first-touch page faults for every fresh block
// (very slow on virtual machines). Colour codes are turned off: they would hide the "target"
// lines from a line-start search.
inline void InitBenchmarks(int argc, char** argv) {
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    static std::vector<char*> args;
    static char noColour[] = "--benchmark_color=false";
    args.assign(argv, argv + argc);
    args.insert(args.begin() + 1, noColour);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
}

// Keeps each benchmark's best CPU time per iteration, by "function" or "function/args": on a
// shared machine the best run is the one least disturbed by others.
class TBestTimes : public benchmark::ConsoleReporter {
  public:
    TBestTimes() : ConsoleReporter(OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            const std::string name =
                r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
            const double t = r.GetAdjustedCPUTime();
            auto [it, added] = best.try_emplace(name, t);
            if (!added && t < it->second) it->second = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> best;
};

} // namespace knv::bench
