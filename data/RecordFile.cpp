// Reading and writing the record file through a large buffer: the records, their order and
// every byte are the same as reading and writing one record at a time.
#include "data/RecordFile.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "data/ExactTexts.h"
#include "system/FileAccess.h"
#include "system/Memory.h"
#include "system/WholeFile.h"

namespace knv {

namespace {

constexpr std::size_t RecordsPerBlock = 16384; // about 1.1 MB

TFileResult Failure(TFileResult::Status status, int code, TFileStep step, std::string_view why,
                    const char* fileName) {
    TFileResult r;
    r.status = status;
    r.ErrorCode = code;
    r.Message = FileMessage(step, why, fileName);
    return r;
}

// A mark for each load that groups: no two loads of a process share one, and none is 0.
std::uint64_t NextLoadMark() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

TFileResult ReadFailure(int code, const std::string& why) {
    return Failure(TFileResult::IoError, code, TFileStep::Read, why, DeathFileName);
}

// Opens the file and counts its records, refusing a file that this process clearly cannot hold
// before a byte is read, and, past that, more records than the list numbers.
TFileResult OpenRecords(const std::string& path, TFileHandle& file, std::int64_t& records,
                        int& tail) {
    if (!FileExists(path)) return TFileResult{TFileResult::Missing, {}, 0};
    if (!file.OpenExisting(path)) {
        int code = file.LastError();
        return Failure(TFileResult::OpenFailed, code, TFileStep::OpenForInput,
                       ErrorNumberText(code), DeathFileName);
    }
    std::int64_t size = 0;
    if (!file.Size(size)) return ReadFailure(file.LastError(), ErrorNumberText(file.LastError()));
    if (!LoadFits(size, MemoryRoom()))
        return ReadFailure(NotEnoughMemoryError(), NotEnoughMemoryText());
    records = size / static_cast<std::int64_t>(DeathRecordSize);
    tail = static_cast<int>(size % static_cast<std::int64_t>(DeathRecordSize));
    if (records > std::int64_t{0x7FFFFFFF})
        return ReadFailure(0, "the file holds too many records");
    return {};
}

// The groups of the texts into the counted list, and each record's text number (numbers) turned
// into its group; both lists marked as this load's.
void HandOverGroups(TExactTexts& texts, std::vector<std::uint32_t>& numbers, TDeathList& deaths,
                    TStringListEx& sources) {
    std::vector<std::uint32_t> groupOf;
    texts.AddTo(sources, &groupOf);
    for (std::uint32_t& n : numbers)
        if (n != TDeathList::NoGroup) n = groupOf[n];
    const std::uint64_t mark = NextLoadMark();
    deaths.SetGroups(std::move(numbers), static_cast<std::uint32_t>(sources.Count()), mark);
    sources.MarkGroups(mark);
}

// Reads the file into the empty lists, top to bottom: the records a block at a time, each
// block's texts counted by their bytes (and grouped by the comparison as they come), then the
// groups into the counted list and each record's group into the records.
TFileResult ReadRecords(const std::string& folder, TDeathList& deaths, TStringListEx& sources) {
    TFileHandle file;
    std::int64_t records = 0;
    int tail = 0;
    const TFileResult opened = OpenRecords(folder + DeathFileName, file, records, tail);
    if (opened.status != TFileResult::Ok) return opened;
    auto readFailure = [&](int code, const std::string& why) {
        file.Close();
        return ReadFailure(code, why);
    };

    // The texts' table, with room for a distinct text every four records (more grow it); their
    // sort keys are made on another thread unless the file is too small for that to pay.
    TExactTexts texts(static_cast<std::size_t>(records), sources,
                      records >= static_cast<std::int64_t>(RecordsPerBlock),
                      static_cast<std::size_t>(records / 4));
    // Each record's text by its number in the table, and later by its group.
    BeforeGrowth(TGrowth::TextTable);
    std::vector<std::uint32_t> numbers(static_cast<std::size_t>(records));

    const std::size_t blockRecords =
        static_cast<std::size_t>(std::min<std::int64_t>(records, RecordsPerBlock));
    BeforeGrowth(TGrowth::ReadBlock);
    std::unique_ptr<char[]> block(
        new char[std::max<std::size_t>(blockRecords, 1) * DeathRecordSize]);

    // The records' room, whose fresh pages the list brings in ahead of them while the file is
    // read and its texts counted. It comes last: where pages are brought in by locking them
    // (Windows), that holds the process's address space a step at a time, and the allocations
    // and the thread start above would wait for it.
    BeforeGrowth(TGrowth::Records);
    deaths.Reserve(static_cast<int>(records));
    for (std::int64_t done = 0; done < records;) {
        std::size_t n = static_cast<std::size_t>(
            std::min<std::int64_t>(records - done, static_cast<std::int64_t>(blockRecords)));
        std::size_t got = 0;
        if (!file.Read(block.get(), n * DeathRecordSize, got))
            return readFailure(file.LastError(), ErrorNumberText(file.LastError()));
        if (got != n * DeathRecordSize)
            return readFailure(0, "the file became shorter while it was read");
        const TKNVDeath* const added =
            deaths.AddImages(block.get(), n, static_cast<std::int32_t>(done));
        texts.AddRecords(added, n, numbers.data() + done);
        done += static_cast<std::int64_t>(n);
    }
    if (!file.Close()) return ReadFailure(file.LastError(), ErrorNumberText(file.LastError()));
    HandOverGroups(texts, numbers, deaths, sources);
    TFileResult done;
    done.TailBytes = tail;
    return done;
}

// Temporary files of saves that a crash ended: the ones no running save holds.
void RemoveLeftTemps(const std::string& folder) {
    for (const std::string& name : FilesNamed(folder, NewDeathFileName, ".tmp")) {
        TFileHandle held;
        if (!held.OpenExistingAlone(folder + name)) continue;
        held.Close();
        DeleteFileAt(folder + name);
    }
}

} // namespace

std::string NewDeathTempName() {
    return std::string(NewDeathFileName) + "." + std::to_string(ProcessNumber()) + ".tmp";
}

TFileResult ReadDeathFile(const std::string& folder, TDeathList& deaths, TStringListEx& sources) {
    deaths.Clear();
    sources.Clear();
    // Sorted and counting repeats while the groups go in; unsorted after, the entries in the
    // comparison's order.
    sources.SetDuplicates(TDuplicates::dupIgnore);
    sources.SetSorted(true);
    TFileResult result;
    // Memory that runs out is a read failure like the others. By the time it gets here the
    // reading has stopped: the file is closed and the text table, its thread and the thread
    // that touches the records' room are gone.
    if (!WithinMemory([&] { result = ReadRecords(folder, deaths, sources); }))
        result = Failure(TFileResult::IoError, NotEnoughMemoryError(), TFileStep::Read,
                         NotEnoughMemoryText(), DeathFileName);
    // A failure after the open leaves nothing behind.
    if (result.status == TFileResult::IoError) {
        deaths.Clear();
        sources.Clear();
    }
    sources.SetSorted(false);
    return result;
}

TLoadNeeds LoadNeeds(std::int64_t fileSize) {
    const std::uint64_t records =
        fileSize > 0 ? static_cast<std::uint64_t>(fileSize) / DeathRecordSize : 0;
    TLoadNeeds needs;
    needs.block = records * sizeof(TKNVDeath);
    // The text table and each record's text number are sized by the records before the first
    // is read; the texts themselves are not known yet and count only once they are found.
    needs.total = needs.block + records * sizeof(std::uint32_t) +
                  TExactTexts::SlotsFor(records) * TExactTexts::SlotBytes +
                  std::min<std::uint64_t>(records, RecordsPerBlock) * DeathRecordSize;
    return needs;
}

bool LoadFits(std::int64_t fileSize, const TMemoryRoom& room) {
    const TLoadNeeds needs = LoadNeeds(fileSize);
    return needs.block <= room.largestBlock && needs.total <= room.total;
}

TFileResult WriteDeathFile(const std::string& folder, const TDeathList& deaths) {
    TWholeFileWriter out(folder + NewDeathFileName, folder + NewDeathTempName());
    auto failure = [&](TFileResult::Status status, TFileStep step) {
        return Failure(status, out.LastError(), step, ErrorNumberText(out.LastError()),
                       NewDeathFileName);
    };
    // An existing DEATHS.DTA.NEW that could not be emptied is refused before anything is
    // written, with the error its create would have given.
    if (!out.CanReplace()) return failure(TFileResult::OpenFailed, TFileStep::OpenForOutput);

    // The buffer is taken before the file is made: without memory for it no file is left.
    const std::size_t count = static_cast<std::size_t>(deaths.Count());
    const std::size_t blockRecords = std::min(count, RecordsPerBlock);
    std::unique_ptr<char[]> block;
    if (!WithinMemory([&] {
            BeforeGrowth(TGrowth::WriteBlock);
            block.reset(new char[std::max<std::size_t>(blockRecords, 1) * DeathRecordSize]);
        }))
        return Failure(TFileResult::IoError, NotEnoughMemoryError(), TFileStep::Write,
                       NotEnoughMemoryText(), NewDeathFileName);

    if (!out.Create()) return failure(TFileResult::OpenFailed, TFileStep::OpenForOutput);
    for (std::size_t done = 0; done < count;) {
        std::size_t n = std::min(count - done, blockRecords);
        // The list holds its records side by side: one look-up a block, not one a record.
        const TKNVDeath* const items = &deaths.Item(static_cast<int>(done));
        for (std::size_t k = 0; k < n; ++k)
            std::memcpy(block.get() + k * DeathRecordSize, &items[k].Rec, DeathRecordSize);
        if (!out.Write(block.get(), n * DeathRecordSize))
            return failure(TFileResult::IoError, TFileStep::Write);
        done += n;
    }
    if (!out.Commit()) return failure(TFileResult::IoError, TFileStep::Write);
    RemoveLeftTemps(folder);
    return {};
}

} // namespace knv
