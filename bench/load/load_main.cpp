// knv-load: loads DEATHS.DTA from a folder as the window's open does, the given number of times
// (default 1), and prints each load's wall time and the best. For profilers (callgrind, perf) and
// for timing the same load natively and under Wine.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#if defined(__linux__)
#include <malloc.h>
#endif

#include "data/RecordFile.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: knv-load FOLDER/ [loads]\n");
        return 2;
    }
#if defined(__linux__)
    // As in the benchmarks: freed blocks stay in the heap, so a repeated load reuses memory.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
    const std::string folder = argv[1];
    const int loads = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    double best = -1;
    for (int k = 0; k < loads; ++k) {
        knv::TDeathList deaths;
        knv::TStringListEx sources;
        const auto start = std::chrono::steady_clock::now();
        knv::TFileResult r = knv::ReadDeathFile(folder, deaths, sources);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        if (r.Aborted()) {
            std::fprintf(stderr, "%s\n", r.Message.c_str());
            return 1;
        }
        if (best < 0 || ms < best) best = ms;
        std::printf("load %d: %d records, %d distinct texts, %.1f ms\n", k + 1, deaths.Count(),
                    sources.Count(), ms);
    }
    std::printf("best_ms %.1f\n", best);
    return 0;
}
