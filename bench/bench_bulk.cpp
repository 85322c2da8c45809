// Replace on every entry of the 1,000,000-record file (Replace All with no search in force, one
// undo step), against the load of the same file, timed in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "BenchSupport.h"
#include "DeathFileGen.h"
#include "data/BulkEdits.h"
#include "data/RecordFile.h"

namespace fs = std::filesystem;
using namespace knv;

namespace {

constexpr std::int64_t Records = 1'000'000;
// Found in most texts, in either case: nearly every entry gets a new value.
const TReplaceRequest Request{"a", "4", false, false};

const fs::path& Folder() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("knv-bench-bulk-" + std::to_string(getpid()));
        fs::create_directories(d);
        gen::WriteDeathFile((d / DeathFileName).string(), {Records, Records / 10, 42, 0});
        return d;
    }();
    return dir;
}

std::string FolderText() {
    return Folder().string() + "/";
}

void BM_Load(benchmark::State& state) {
    const std::string folder = FolderText();
    for (auto _ : state) {
        TDeathList deaths;
        TStringListEx sources;
        TFileResult r = ReadDeathFile(folder, deaths, sources);
        if (r.Aborted()) state.SkipWithError(r.Message.c_str());
        benchmark::DoNotOptimize(sources.Count());
        state.PauseTiming();
        deaths.Clear();
        sources.Clear();
        state.ResumeTiming();
    }
}

// The loaded list as the window holds it, and every entry shown.
struct TLoaded {
    TDeathList deaths;
    TStringListEx sources;
    std::vector<int> rows;
    TLoaded() {
        ReadDeathFile(FolderText(), deaths, sources);
        for (int i = 0; i < sources.Count(); ++i)
            rows.push_back(i);
    }
};

TLoaded& Loaded() {
    static TLoaded loaded;
    return loaded;
}

void BM_ReplaceAll(benchmark::State& state) {
    TLoaded& l = Loaded();
    int changed = 0;
    for (auto _ : state) {
        TEditHistory history;
        TValueChanges changes;
        const TBulkOutcome r = TransformValues(
            l.sources, l.rows, [](std::string_view t) { return ReplaceText(t, Request); }, changes);
        const std::vector<TValueChange>& kept = history.Store(l.sources, changes);
        changed = r.Changed;
        benchmark::DoNotOptimize(kept.data());
        state.PauseTiming(); // back to the loaded values for the next iteration
        history.Undo(l.sources);
        state.ResumeTiming();
    }
    state.counters["changed"] = changed;
}

BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_ReplaceAll)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    bench::InitBenchmarks(argc, argv);
    Loaded();
    std::printf("%d texts\n", Loaded().sources.Count());
    bench::TBestTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    fs::remove_all(Folder());
    const auto load = reporter.best.find("BM_Load");
    const auto replace = reporter.best.find("BM_ReplaceAll");
    if (load == reporter.best.end() || replace == reporter.best.end() || load->second <= 0)
        return 1;
    std::printf("info replace_1m_ms %.1f load_1m_ms %.1f\n", replace->second, load->second);
    std::printf("target replace_1m_vs_load ratio %.2f limit 0.5\n", replace->second / load->second);
    return 0;
}
