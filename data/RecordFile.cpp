// Reading and writing the record file through a large buffer: the records, their order and
// every byte are the same as reading and writing one record at a time.
#include "data/RecordFile.h"

#include <cstring>
#include <memory>
#include <unordered_map>

#include "toolkit/FileAccess.h"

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
// counted list once with its number of records. Open addressing on a full 64-bit hash keeps a
// lookup to one probe of a flat table in nearly every case.
class TExactTexts {
  public:
    explicit TExactTexts(std::size_t expected) {
        std::size_t capacity = 1024;
        while (capacity < expected / 2)
            capacity *= 2;
        slots_.assign(capacity, TSlot{});
    }
    void Add(std::string_view text) {
        const std::uint64_t h = Hash(text);
        std::size_t mask = slots_.size() - 1;
        for (std::size_t at = static_cast<std::size_t>(h) & mask;; at = (at + 1) & mask) {
            TSlot& slot = slots_[at];
            if (slot.index == Empty) {
                slot = TSlot{h, static_cast<std::uint32_t>(texts_.size())};
                texts_.push_back(text);
                counts_.push_back(1);
                if (texts_.size() * 2 > slots_.size()) Grow();
                return;
            }
            if (slot.hash == h && texts_[slot.index] == text) {
                ++counts_[slot.index];
                return;
            }
        }
    }
    void AddTo(TStringListEx& sources) const {
        std::vector<std::string> withSeparator;
        withSeparator.reserve(texts_.size());
        for (std::string_view t : texts_) {
            std::string s;
            s.reserve(t.size() + 1);
            s.append(t).push_back(ValueSeparator);
            withSeparator.push_back(std::move(s));
        }
        sources.AddCountedMany(withSeparator, counts_);
    }

  private:
    static constexpr std::uint32_t Empty = 0xFFFFFFFF;
    struct TSlot {
        std::uint64_t hash = 0;
        std::uint32_t index = Empty;
    };
    // FNV-1a with a final mix; texts are at most 60 bytes.
    static std::uint64_t Hash(std::string_view text) {
        std::uint64_t h = 0xCBF29CE484222325ull;
        for (unsigned char c : text)
            h = (h ^ c) * 0x100000001B3ull;
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        return h ^ (h >> 32);
    }
    void Grow() {
        std::vector<TSlot> old(slots_.size() * 2);
        old.swap(slots_);
        std::size_t mask = slots_.size() - 1;
        for (const TSlot& s : old) {
            if (s.index == Empty) continue;
            std::size_t at = static_cast<std::size_t>(s.hash) & mask;
            while (slots_[at].index != Empty)
                at = (at + 1) & mask;
            slots_[at] = s;
        }
    }

    std::vector<TSlot> slots_;
    std::vector<std::string_view> texts_;
    std::vector<std::int32_t> counts_;
};

} // namespace

TFileResult ReadDeathFile(const std::string& folder, TDeathList& deaths, TStringListEx& sources) {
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
    const std::int64_t records = size / static_cast<std::int64_t>(DeathRecordSize);
    if (records > 0x7FFFFFFF) return readFailure(0, "the file holds too many records");

    // Texts are only merged in bulk into an empty sorted counting list; any other list gets
    // them one by one, in file order.
    const bool bulk =
        sources.Sorted() && sources.Duplicates() == TDuplicates::dupIgnore && sources.Count() == 0;
    const int first = deaths.Count();
    deaths.Reserve(first + static_cast<int>(records));
    TExactTexts texts(bulk ? static_cast<std::size_t>(records) : 0);

    const std::size_t blockRecords =
        static_cast<std::size_t>(std::min<std::int64_t>(records, RecordsPerBlock));
    std::unique_ptr<char[]> block(
        new char[std::max<std::size_t>(blockRecords, 1) * DeathRecordSize]);
    std::int32_t recNo = -1;
    for (std::int64_t done = 0; done < records;) {
        std::size_t n = static_cast<std::size_t>(
            std::min<std::int64_t>(records - done, static_cast<std::int64_t>(blockRecords)));
        std::size_t got = 0;
        if (!file.Read(block.get(), n * DeathRecordSize, got))
            return readFailure(file.LastError(), SystemText(file.LastError()));
        if (got != n * DeathRecordSize)
            return readFailure(0, "the file became shorter while it was read");
        for (std::size_t k = 0; k < n; ++k) {
            TKNVDeath death;
            std::memcpy(&death.Rec, block.get() + k * DeathRecordSize, DeathRecordSize);
            death.Kind = Classify(death.Rec);
            death.RecNo = ++recNo;
            int at = deaths.Add(death);
            if (death.Kind != KindSource) continue;
            std::string_view text = SourceText(deaths.Item(at).Rec);
            if (bulk) {
                texts.Add(text);
            } else {
                std::string s(text);
                s.push_back(ValueSeparator);
                sources.AddCounted(std::move(s));
            }
        }
        done += static_cast<std::int64_t>(n);
    }
    if (!file.Close()) return readFailure(file.LastError(), SystemText(file.LastError()));
    if (bulk) texts.AddTo(sources);
    return {};
}

TFileResult WriteDeathFile(const std::string& folder, const TDeathList& deaths) {
    const std::string path = folder + NewDeathFileName;
    TFileHandle file;
    if (!file.Create(path)) {
        int code = file.LastError();
        return Failure(TFileResult::OpenFailed, code,
                       "Cannot open file for Output: " + SystemText(code), NewDeathFileName);
    }
    // A file that was not written whole must not stay behind looking complete.
    auto writeFailure = [&](int code) {
        file.Close();
        DeleteFileAt(path);
        return Failure(TFileResult::IoError, code, "Cannot write file: " + SystemText(code),
                       NewDeathFileName);
    };

    const std::size_t count = static_cast<std::size_t>(deaths.Count());
    const std::size_t blockRecords = std::min(count, RecordsPerBlock);
    std::unique_ptr<char[]> block(
        new char[std::max<std::size_t>(blockRecords, 1) * DeathRecordSize]);
    for (std::size_t done = 0; done < count;) {
        std::size_t n = std::min(count - done, blockRecords);
        for (std::size_t k = 0; k < n; ++k)
            std::memcpy(block.get() + k * DeathRecordSize,
                        &deaths.Item(static_cast<int>(done + k)).Rec, DeathRecordSize);
        if (!file.Write(block.get(), n * DeathRecordSize)) return writeFailure(file.LastError());
        done += n;
    }
    if (!file.Close()) {
        int code = file.LastError();
        DeleteFileAt(path);
        return Failure(TFileResult::IoError, code, "Cannot write file: " + SystemText(code),
                       NewDeathFileName);
    }
    return {};
}

} // namespace knv
