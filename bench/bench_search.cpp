// The search over 100,000 entries (name, separator, 60-character value) with a three-term
// expression, against the floor of one memmem scan of every entry's text.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "BenchSupport.h"
#include "DeathFileGen.h"
#include "search/SearchMatch.h"

using namespace knv;

namespace {

constexpr std::size_t Entries = 100'000;
const char* const Expression = "register & mary's ^ p.1";

// Distinct source texts in the order a file first shows them, each with the separator and a
// 60-character value: blank for most, an edited text for every tenth.
const std::vector<std::string>& Texts() {
    // Built on the first call and then kept, so later calls cost nothing; main makes that call
    // before any timing.
    static const std::vector<std::string> texts = [] {
        const std::string bytes = gen::GenerateDeathFile({1'000'000, 100'000, 11, 0});
        std::unordered_set<std::string> seen;
        std::vector<std::string> out;
        // Steps by whole 70-byte records; a shorter tail is left out, and fewer than Entries texts
        // come back if the file runs out first.
        for (std::size_t off = 0; off + 70 <= bytes.size() && out.size() < Entries; off += 70) {
            const auto* rec = reinterpret_cast<const unsigned char*>(bytes.data() + off);
            const bool deleted = rec[0] == 0xFF && rec[1] == 0xFF;
            const bool cemetery = (rec[4] == 0xFF || rec[4] == 0xFE) && rec[5] == 0xFF;
            // Byte 8 holds the text's length. Capped at 60, the text from byte 9 ends at byte 68
            // at the latest, inside its own record.
            const std::size_t len = rec[8] > 60 ? 60 : rec[8];
            if (deleted || cemetery || len == 0) continue;
            std::string name(bytes.data() + off + 9, len);
            if (!seen.insert(name).second) continue;
            // The size is taken before the entry is added and grows only for kept texts, so
            // entries 0, 10, 20 and so on get the edited value.
            std::string value = out.size() % 10 == 0 ? "Edited " + name : std::string();
            // Pads or cuts to exactly 60: "Edited " takes 7 characters, so a name of more than 53
            // loses its end here.
            value.resize(60, ' ');
            out.push_back(name + '\x03' + value);
        }
        return out;
    }();
    return texts;
}

void BM_Floor_Memmem(benchmark::State& state) {
    const auto& texts = Texts();
    // An array rather than a pointer, so that sizeof less the closing zero gives the 8 characters
    // to look for.
    static const char term[] = "register";
    for (auto _ : state) {
        int hits = 0;
        for (const std::string& t : texts)
            hits += memmem(t.data(), t.size(), term, sizeof term - 1) != nullptr;
        benchmark::DoNotOptimize(hits);
    }
}

void BM_Search(benchmark::State& state) {
    const auto& texts = Texts();
    for (auto _ : state) {
        int hits = 0;
        for (const std::string& t : texts)
            hits += MatchesSearch(Expression, t, false) == 1;
        benchmark::DoNotOptimize(hits);
    }
}

// Repetitions set here take the place of the five that InitBenchmarks asks for.
BENCHMARK(BM_Floor_Memmem)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond)->Repetitions(3);

} // namespace

int main(int argc, char** argv) {
    bench::InitBenchmarks(argc, argv);
    int matches = 0;
    for (const std::string& t : Texts())
        matches += MatchesSearch(Expression, t, false) == 1;
    std::printf("%zu entries, %d match \"%s\"\n", Texts().size(), matches, Expression);
    bench::TBestTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto floor = reporter.best.find("BM_Floor_Memmem");
    const auto search = reporter.best.find("BM_Search");
    // A command-line filter may have left one of the two out; then there is no ratio to print.
    if (floor == reporter.best.end() || search == reporter.best.end() || floor->second <= 0)
        return 0;
    std::printf("target search_100k_three_terms_vs_memmem ratio %.2f limit 4\n",
                search->second / floor->second);
    return 0;
}
