// knv-journal-write: the time of one typed value's journal write (the step appended and flushed
// to the disk, or now and then the whole journal rewritten) in a journal that already holds the
// values of a long session, as the window writes it when a typed value is committed. Prints each
// write's time by rank (median, 90th and 99th percentile, the slowest).
// Usage: knv-journal-write [FOLDER] [values already typed] [writes timed]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data/RecoveryJournal.h"

namespace {

// A source text and a value of the usual lengths (some 25 and 30 characters).
std::string Name(int k) {
    return "Parish register no. " + std::to_string(100000 + k);
}
std::string Value(int k, int round) {
    return "Kirchenbuch Pfarrei " + std::to_string(k) + " Band " + std::to_string(round);
}

bool WriteOne(knv::TRecoveryJournal& journal, std::int64_t time, const std::string& name,
              const std::string& value) {
    const std::vector<knv::TJournalPair> step{{name, value}};
    int error = 0;
    if (journal.Write(time, step, error)) return true;
    std::fprintf(stderr, "the journal was not written: error %d\n", error);
    return false;
}

} // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const fs::path folder = argc > 1 ? fs::path(argv[1])
                                     : fs::temp_directory_path() / "knv-journal-write";
    const int typed = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3000;
    const int writes = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1000;
    const std::string path = (folder / "journal.knvj").string();
    fs::remove(path);

    knv::TRecoveryJournal journal;
    knv::TJournalRead found;
    int error = 0;
    if (journal.Start(path, {"C:\\Genealogy\\KNV\\", 70000000, 133000000000000000}, found, error) !=
        knv::TRecoveryJournal::TStart::Empty) {
        std::fprintf(stderr, "cannot start a journal at %s: error %d\n", path.c_str(), error);
        return 1;
    }
    // The session so far: each value typed as a step of its own.
    std::int64_t time = 0;
    for (int k = 0; k < typed; ++k)
        if (!WriteOne(journal, ++time, Name(k), Value(k, 0))) return 1;

    // Then more values typed over the same texts, each write timed alone.
    std::vector<double> ms;
    ms.reserve(static_cast<std::size_t>(writes));
    for (int w = 0; w < writes; ++w) {
        const int k = (w * 7919) % typed;
        const std::string name = Name(k), value = Value(k, 1 + w / typed);
        const auto start = std::chrono::steady_clock::now();
        if (!WriteOne(journal, ++time, name, value)) return 1;
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                               start)
                         .count());
    }
    journal.Stop();
    std::error_code ignored;
    fs::remove(folder, ignored);

    std::sort(ms.begin(), ms.end());
    auto rank = [&](double p) {
        return ms[std::min(ms.size() - 1, static_cast<std::size_t>(p * static_cast<double>(ms.size())))];
    };
    std::printf("info journal_one_value_write median_ms %.3f p90_ms %.3f p99_ms %.3f max_ms %.3f "
                "(%d writes into a journal of %d typed values)\n",
                rank(0.5), rank(0.9), rank(0.99), ms.back(), writes, typed);
    return 0;
}
