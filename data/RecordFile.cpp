// Reading and writing the record file through a large buffer: the records, their order and
// every byte are the same as reading and writing one record at a time.
#include "data/RecordFile.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "data/LocaleGroups.h"
#include "toolkit/FileAccess.h"
#include "toolkit/Memory.h"
#include "toolkit/TouchedMemory.h"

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

// Counts the source texts of a load by their exact bytes, so that each distinct text reaches the
// counted list once with its number of records. Each distinct text is kept as one 64-byte line
// (length byte, characters, zero padding), so a lookup compares two lines and never touches the
// records; slots are 8 bytes, which keeps the table small enough to stay mostly in cache. Lines
// stay where they are once added, in blocks, so that another thread can make the sort keys of
// the texts found so far while the records are still being counted.
class TExactTexts {
  public:
    struct alignas(64) TLine {
        std::uint64_t words[8];
        bool operator==(const TLine& o) const {
            std::uint64_t diff = 0;
            for (int w = 0; w < 8; ++w)
                diff |= words[w] ^ o.words[w];
            return diff == 0;
        }
        unsigned Length() const { return static_cast<unsigned>(words[0] & 0xFF); }
        std::string_view Text() const {
            return std::string_view(reinterpret_cast<const char*>(words) + 1, Length());
        }
    };
    static_assert(sizeof(TLine) == 64);

    explicit TExactTexts(std::size_t expected) {
        BeforeGrowth(TGrowth::TextTable);
        slots_.assign(static_cast<std::size_t>(SlotsFor(expected)), TSlot{});
        // Never more lines than records: the block list is not moved while others read it.
        blocks_.reserve(expected / BlockLines + 1);
        counts_.reserve(std::min<std::size_t>(expected / 8 + 16, std::size_t{1} << 20));
    }

    // The table's slots for a load of `expected` records, and their size in bytes.
    static std::uint64_t SlotsFor(std::uint64_t expected) {
        std::uint64_t capacity = 1024;
        while (capacity < expected / 4)
            capacity *= 2;
        return capacity;
    }
    static constexpr std::size_t SlotBytes = 8;

    // Groups the texts for sources as they are found, keying them on another thread with
    // background.
    void StartGrouping(const TStringListEx& sources, bool background, std::size_t expected) {
        grouper_ = sources.NameGrouper(&TextAt, this, background, expected);
    }

    // The text of SourceText(rec) as a line. The length byte and the 60 character bytes are
    // copied whole and what lies past the text is then cleared: a copy of a fixed size needs no
    // call to the C library.
    static TLine LineOf(const TDeathRecord& rec) {
        static_assert(offsetof(TDeathRecord, SourceChars) ==
                      offsetof(TDeathRecord, SourceLength) + 1);
        TLine line;
        line.words[7] = 0;
        std::memcpy(line.words, &rec.SourceLength, 1 + SourceCapacity);
        const unsigned n = std::min<unsigned>(line.Length(), SourceCapacity);
        line.words[0] = (line.words[0] & ~std::uint64_t{0xFF}) | n;
        for (unsigned w = 0; w < 8; ++w) {
            // Bytes 0 to n of the line are kept.
            const unsigned keep = std::min(8u, n + 1 > 8 * w ? n + 1 - 8 * w : 0u);
            line.words[w] &= keep == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * keep)) - 1;
        }
        return line;
    }

    // Over the words that hold the length byte and the characters: the rest is zero.
    static std::uint64_t Hash(const TLine& line) {
        std::uint64_t h = 0x9E3779B97F4A7C15ull;
        const unsigned words = (line.Length() + 8) / 8;
        for (unsigned w = 0; w < words; ++w) {
            h = (h ^ line.words[w]) * 0xBF58476D1CE4E5B9ull;
            h ^= h >> 31;
        }
        h *= 0x94D049BB133111EBull;
        return h ^ (h >> 29);
    }

    // Hints only: bring the slot that a later Add probes first, and then the line it names,
    // into the cache.
    void PrefetchSlot(std::uint64_t h) const {
        __builtin_prefetch(&slots_[static_cast<std::size_t>(h) & (slots_.size() - 1)]);
    }
    void PrefetchLine(std::uint64_t h) const {
        const TSlot& slot = slots_[static_cast<std::size_t>(h) & (slots_.size() - 1)];
        if (slot.index < lines_) __builtin_prefetch(&Line(slot.index));
    }

    void Add(const TLine& line, std::uint64_t h) {
        const std::uint32_t tag = static_cast<std::uint32_t>(h >> 32);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = static_cast<std::size_t>(h) & mask;; at = (at + 1) & mask) {
            TSlot& slot = slots_[at];
            if (slot.index == Empty) {
                if (lines_ % BlockLines == 0) {
                    BeforeGrowth(TGrowth::TextLines);
                    blocks_.push_back(TBlockAllocator().allocate(BlockLines));
                }
                slot = TSlot{tag, static_cast<std::uint32_t>(lines_)};
                Line(lines_) = line;
                ++lines_;
                counts_.push_back(1);
                if (grouper_) grouper_->Publish(lines_);
                if (lines_ * 2 > slots_.size()) Grow();
                return;
            }
            if (slot.tag == tag && Line(slot.index) == line) {
                ++counts_[slot.index];
                return;
            }
        }
    }

    // Counts the texts of the records that have one. In batches: hash the batch and prefetch its
    // slots, then the lines they name, so that the probes overlap their cache misses instead of
    // waiting for one after another.
    void AddRecords(const TKNVDeath* records, std::size_t n) {
        constexpr std::size_t Batch = 32;
        TLine lines[Batch];
        std::uint64_t hashes[Batch];
        for (std::size_t k = 0; k < n;) {
            std::size_t m = 0;
            for (; k < n && m < Batch; ++k) {
                if (records[k].Kind != KindSource) continue;
                lines[m] = LineOf(records[k].Rec);
                hashes[m] = Hash(lines[m]);
                PrefetchSlot(hashes[m]);
                ++m;
            }
            for (std::size_t j = 0; j < m; ++j)
                PrefetchLine(hashes[j]);
            for (std::size_t j = 0; j < m; ++j)
                Add(lines[j], hashes[j]);
        }
    }

    // Each text once with its count, grouped by the comparison, into the empty sorted list.
    void AddTo(TStringListEx& sources) {
        const std::vector<TLocaleGroup> groups = grouper_->Finish(counts_);
        sources.AddNameGroups(&TextAt, this, groups);
    }

  private:
    static constexpr std::uint32_t Empty = 0xFFFFFFFF;
    struct TSlot {
        std::uint32_t tag = 0;
        std::uint32_t index = Empty;
    };
    static_assert(sizeof(TSlot) == SlotBytes);

    // On Windows a large table gets its fresh pages in a few calls instead of a fault each
    // (under Wine a 1,000,000-record load took 40-60 ms less); natively, where freed memory
    // mostly stays in the process, touching it first made the load slower.
#if defined(_WIN32)
    template <class T> using TTableAllocator = TTouchedAllocator<T>;
#else
    template <class T> using TTableAllocator = std::allocator<T>;
#endif
    // A megabyte a block, whose pages come in together on Windows.
    static constexpr std::size_t BlockLines = 16384;
    using TBlockAllocator = TTableAllocator<TLine>;
    TLine& Line(std::size_t i) {
        return blocks_[i / BlockLines][i % BlockLines];
    }
    const TLine& Line(std::size_t i) const {
        return blocks_[i / BlockLines][i % BlockLines];
    }
    static std::string_view TextAt(const void* self, std::size_t i) {
        return static_cast<const TExactTexts*>(self)->Line(i).Text();
    }

    // Walks the lines in order rather than the old slots: reading them is then sequential.
    void Grow() {
        slots_.assign(slots_.size() * 2, TSlot{});
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = 0; i < lines_; ++i) {
            const std::uint64_t h = Hash(Line(i));
            std::size_t at = static_cast<std::size_t>(h) & mask;
            while (slots_[at].index != Empty)
                at = (at + 1) & mask;
            slots_[at] = TSlot{static_cast<std::uint32_t>(h >> 32), static_cast<std::uint32_t>(i)};
        }
    }

    std::vector<TSlot, TTableAllocator<TSlot>> slots_;
    struct TBlocks : std::vector<TLine*> {
        ~TBlocks() {
            for (TLine* b : *this)
                TBlockAllocator().deallocate(b, BlockLines);
        }
    };
    TBlocks blocks_;
    std::size_t lines_ = 0;
    std::vector<std::int32_t, TTableAllocator<std::int32_t>> counts_;
    // Last, so that it is gone, its thread stopped, before the lines it reads.
    std::unique_ptr<TLocaleGrouper> grouper_;
};

// ReadDeathFile but for memory that runs out, which it lets go to the caller.
TFileResult ReadRecords(const std::string& folder, TDeathList& deaths, TStringListEx& sources) {
    const std::string path = folder + DeathFileName;
    if (!FileExists(path)) return TFileResult{TFileResult::Missing, {}, 0};

    TFileHandle file;
    if (!file.OpenExisting(path)) {
        int code = file.LastError();
        return Failure(TFileResult::OpenFailed, code,
                       "Cannot open file for Input: " + SystemText(code), DeathFileName);
    }

    // Touches the records' room while they are read; stopped before the room is given back.
    std::optional<TPagesAhead> pages;
    auto readFailure = [&](int code, const std::string& why) {
        pages.reset();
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
    const std::int64_t records = size / static_cast<std::int64_t>(DeathRecordSize);
    if (records > 0x7FFFFFFF) return readFailure(0, "the file holds too many records");

    // Texts are only merged in bulk into an empty sorted counting list; any other list gets
    // them one by one, in file order.
    const bool bulk = sources.TakesGroups();
    const int first = deaths.Count();
    BeforeGrowth(TGrowth::Records);
    deaths.Reserve(first + static_cast<int>(records));
    // The records' fresh pages are brought in ahead of them on another thread while the file is
    // read and its texts counted.
    std::size_t spare = 0;
    void* const room = deaths.Spare(spare);
    pages.emplace(room, spare);
    TExactTexts texts(bulk ? static_cast<std::size_t>(records) : 0);
    if (bulk) {
        // Sort keys are made on another thread while the records are counted, unless the file
        // is too small for that to pay.
        // Room for a distinct text every four records: the generated files of the benchmarks
        // have one every five or six.
        texts.StartGrouping(sources, records >= static_cast<std::int64_t>(RecordsPerBlock),
                            static_cast<std::size_t>(records / 4));
    }

    const std::size_t blockRecords =
        static_cast<std::size_t>(std::min<std::int64_t>(records, RecordsPerBlock));
    BeforeGrowth(TGrowth::ReadBlock);
    std::unique_ptr<char[]> block(
        new char[std::max<std::size_t>(blockRecords, 1) * DeathRecordSize]);
    std::int32_t recNo = 0;
    for (std::int64_t done = 0; done < records;) {
        std::size_t n = static_cast<std::size_t>(
            std::min<std::int64_t>(records - done, static_cast<std::int64_t>(blockRecords)));
        std::size_t got = 0;
        if (!file.Read(block.get(), n * DeathRecordSize, got))
            return readFailure(file.LastError(), SystemText(file.LastError()));
        if (got != n * DeathRecordSize)
            return readFailure(0, "the file became shorter while it was read");
        pages->WaitFor(static_cast<std::size_t>(done + static_cast<std::int64_t>(n)) *
                       sizeof(TKNVDeath));
        const TKNVDeath* const added = deaths.AddImages(block.get(), n, recNo);
        recNo += static_cast<std::int32_t>(n);
        if (bulk) {
            texts.AddRecords(added, n);
        } else {
            for (std::size_t k = 0; k < n; ++k)
                if (added[k].Kind == KindSource)
                    sources.AddCountedName(std::string(SourceText(added[k].Rec)));
        }
        done += static_cast<std::int64_t>(n);
    }
    if (!file.Close()) return readFailure(file.LastError(), SystemText(file.LastError()));
    if (bulk) texts.AddTo(sources);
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
