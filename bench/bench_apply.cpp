// Apply over 1,000,000 generated records with 10, 1,000 and 10,000 set values, and the preview of
// 10,000, against the floor of one pass that compares every record's text with one name.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "BenchSupport.h"
#include "DeathFileGen.h"
#include "data/EditHistory.h"
#include "data/RecordFile.h"
#include "data/SourceEdits.h"
#include "tests/unit/support/StoreAtOnce.h"

using namespace knv;

namespace {

constexpr std::int64_t Records = 1'000'000;

struct TData {
    std::string bytes;              // the generated file
    std::vector<std::string> names; // distinct exact source texts, sorted
};

const TData& Data() {
    static const TData data = [] {
        TData d;
        d.bytes = gen::GenerateDeathFile({Records, 100'000, 7, 0});
        std::unordered_map<std::string, int> seen;
        for (std::int64_t n = 0; n < Records; ++n) {
            TDeathRecord rec;
            std::memcpy(&rec, d.bytes.data() + n * DeathRecordSize, DeathRecordSize);
            if (Classify(rec) == KindSource) seen.emplace(SourceText(rec), 0);
        }
        for (const auto& [text, unused] : seen)
            d.names.push_back(text);
        std::sort(d.names.begin(), d.names.end());
        return d;
    }();
    return data;
}

// The generated file in a folder of its own, for as long as the benchmarks run.
class TDataFolder {
  public:
    TDataFolder()
        : path_(std::filesystem::temp_directory_path() /
                ("knv-bench-apply-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path_);
        std::ofstream out(path_ / "DEATHS.DTA", std::ios::binary);
        out.write(Data().bytes.data(), static_cast<std::streamsize>(Data().bytes.size()));
    }
    ~TDataFolder() { std::filesystem::remove_all(path_); }
    std::string Folder() const { return path_.string() + "/"; }

  private:
    std::filesystem::path path_;
};

const TDataFolder& DataFolder() {
    static const TDataFolder folder;
    return folder;
}

// The generated file read as the window reads it, into deaths and sources (emptied first):
// the list's entries come in the locale's order with the case variants counted under one name.
void Load(TDeathList& deaths, TStringListEx& sources) {
    const TFileResult r = ReadDeathFile(DataFolder().Folder(), deaths, sources);
    if (r.Aborted()) {
        std::fprintf(stderr, "cannot read the generated file back: %s\n", r.Message.c_str());
        std::exit(1);
    }
}

void LoadRecords(TDeathList& deaths) {
    TStringListEx sources;
    Load(deaths, sources);
}

// `edits` set values spread over the loaded list. Every 50th value names a later edited entry,
// so some records are rewritten twice.
void SetValues(TStringListEx& list, int edits) {
    const auto count = static_cast<std::size_t>(list.Count());
    const std::size_t step = count / static_cast<std::size_t>(edits);
    TValueChanges values;
    for (std::size_t i = 0; i < count; ++i) {
        if (i % step != 0 || i / step >= static_cast<std::size_t>(edits)) continue;
        const std::size_t later = i + 3 * step;
        values.Set(static_cast<int>(i), (i / step) % 50 == 1 && later < count
                                            ? MakeNewValue(list.EntryName(static_cast<int>(later)))
                                            : MakeNewValue("Edited source " + std::to_string(i)));
    }
    StoreValues(list, values);
}

// Both benchmarks load the records afresh before each timed step, so both start alike.
void BM_Floor_OnePassOneName(benchmark::State& state) {
    const std::string& name = Data().names[Data().names.size() / 2];
    TDeathList deaths;
    for (auto _ : state) {
        state.PauseTiming();
        LoadRecords(deaths);
        state.ResumeTiming();
        ReplaceSourceText(deaths, name, "Edited source");
        benchmark::ClobberMemory();
    }
}

// Records and list loaded together, as the window loads them.
void BM_Apply(benchmark::State& state) {
    TStringListEx sources;
    TDeathList deaths;
    for (auto _ : state) {
        state.PauseTiming();
        Load(deaths, sources);
        SetValues(sources, static_cast<int>(state.range(0)));
        state.ResumeTiming();
        ApplyChanges(sources, deaths);
        benchmark::ClobberMemory();
    }
}

// The preview reads the records as they are: loaded once.
void BM_Preview(benchmark::State& state) {
    TStringListEx sources;
    TDeathList deaths;
    Load(deaths, sources);
    SetValues(sources, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TApplyPreview preview = PreviewChanges(sources, deaths);
        benchmark::DoNotOptimize(preview);
    }
}

// Each timed step of the floor and of Apply follows a load of the whole file, untimed: a few
// steps each, rather than as many as fill the library's usual minimum time.
BENCHMARK(BM_Floor_OnePassOneName)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_Preview)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Apply)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace

int main(int argc, char** argv) {
    bench::InitBenchmarks(argc, argv);
    DataFolder(); // generated and written before any timing
    bench::TBestTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& t = reporter.best;
    const auto floor = t.find("BM_Floor_OnePassOneName");
    if (floor == t.end() || floor->second <= 0) return 0;
    for (const char* n : {"10", "1000", "10000"}) {
        const auto it = t.find(std::string("BM_Apply/") + n);
        if (it == t.end()) continue;
        const double ratio = it->second / floor->second;
        if (std::string(n) == "10000")
            std::printf("target apply_10000_values_vs_one_pass ratio %.2f limit 3\n", ratio);
        else
            std::printf("info apply_%s_values_vs_one_pass ratio %.2f\n", n, ratio);
    }
    const auto preview = t.find("BM_Preview/10000");
    if (preview != t.end())
        std::printf("target preview_10000_values_vs_one_pass ratio %.2f limit 3\n",
                    preview->second / floor->second);
    return 0;
}
