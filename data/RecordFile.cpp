// Reading and writing the record file through a large buffer: the records, their order and
// every byte are the same as reading and writing one record at a time.
#include "data/RecordFile.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "data/ExactTexts.h"
#include "system/FileAccess.h"
#include "system/Memory.h"

namespace knv {

namespace {

constexpr std::size_t RecordsPerBlock = 16384; // about 1.1 MB

std::string SystemText(int code) {
    return std::to_string(code) + ":" + SysErrorMessage(code);
}

TFileResult Failure(TFileResult::Status status, int code, const std::string& firstLine,
                    const char* fileName) {
    TFileResult r;
    r.status = status;
    r.ErrorCode = code;
    r.Message = firstLine + "\r\n" + fileName;
    return r;
}

TFileResult ReadRecords(const std::string& folder, TDeathList& deaths, TStringListEx& sources) {
    const std::string path = folder + DeathFileName;
    if (!FileExists(path)) return TFileResult{TFileResult::Missing, {}, 0};

    TFileHandle file;
    if (!file.OpenExisting(path)) {
        int code = file.LastError();
        return Failure(TFileResult::OpenFailed, code,
                       "Cannot open file for Input: " + SystemText(code), DeathFileName);
    }

    auto readFailure = [&](int code, const std::string& why) {
        file.Close();
        deaths.Clear();
        sources.Clear();
        return Failure(TFileResult::IoError, code, "Cannot read file: " + why, DeathFileName);
    };

    std::int64_t size = 0;
    if (!file.Size(size)) return readFailure(file.LastError(), SystemText(file.LastError()));
    // Refused before a byte is read: the records of a file that this process clearly cannot
    // hold, and, past that, more records than the list numbers.
    if (!LoadFits(size, MemoryRoom()))
        return readFailure(NotEnoughMemoryError(), NotEnoughMemoryText());
    // Counted in 64 bits with the records the list already holds: only a sum within the list's
    // numbers is narrowed to them.
    const std::int64_t records = size / static_cast<std::int64_t>(DeathRecordSize);
    const int first = deaths.Count();
    if (records > std::int64_t{0x7FFFFFFF} - first)
        return readFailure(0, "the file holds too many records");
    const int last = first + static_cast<int>(records);

    // Texts are only merged in bulk into an empty sorted counting list, each distinct text once,
    // their sort keys made on another thread while the records are counted (unless the file is
    // too small for that to pay); any other list gets them one by one, in file order.
    std::unique_ptr<TExactTexts> texts;
    if (sources.TakesGroups()) {
        texts = std::make_unique<TExactTexts>(static_cast<std::size_t>(records));
        // Room for a distinct text every four records: the generated files of the benchmarks
        // have one every five or six.
        texts->StartGrouping(sources, records >= static_cast<std::int64_t>(RecordsPerBlock),
                             static_cast<std::size_t>(records / 4));
    }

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
    deaths.Reserve(last);
    std::int32_t recNo = 0;
    for (std::int64_t done = 0; done < records;) {
        std::size_t n = static_cast<std::size_t>(
            std::min<std::int64_t>(records - done, static_cast<std::int64_t>(blockRecords)));
        std::size_t got = 0;
        if (!file.Read(block.get(), n * DeathRecordSize, got))
            return readFailure(file.LastError(), SystemText(file.LastError()));
        if (got != n * DeathRecordSize)
            return readFailure(0, "the file became shorter while it was read");
        const TKNVDeath* const added = deaths.AddImages(block.get(), n, recNo);
        recNo += static_cast<std::int32_t>(n);
        if (texts) {
            texts->AddRecords(added, n);
        } else {
            for (std::size_t k = 0; k < n; ++k)
                if (added[k].Kind == KindSource)
                    sources.AddCountedName(std::string(SourceText(added[k].Rec)));
        }
        done += static_cast<std::int64_t>(n);
    }
    if (!file.Close()) return readFailure(file.LastError(), SystemText(file.LastError()));
    if (texts) texts->AddTo(sources);
    return {};
}

} // namespace

TFileResult ReadDeathFile(const std::string& folder, TDeathList& deaths, TStringListEx& sources) {
    // Memory that runs out is a read failure like the others. By the time it gets here the
    // reading has stopped: the file is closed and the text table, its thread and the thread
    // that touches the records' room are gone; what the lists took goes now.
    auto noMemory = [&] {
        deaths.Clear();
        sources.Clear();
        return Failure(TFileResult::IoError, NotEnoughMemoryError(),
                       "Cannot read file: " + NotEnoughMemoryText(), DeathFileName);
    };
    try {
        return ReadRecords(folder, deaths, sources);
    } catch (const std::bad_alloc&) {
        return noMemory();
    } catch (const std::length_error&) {
        return noMemory();
    }
}

TLoadNeeds LoadNeeds(std::int64_t fileSize) {
    const std::uint64_t records =
        fileSize > 0 ? static_cast<std::uint64_t>(fileSize) / DeathRecordSize : 0;
    TLoadNeeds needs;
    needs.block = records * sizeof(TKNVDeath);
    // The text table is sized by the records before the first is read; the texts themselves
    // are not known yet and count only once they are found.
    needs.total = needs.block + TExactTexts::SlotsFor(records) * TExactTexts::SlotBytes +
                  std::min<std::uint64_t>(records, RecordsPerBlock) * DeathRecordSize;
    return needs;
}

bool LoadFits(std::int64_t fileSize, const TMemoryRoom& room) {
    const TLoadNeeds needs = LoadNeeds(fileSize);
    return needs.block <= room.largestBlock && needs.total <= room.total;
}

TFileResult WriteDeathFile(const std::string& folder, const TDeathList& deaths) {
    const std::string path = folder + NewDeathFileName;
    const std::string temp = folder + NewDeathTempName;
    auto createFailure = [](int code) {
        return Failure(TFileResult::OpenFailed, code,
                       "Cannot open file for Output: " + SystemText(code), NewDeathFileName);
    };
    // An existing DEATHS.DTA.NEW that could not be emptied (a folder of that name, a file held
    // by another program) is refused before anything is written, with the error its create
    // would have given.
    {
        TFileHandle existing;
        if (!existing.OpenExisting(path) && !IsFileNotFoundError(existing.LastError()))
            return createFailure(existing.LastError());
    }

    // The buffer is taken before the file is made: without memory for it no file is left.
    const std::size_t count = static_cast<std::size_t>(deaths.Count());
    const std::size_t blockRecords = std::min(count, RecordsPerBlock);
    std::unique_ptr<char[]> block;
    if (!WithinMemory([&] {
            BeforeGrowth(TGrowth::WriteBlock);
            block.reset(new char[std::max<std::size_t>(blockRecords, 1) * DeathRecordSize]);
        }))
        return Failure(TFileResult::IoError, NotEnoughMemoryError(),
                       "Cannot write file: " + NotEnoughMemoryText(), NewDeathFileName);

    // The records go to the temporary file first; DEATHS.DTA.NEW changes only by the final
    // rename, so a failure at any step leaves the previous one as it was.
    TFileHandle file;
    if (!file.Create(temp)) return createFailure(file.LastError());
    auto writeFailure = [&](int code) {
        file.Close();
        DeleteFileAt(temp);
        return Failure(TFileResult::IoError, code, "Cannot write file: " + SystemText(code),
                       NewDeathFileName);
    };

    for (std::size_t done = 0; done < count;) {
        std::size_t n = std::min(count - done, blockRecords);
        // The list holds its records side by side: one look-up a block, not one a record.
        const TKNVDeath* const items = &deaths.Item(static_cast<int>(done));
        for (std::size_t k = 0; k < n; ++k)
            std::memcpy(block.get() + k * DeathRecordSize, &items[k].Rec, DeathRecordSize);
        if (!file.Write(block.get(), n * DeathRecordSize)) return writeFailure(file.LastError());
        done += n;
    }
    if (!file.Flush()) return writeFailure(file.LastError());
    if (!file.Close()) return writeFailure(file.LastError());
    int code = 0;
    if (!ReplaceFileWith(temp, path, code)) {
        DeleteFileAt(temp);
        return Failure(TFileResult::IoError, code, "Cannot write file: " + SystemText(code),
                       NewDeathFileName);
    }
    return {};
}

} // namespace knv
