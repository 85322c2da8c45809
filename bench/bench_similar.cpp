// Grouping the similar sources of a loaded 1,000,000-record file by each method, against the
// load of that file: the dialog groups all entries when no search is in force.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <numeric>
#include <string>
#include <unistd.h>
#include <vector>

#include "BenchSupport.h"
#include "DeathFileGen.h"
#include "data/RecordFile.h"
#include "data/similar/SimilarSources.h"

namespace fs = std::filesystem;
using namespace knv;

namespace {

// Times four grouping methods on one generated record file and prints each time as a ratio to that
// of loading the file. Folder creates the file on its first call, and Loaded reads it once into
// lists that the BM_Similar runs share, while BM_Load reads it afresh in each iteration. main
// looks the times up by benchmark name once the runs are over and the folder is removed.
constexpr std::int64_t kRecords = 1000000;

// The static's initializer writes the file once. The process id in the name keeps runs at the same
// time in separate folders.
const std::string& Folder() {
    static const std::string folder = [] {
        const fs::path dir =
            fs::temp_directory_path() / ("knv-bench-similar-" + std::to_string(getpid()));
        fs::create_directories(dir);
        gen::WriteDeathFile((dir / DeathFileName).string(), {kRecords, kRecords / 10, 42, 0});
        return dir.string() + "/";
    }();
    return folder;
}

// The list as the window has it after opening the file.
struct TLoaded {
    TDeathList deaths;
    TStringListEx sources;
    std::vector<int> entries;
    TLoaded() {
        ReadDeathFile(Folder(), deaths, sources);
        entries.resize(static_cast<std::size_t>(sources.Count()));
        // Entry numbers 0 to Count() - 1, so that grouping covers the whole list.
        std::iota(entries.begin(), entries.end(), 0);
    }
};

const TLoaded& Loaded() {
    static const TLoaded loaded;
    return loaded;
}

void BM_Load(benchmark::State& state) {
    for (auto _ : state) {
        TDeathList deaths;
        TStringListEx sources;
        TFileResult r = ReadDeathFile(Folder(), deaths, sources);
        if (r.Aborted()) state.SkipWithError(r.Message.c_str());
        benchmark::DoNotOptimize(sources.Count());
        state.PauseTiming();
        // Emptying the lists is no part of a load, so the clock is stopped before their
        // destructors could do it in measured time.
        deaths.Clear();
        sources.Clear();
        state.ResumeTiming();
    }
}

void BM_Similar(benchmark::State& state) {
    // Fetched ahead of the loop, so that reading the file is not timed.
    const TLoaded& l = Loaded();
    static const TTextFolder folder;
    const auto method = static_cast<TSimilarMethod>(state.range(0));
    const int size = static_cast<int>(state.range(1));
    std::size_t groups = 0;
    for (auto _ : state) {
        std::vector<TSimilarGroup> found;
        FindSimilarGroups(l.sources, l.entries, method, size, folder, found);
        groups = found.size();
        benchmark::DoNotOptimize(groups);
    }
    state.counters["groups"] = static_cast<double>(groups);
    state.counters["texts"] = static_cast<double>(l.entries.size());
}

BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
// Both arguments become part of the benchmark's name, as in BM_Similar/1/2, and main searches by
// these names: a renumbered method or another size must be changed there too.
BENCHMARK(BM_Similar)
    ->Args({static_cast<int>(TSimilarMethod::Fingerprint), 0})
    ->Args({static_cast<int>(TSimilarMethod::NgramFingerprint), 2})
    ->Args({static_cast<int>(TSimilarMethod::EditDistance), 2})
    ->Args({static_cast<int>(TSimilarMethod::Phonetic), 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    bench::InitBenchmarks(argc, argv);
    bench::TBestTimes collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    // Folder() ends in a slash, so parent_path() only strips that: /tmp/x/ gives /tmp/x, not /tmp.
    fs::remove_all(fs::path(Folder()).parent_path());
    auto t = [&](const std::string& name) {
        auto it = collector.best.find(name);
        return it == collector.best.end() ? -1.0 : it->second;
    };
    // A time that was not found is -1, and its ratio then prints as -1.00.
    auto ratio = [](double a, double b) { return (a < 0 || b <= 0) ? -1.0 : a / b; };
    const double load = t("BM_Load");
    std::printf("target similar_fingerprint_1m_vs_load ratio %.2f limit 0.5\n",
                ratio(t("BM_Similar/0/0"), load));
    std::printf("target similar_ngram_1m_vs_load ratio %.2f limit 1\n",
                ratio(t("BM_Similar/1/2"), load));
    std::printf("target similar_edit_distance2_1m_vs_load ratio %.2f limit 3\n",
                ratio(t("BM_Similar/2/2"), load));
    std::printf("target similar_phonetic_1m_vs_load ratio %.2f limit 0.5\n",
                ratio(t("BM_Similar/3/0"), load));
    std::printf("info similar_1m_ms load %.1f fingerprint %.1f ngram2 %.1f edit_distance2 %.1f "
                "phonetic %.1f distinct_texts %zu\n",
                load, t("BM_Similar/0/0"), t("BM_Similar/1/2"), t("BM_Similar/2/2"),
                t("BM_Similar/3/0"), Loaded().entries.size());
    return 0;
}
