// What every benchmark program shares: plain console output with heap settings that let
// iterations reuse memory, and the best CPU time of each benchmark over its runs.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <malloc.h>

#include <map>
#include <string>
#include <vector>

namespace knv::bench {

// Large blocks come from the heap and stay there, so iterations reuse their memory as a
// long-running program does, instead of paying first-touch page faults for every fresh block
// (very slow on virtual machines). Colour codes are turned off: they would hide the "target"
// lines from a line-start search.
// Every benchmark runs warm and repeated: iterations for at least 0.3 s are thrown away first
// (a cold first load pays for page faults and cache misses a running program has paid already),
// then five repetitions (each of the library's usual minimum time), so that even the slowest size
// is timed several times and the best of them is kept. The repetitions of all the benchmarks run
// in a random order, so that a target and its floor are timed over the same stretch of the run:
// on a shared machine the speed of memory drifts by a quarter between minutes, which timed one
// after the other moved a ratio as much. Flags given on the command line come later and win.
inline void InitBenchmarks(int argc, char** argv) {
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    static std::vector<char*> args;
    static char noColour[] = "--benchmark_color=false";
    static char warmUp[] = "--benchmark_min_warmup_time=0.3";
    static char repetitions[] = "--benchmark_repetitions=5";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.assign(argv, argv + argc);
    args.insert(args.begin() + 1, {noColour, warmUp, repetitions, interleave});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
}

// Keeps each benchmark's best time per iteration, by "function" or "function/args": on a shared
// machine the best run is the one least disturbed by others. The time is the CPU time, or the
// wall time for a benchmark that asks for it (work on several threads); `cpu` keeps the CPU time
// of every benchmark.
class TBestTimes : public benchmark::ConsoleReporter {
  public:
    TBestTimes() : ConsoleReporter(OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            const std::string name =
                r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
            const double wall = r.GetAdjustedRealTime(), processor = r.GetAdjustedCPUTime();
            Keep(best, name, r.run_name.time_type.empty() ? processor : wall);
            Keep(cpu, name, processor);
            for (const auto& [counter, value] : r.counters)
                counters[name + ":" + counter].push_back(value.value);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> best;
    std::map<std::string, double> cpu;
    // Every repetition's value of each counter, by "function/args:counter".
    std::map<std::string, std::vector<double>> counters;

    // The median of a counter's values over the repetitions, or -1 when there are none.
    double Median(const std::string& key) const {
        auto it = counters.find(key);
        if (it == counters.end() || it->second.empty()) return -1;
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

  private:
    static void Keep(std::map<std::string, double>& times, const std::string& name, double t) {
        auto [it, added] = times.try_emplace(name, t);
        if (!added && t < it->second) it->second = t;
    }
};

} // namespace knv::bench
