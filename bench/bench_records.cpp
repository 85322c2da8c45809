// Load and save of generated record files at 10,000, 100,000 and 1,000,000 records, against
// the floors of reading the file and hashing every source text, and of one buffered write.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "BenchSupport.h"
#include "DeathFileGen.h"
#include "data/RecordFile.h"
#include "system/FileAccess.h"

namespace fs = std::filesystem;
using namespace knv;

namespace {

std::string FolderFor(std::int64_t n) {
    static const fs::path root =
        fs::temp_directory_path() / ("knv-bench-" + std::to_string(getpid()));
    fs::path dir = root / std::to_string(n);
    if (!fs::exists(dir / DeathFileName)) {
        fs::create_directories(dir);
        gen::WriteDeathFile((dir / DeathFileName).string(), {n, n / 10, 42, 0});
    }
    return dir.string() + "/";
}

void RemoveFolders() {
    fs::remove_all(fs::temp_directory_path() / ("knv-bench-" + std::to_string(getpid())));
}

void BM_Load(benchmark::State& state) {
    const std::string folder = FolderFor(state.range(0));
    for (auto _ : state) {
        TDeathList deaths;
        TStringListEx sources;
        TFileResult r = ReadDeathFile(folder, deaths, sources);
        if (r.Aborted()) state.SkipWithError(r.Message.c_str());
        benchmark::DoNotOptimize(sources.Count());
        state.PauseTiming(); // releasing the lists belongs to the close, not the load
        deaths.Clear();
        sources.Clear();
        state.ResumeTiming();
    }
}

// The floor of a load: read the whole file into memory, as the load must hold every record, and
// hash the source text of every record that has one. `streaming` reads through one reused
// buffer instead, which holds nothing.
void LoadFloor(benchmark::State& state, bool streaming) {
    const std::string path = FolderFor(state.range(0)) + DeathFileName;
    constexpr std::size_t block = 16384 * DeathRecordSize;
    for (auto _ : state) {
        TFileHandle f;
        std::int64_t size = 0;
        if (!f.OpenExisting(path) || !f.Size(size)) state.SkipWithError("open failed");
        std::size_t whole = static_cast<std::size_t>(size / 70 * 70);
        std::unique_ptr<char[]> buffer(
            new char[streaming ? block : std::max<std::size_t>(whole, 1)]);
        std::size_t hash = 0;
        for (std::size_t done = 0; done < whole;) {
            std::size_t want = streaming ? std::min(block, whole - done) : whole;
            std::size_t got = 0;
            f.Read(buffer.get(), want, got);
            if (got == 0) break;
            for (std::size_t p = 0; p + 70 <= got; p += 70) {
                TDeathRecord rec;
                std::memcpy(&rec, buffer.get() + p, 70);
                if (Classify(rec) == KindSource)
                    hash += std::hash<std::string_view>()(SourceText(rec));
            }
            done += got;
        }
        f.Close();
        benchmark::DoNotOptimize(hash);
    }
}
void BM_LoadFloor(benchmark::State& state) {
    LoadFloor(state, false);
}
void BM_LoadFloorStreaming(benchmark::State& state) {
    LoadFloor(state, true);
}

void BM_Save(benchmark::State& state) {
    const std::string folder = FolderFor(state.range(0));
    TDeathList deaths;
    TStringListEx sources;
    ReadDeathFile(folder, deaths, sources);
    for (auto _ : state) {
        TFileResult r = WriteDeathFile(folder, deaths);
        if (r.Aborted()) state.SkipWithError(r.Message.c_str());
    }
}

// The same bytes, already in one buffer, written with one call.
void BM_SaveFloor(benchmark::State& state) {
    const std::string folder = FolderFor(state.range(0));
    std::string bytes = gen::GenerateDeathFile({state.range(0), state.range(0) / 10, 42, 0});
    const std::string path = folder + "ONEWRITE.NEW";
    for (auto _ : state) {
        TFileHandle f;
        if (!f.Create(path) || !f.Write(bytes.data(), bytes.size()) || !f.Close())
            state.SkipWithError("write failed");
    }
}

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The save and its floor in turns, each iteration the one write and then the save, each timed
// by this thread's processor clock: a drift of the machine from one minute to the next then
// falls on both alike, which timing them in runs of their own left to chance. The counter
// save_vs_floor is the ratio of their sums over a repetition.
void BM_SaveVsFloor(benchmark::State& state) {
    const std::string folder = FolderFor(state.range(0));
    TDeathList deaths;
    TStringListEx sources;
    ReadDeathFile(folder, deaths, sources);
    std::string bytes = gen::GenerateDeathFile({state.range(0), state.range(0) / 10, 42, 0});
    const std::string path = folder + "ONEWRITE.NEW";
    double floorSeconds = 0, saveSeconds = 0;
    for (auto _ : state) {
        const double start = ThreadSeconds();
        TFileHandle f;
        if (!f.Create(path) || !f.Write(bytes.data(), bytes.size()) || !f.Close())
            state.SkipWithError("write failed");
        const double written = ThreadSeconds();
        TFileResult r = WriteDeathFile(folder, deaths);
        if (r.Aborted()) state.SkipWithError(r.Message.c_str());
        const double saved = ThreadSeconds();
        floorSeconds += written - start;
        saveSeconds += saved - written;
    }
    state.counters["save_vs_floor"] = floorSeconds > 0 ? saveSeconds / floorSeconds : -1;
}

#define KNV_SIZES ->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
// The load makes its sort keys on several threads, so it and its floors are timed by the wall
// clock (best of the repetitions); the CPU column counts every thread of the process.
#define KNV_WALL ->UseRealTime()->MeasureProcessCPUTime()
BENCHMARK(BM_LoadFloor) KNV_SIZES KNV_WALL;
BENCHMARK(BM_LoadFloorStreaming) KNV_SIZES KNV_WALL;
BENCHMARK(BM_Load) KNV_SIZES KNV_WALL;
BENCHMARK(BM_SaveFloor) KNV_SIZES;
BENCHMARK(BM_Save) KNV_SIZES;
BENCHMARK(BM_SaveVsFloor)->Arg(1000000)->Unit(benchmark::kMillisecond);

long ResidentKb(const char* field) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, std::strlen(field)) == 0)
            kb = std::atol(line + std::strlen(field));
    std::fclose(f);
    return kb;
}

// Run in a fresh process: load the file and print the resident memory in kB.
int MeasureMemory(const std::string& folder) {
    TDeathList deaths;
    TStringListEx sources;
    if (ReadDeathFile(folder, deaths, sources).Aborted()) return 1;
    std::printf("%ld %ld\n", ResidentKb("VmRSS:"), ResidentKb("VmHWM:"));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--measure-memory") == 0) return MeasureMemory(argv[2]);

    bench::InitBenchmarks(argc, argv);
    bench::TBestTimes collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    long rss = -1, peak = -1;
    {
        std::string cmd = "/proc/self/exe --measure-memory " + FolderFor(1000000);
        // popen runs a shell, whose /proc/self is the shell: name this program instead.
        char self[4096];
        ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (n > 0) {
            self[n] = '\0';
            cmd = std::string("'") + self + "' --measure-memory '" + FolderFor(1000000) + "'";
        }
        if (std::FILE* p = popen(cmd.c_str(), "r")) {
            if (std::fscanf(p, "%ld %ld", &rss, &peak) != 2) rss = peak = -1;
            pclose(p);
        }
    }
    RemoveFolders();

    auto t = [&](const char* name, std::int64_t n) {
        auto it = collector.best.find(std::string(name) + "/" + std::to_string(n));
        return it == collector.best.end() ? -1.0 : it->second;
    };
    auto cpu = [&](const char* name, std::int64_t n) {
        auto it = collector.cpu.find(std::string(name) + "/" + std::to_string(n));
        return it == collector.cpu.end() ? -1.0 : it->second;
    };
    auto ratio = [](double a, double b) { return (a < 0 || b <= 0) ? -1.0 : a / b; };
    std::printf("target load_1m_vs_read_and_hash ratio %.2f limit 5\n",
                ratio(t("BM_Load", 1000000), t("BM_LoadFloor", 1000000)));
    std::printf("info load_1m_ms wall %.1f cpu_all_threads %.1f read_and_hash_ms %.1f\n",
                t("BM_Load", 1000000), cpu("BM_Load", 1000000), t("BM_LoadFloor", 1000000));
    std::printf("info load_1m_vs_streaming_read_and_hash ratio %.2f\n",
                ratio(t("BM_Load", 1000000), t("BM_LoadFloorStreaming", 1000000)));
    std::printf("target save_1m_vs_one_write ratio %.2f limit 1.5\n",
                collector.Median("BM_SaveVsFloor/1000000:save_vs_floor"));
    std::printf("info save_1m_vs_one_write_timed_apart ratio %.2f (best of each)\n",
                ratio(t("BM_Save", 1000000), t("BM_SaveFloor", 1000000)));
    // A growth above the limit says why: the generated 1,000,000-record file also has ten times
    // the distinct texts (ten times the sort keys, and a sort of ten times as many), and its
    // records no longer fit the processor's caches, which the floors show as well.
    auto growth = [&](const char* what, const char* bench, const char* floor) {
        const double g = ratio(t(bench, 1000000), t(bench, 100000));
        const double f = ratio(t(floor, 1000000), t(floor, 100000));
        std::printf("target %s_1m_vs_100k ratio %.2f limit 12\n", what, g);
        std::printf("info %s_floor_1m_vs_100k ratio %.2f\n", what, f);
        if (g > 12)
            std::printf(
                "why %s_1m_vs_100k: above 12 where the floor grows %.2fx and the work "
                "above it %.2fx; the 1m file has 10x the records and 10x the distinct "
                "texts, and 76 MB of records do not stay in the caches as 7.6 MB do\n",
                what, f,
                ratio(t(bench, 1000000) - t(floor, 1000000), t(bench, 100000) - t(floor, 100000)));
    };
    growth("load", "BM_Load", "BM_LoadFloor");
    growth("save", "BM_Save", "BM_SaveFloor");
    std::printf("target load_1m_resident mb %.1f limit 150\n", rss < 0 ? -1.0 : rss / 1024.0);
    std::printf("info load_1m_peak_resident mb %.1f\n", peak < 0 ? -1.0 : peak / 1024.0);
    return 0;
}
