// Any bytes as DEATHS.DTA: the load neither crashes nor fails, its counts add up to the records,
// and saving and loading the result again gives the same records and the same counted list.
#include "data/RecordFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace knv;
namespace fs = std::filesystem;

namespace {

// Aborts instead of returning a code, because the fuzzer takes the death of the process as the
// sign of a failing input.
void Require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz_records: %s\n", what);
    std::abort();
}

// One folder for the whole run, in memory where the system offers it. Its name outlives every
// static object, so that the exit handler can still remove it.
const std::string& Folder() {
    // The initialiser runs once, on the first call, so the folder is made and its removal
    // registered a single time however many inputs follow. The process id in the name keeps runs
    // side by side apart.
    static const std::string* folder = [] {
        fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path p = base / ("knv-fuzz-records-" + std::to_string(::getpid()));
        fs::create_directories(p);
        // Calling Folder() in here is no recursion: the handler runs at exit, long after the
        // pointer is set. An abort runs no exit handlers, so a failed Require leaves the folder
        // behind.
        std::atexit([] { fs::remove_all(Folder()); });
        return new std::string(p.string() + "/");
    }();
    return *folder;
}

// Truncation matters because the same path is written for input after input. The stream closes on
// return, so the bytes are in the file before the load opens it.
void WriteAll(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The first load and the reload both get their list from here; with the same settings, the two can
// be compared index by index.
TStringListEx LoadingList() {
    TStringListEx list;
    list.SetDuplicates(TDuplicates::dupIgnore);
    list.SetSorted(true);
    list.SetNameValueSeparator(ValueSeparator);
    return list;
}

// The kind letter by the format's rules, in their order.
char KindOf(const std::uint8_t* r) {
    // The first match wins: a record with FF FF at 0 and also at 4 is X, not C. Reads up to byte
    // 8, so the caller must pass a whole record.
    if (r[0] == 0xFF && r[1] == 0xFF) return 'X';
    if ((r[4] == 0xFF || r[4] == 0xFE) && r[5] == 0xFF) return 'C';
    return r[8] > 0 ? 'S' : 'Z';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& dir = Folder();
    WriteAll(dir + DeathFileName, data, size);
    // With no output file at the start, what is read back later can only come from this input's
    // save.
    fs::remove(dir + NewDeathFileName);

    TDeathList deaths;
    TStringListEx sources = LoadingList();
    TFileResult r = ReadDeathFile(dir, deaths, sources);
    Require(r.status == TFileResult::Ok && r.Message.empty(), "the load failed");
    // Division drops an incomplete tail: 150 bytes make 2 records, and the last 10 bytes belong to
    // none.
    const std::size_t records = size / DeathRecordSize;
    Require(deaths.Count() == static_cast<int>(records), "one record per 70 bytes");
    long withSource = 0;
    for (int i = 0; i < deaths.Count(); ++i) {
        const std::uint8_t* bytes = data + static_cast<std::size_t>(i) * DeathRecordSize;
        const TKNVDeath& d = deaths.Item(i);
        Require(d.RecNo == i, "record numbers run from 0");
        Require(std::memcmp(&d.Rec, bytes, DeathRecordSize) == 0, "record bytes as read");
        Require(d.Kind == KindOf(bytes), "kind letter");
        if (d.Kind == 'S') ++withSource;
    }
    long counted = 0;
    for (int i = 0; i < sources.Count(); ++i) {
        Require(sources.CountOf(i) > 0, "every entry counts at least one record");
        Require(!sources.Strings(i).empty() && sources.Strings(i).back() == ValueSeparator,
                "every entry ends with the separator and an empty value");
        counted += sources.CountOf(i);
    }
    // Records sharing a text may share an entry, so sums are compared, not the number of entries:
    // three S records counted as 2 and 1 still give 3.
    Require(counted == withSource, "the counts add up to the records with a source");

    Require(WriteDeathFile(dir, deaths).status == TFileResult::Ok, "the save failed");
    const std::string saved = ReadAll(dir + NewDeathFileName);
    // The size is tested first, so the comparison stays within both buffers. For 150 bytes of
    // input the file must hold 140.
    Require(saved.size() == records * DeathRecordSize &&
                std::memcmp(saved.data(), data, saved.size()) == 0,
            "the saved file holds the whole records as read");
    Require(!fs::exists(dir + NewDeathTempName()), "no temporary file is left");

    // Puts the saved file in the place of the input; without this the second load would read the
    // fuzzer's bytes again and say nothing about the save.
    fs::rename(dir + NewDeathFileName, dir + DeathFileName);
    TDeathList again;
    TStringListEx againSources = LoadingList();
    Require(ReadDeathFile(dir, again, againSources).status == TFileResult::Ok, "reload failed");
    // Must come before the loop, which uses one index for both lists.
    Require(again.Count() == deaths.Count(), "reload: record count");
    for (int i = 0; i < again.Count(); ++i)
        Require(std::memcmp(&again.Item(i).Rec, &deaths.Item(i).Rec, DeathRecordSize) == 0 &&
                    again.Item(i).Kind == deaths.Item(i).Kind,
                "reload: records");
    Require(againSources.Count() == sources.Count(), "reload: entries");
    for (int i = 0; i < sources.Count(); ++i)
        Require(againSources.Strings(i) == sources.Strings(i) &&
                    againSources.CountOf(i) == sources.CountOf(i),
                "reload: entry texts and counts");
    return 0;
}
