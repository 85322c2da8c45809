// The recovery journal on the 1,000,000-record file: one bulk step that changes every one of its
// source texts, written and flushed to a new journal, and that journal read back into the list
// as a restore stores it; each against the load of the same file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <deque>
#include <memory>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "BenchSupport.h"
#include "DeathFileGen.h"
#include "data/ChangeList.h"
#include "data/EditHistory.h"
#include "data/RecordFile.h"
#include "data/RecoveryJournal.h"
#include "data/SourceEdits.h"

namespace fs = std::filesystem;
using namespace knv;

namespace {

constexpr std::int64_t Records = 1'000'000;

const fs::path& Root() {
    static const fs::path root =
        fs::temp_directory_path() / ("knv-bench-journal-" + std::to_string(getpid()));
    return root;
}

std::string DataFolder() {
    const fs::path dir = Root() / "data";
    if (!fs::exists(dir / DeathFileName)) {
        fs::create_directories(dir);
        gen::WriteDeathFile((dir / DeathFileName).string(), {Records, Records / 10, 42, 0});
    }
    return dir.string() + "/";
}

std::string JournalPath() {
    return (Root() / "Recovery" / "journal.knvj").string();
}

void Load(TDeathList& deaths, TStringListEx& sources) {
    ReadDeathFile(DataFolder(), deaths, sources);
}

// The step a bulk edit of every text keeps: each entry's value, as the history holds it.
std::vector<TValueChange> EveryText(const TStringListEx& sources) {
    std::vector<TValueChange> step(static_cast<std::size_t>(sources.Count()));
    for (int i = 0; i < sources.Count(); ++i) {
        step[static_cast<std::size_t>(i)].Entry = i;
        step[static_cast<std::size_t>(i)].After = MakeNewValue("Edited " + std::to_string(i));
    }
    return step;
}

// What the window does with a kept step: the entries' names beside their values, one write.
bool WriteStep(TRecoveryJournal& journal, const TStringListEx& sources,
               const std::vector<TValueChange>& step) {
    std::deque<std::string> copies;
    int error = 0;
    return journal.Write(1, StepValues(sources, step, false, copies), error);
}

void BM_Load(benchmark::State& state) {
    for (auto _ : state) {
        TDeathList deaths;
        TStringListEx sources;
        Load(deaths, sources);
        benchmark::DoNotOptimize(sources.Count());
        state.PauseTiming();
        deaths.Clear();
        sources.Clear();
        state.ResumeTiming();
    }
}

void BM_JournalEveryText(benchmark::State& state) {
    TDeathList deaths;
    TStringListEx sources;
    Load(deaths, sources);
    const std::vector<TValueChange> step = EveryText(sources);
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(JournalPath());
        TRecoveryJournal journal;
        TJournalRead found;
        int error = 0;
        journal.Start(JournalPath(), {DataFolder(), 0, 0}, found, error);
        state.ResumeTiming();
        if (!WriteStep(journal, sources, step)) state.SkipWithError("the journal was not written");
    }
}

void BM_RestoreEveryText(benchmark::State& state) {
    TDeathList deaths;
    TStringListEx loaded;
    Load(deaths, loaded);
    {
        fs::remove(JournalPath());
        TRecoveryJournal journal;
        TJournalRead found;
        int error = 0;
        journal.Start(JournalPath(), {DataFolder(), 0, 0}, found, error);
        WriteStep(journal, loaded, EveryText(loaded));
    }
    for (auto _ : state) {
        // What the round makes is made and dropped outside the timing.
        state.PauseTiming();
        auto sources = std::make_unique<TStringListEx>(loaded);
        auto journal = std::make_unique<TRecoveryJournal>();
        auto found = std::make_unique<TJournalRead>();
        auto changes = std::make_unique<TValueChanges>();
        auto history = std::make_unique<TEditHistory>();
        state.ResumeTiming();
        int error = 0;
        if (journal->Start(JournalPath(), {DataFolder(), 0, 0}, *found, error) !=
            TRecoveryJournal::TStart::Found) {
            state.SkipWithError("the journal was not found");
            break;
        }
        ImportValues(*sources, found->Values.Pairs(), *changes);
        history->Store(*sources, *changes);
        benchmark::DoNotOptimize(sources->Count());
        // The journal is closed, not removed: the next round reads it again.
        state.PauseTiming();
        journal.reset();
        found.reset();
        changes.reset();
        history.reset();
        sources.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3);
BENCHMARK(BM_JournalEveryText)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3);
BENCHMARK(BM_RestoreEveryText)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3);

} // namespace

int main(int argc, char** argv) {
    bench::InitBenchmarks(argc, argv);
    DataFolder(); // generated before any timing
    bench::TBestTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    fs::remove_all(Root());
    const auto& t = reporter.best;
    const auto load = t.find("BM_Load");
    if (load == t.end() || load->second <= 0) return 1;
    for (const auto& [name, target, limit] :
         {std::tuple{"BM_JournalEveryText", "journal_125k_values_vs_load", 0.3},
          std::tuple{"BM_RestoreEveryText", "restore_125k_values_vs_load", 0.5}}) {
        const auto it = t.find(name);
        if (it == t.end()) continue;
        std::printf("target %s ratio %.2f limit %.1f\n", target, it->second / load->second, limit);
    }
    return 0;
}
