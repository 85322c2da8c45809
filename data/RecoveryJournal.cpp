// The recovery journal's bytes, all little-endian:
//   "KNVJRNL1", then blocks of: u32 payload length, u32 CRC-32 of the payload, the payload.
//   The first block is the header: u8 1, u16 folder length, the folder, i64 size, i64 time.
//   Each later block is a step: u8 2, i64 time, u32 count, and count times: u16 source text
//   length, the text, u8 value length, the value.
#include "data/RecoveryJournal.h"

#include <array>
#include <cstring>

#include "data/SourceEdits.h"
#include "system/CodePageChars.h"
#include "system/Memory.h"
#include "system/Trim.h"
#include "system/WholeFile.h"

namespace knv {

namespace {

constexpr std::string_view Magic = "KNVJRNL1";
constexpr unsigned char HeaderKind = 1, StepKind = 2;
// No step of a real list comes near this; a length above it is damage.
constexpr std::uint32_t LargestBlock = std::uint32_t{1} << 28;
// The journal is rewritten once it is this many times the size its values need.
constexpr std::int64_t GrowthBeforeRewrite = 4;
constexpr std::int64_t SmallestRewrite = 64 * 1024;
// Beside the journal: the file held for the whole session.
constexpr char LockSuffix[] = ".lock";

// CRC-32 (the polynomial of zip files), eight bytes at a time.
constexpr std::array<std::array<std::uint32_t, 256>, 8> CrcTables = [] {
    std::array<std::array<std::uint32_t, 256>, 8> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][i] = c;
    }
    for (std::size_t i = 0; i < 256; ++i)
        for (std::size_t k = 1; k < 8; ++k)
            t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    return t;
}();

std::uint32_t Crc32(std::string_view bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    const auto& t = CrcTables;
    for (; n >= 8; n -= 8, p += 8) {
        const std::uint32_t lo = c ^ (std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                                      std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24);
        c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
            t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
    }
    for (; n > 0; --n, ++p)
        c = (c >> 8) ^ t[0][(c ^ *p) & 0xFF];
    return ~c;
}

void PutBytes(std::string& out, std::uint64_t v, int n) {
    for (int k = 0; k < n; ++k)
        out.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
}

// Reads little-endian numbers and byte runs from a payload; any read past its end fails.
class TReader {
  public:
    explicit TReader(std::string_view bytes) : bytes_(bytes) {}
    bool Number(std::uint64_t& v, int n) {
        if (bytes_.size() < static_cast<std::size_t>(n)) return false;
        v = 0;
        for (int k = 0; k < n; ++k)
            v |= std::uint64_t{static_cast<unsigned char>(bytes_[static_cast<std::size_t>(k)])}
                 << (8 * k);
        bytes_.remove_prefix(static_cast<std::size_t>(n));
        return true;
    }
    bool Text(std::string_view& text, int lengthBytes) {
        std::uint64_t n = 0;
        if (!Number(n, lengthBytes) || n > bytes_.size()) return false;
        text = bytes_.substr(0, static_cast<std::size_t>(n));
        bytes_.remove_prefix(static_cast<std::size_t>(n));
        return true;
    }
    bool AtEnd() const { return bytes_.empty(); }

  private:
    std::string_view bytes_;
};

// Appends one block around the payload that `fill` appends.
template <class F> void AppendBlock(std::string& out, F&& fill) {
    const std::size_t at = out.size();
    out.append(8, '\0');
    fill(out);
    const std::string_view payload(out.data() + at + 8, out.size() - at - 8);
    std::string head;
    PutBytes(head, payload.size(), 4);
    PutBytes(head, Crc32(payload), 4);
    out.replace(at, 8, head);
}

// The next whole block's payload, or false where the bytes end or are damaged.
bool NextBlock(std::string_view bytes, std::size_t& at, std::string_view& payload) {
    if (bytes.size() - at < 8) return false;
    TReader head(bytes.substr(at, 8));
    std::uint64_t length = 0, crc = 0;
    head.Number(length, 4);
    head.Number(crc, 4);
    if (length > LargestBlock || length > bytes.size() - at - 8) return false;
    payload = bytes.substr(at + 8, static_cast<std::size_t>(length));
    if (Crc32(payload) != crc) return false;
    at += 8 + static_cast<std::size_t>(length);
    return true;
}

bool ReadHeader(std::string_view payload, TJournalOrigin& origin) {
    TReader r(payload);
    std::uint64_t kind = 0, size = 0, time = 0;
    std::string_view folder;
    if (!r.Number(kind, 1) || kind != HeaderKind || !r.Text(folder, 2) || !r.Number(size, 8) ||
        !r.Number(time, 8) || !r.AtEnd())
        return false;
    origin.Folder = std::string(folder);
    origin.FileSize = static_cast<std::int64_t>(size);
    origin.FileTime = static_cast<std::int64_t>(time);
    return true;
}

// A step whole or not at all: every value checked before any is taken.
bool ReadStep(std::string_view payload, std::int64_t& time, std::vector<TJournalPair>& values) {
    TReader r(payload);
    std::uint64_t kind = 0, t = 0, count = 0;
    if (!r.Number(kind, 1) || kind != StepKind || !r.Number(t, 8) || !r.Number(count, 4))
        return false;
    values.clear();
    for (std::uint64_t k = 0; k < count; ++k) {
        std::string_view name, value;
        if (!r.Text(name, 2) || !r.Text(value, 1) || !NewValueFault(value).empty()) return false;
        values.emplace_back(name, value);
    }
    if (!r.AtEnd()) return false;
    time = static_cast<std::int64_t>(t);
    return true;
}

// The bytes the names of values take in a journal's memory.
std::size_t NameBytes(const std::vector<TJournalPair>& values) {
    std::size_t bytes = 0;
    for (const auto& [name, value] : values)
        bytes += std::min<std::size_t>(name.size(), 0xFFFF);
    return bytes;
}

std::string_view WithoutTrailingBlanks(std::string_view value) {
    while (!value.empty() && value.back() == ' ')
        value.remove_suffix(1);
    return value;
}

} // namespace

std::uint32_t TJournalValues::Find(std::string_view name, std::uint64_t hash,
                                   std::size_t& free) const {
    return slots_.Find(
        hash,
        [&](const THashSlots<>::TSlot& s) {
            const Entry& e = entries_[s.entry];
            return std::string_view(names_.data() + e.name, e.nameLength) == name;
        },
        &free);
}

void TJournalValues::Reserve(std::size_t more, std::size_t nameBytes) {
    BeforeGrowth(TGrowth::Journal);
    Room(more, nameBytes);
}

void TJournalValues::Room(std::size_t more, std::size_t nameBytes) {
    const std::size_t texts = entries_.size() + more;
    if (texts > entries_.capacity()) entries_.reserve(std::max(texts, 2 * entries_.capacity()));
    const std::size_t bytes = names_.size() + nameBytes;
    if (bytes > names_.capacity()) names_.reserve(std::max(bytes, 2 * names_.capacity()));
    // Kept at most half full.
    if (2 * texts > slots_.Size()) Grow(texts);
}

void TJournalValues::Grow(std::size_t texts) {
    slots_.Rehash(THashSlots<>::SlotsFor(texts, std::max<std::size_t>(64, slots_.Size() * 2)),
                  entries_.size(), [&](std::size_t k) {
                      const Entry& e = entries_[k];
                      return HashBytes(std::string_view(names_.data() + e.name, e.nameLength));
                  });
}

void TJournalValues::Put(std::string_view name, std::string_view value) {
    name = name.substr(0, 0xFFFF);
    value = WithoutTrailingBlanks(value).substr(0, sizeof(Entry::value));
    // Everything a new text needs is allocated first; nothing below allocates.
    Room(1, name.size());
    const std::uint64_t hash = HashBytes(name);
    std::size_t free = 0;
    std::uint32_t at = Find(name, hash, free);
    if (at == THashSlots<>::None) {
        Entry& e = entries_.emplace_back();
        e.name = static_cast<std::uint32_t>(names_.size());
        e.nameLength = static_cast<std::uint16_t>(name.size());
        names_.append(name);
        at = static_cast<std::uint32_t>(entries_.size() - 1);
        // Published last: a look-up never meets a slot whose entry or name is not there.
        slots_.Publish(free, hash, at);
        bytes_ += 3 + name.size();
    }
    Entry& e = entries_[at];
    count_ -= e.valueLength != 0;
    bytes_ -= e.valueLength;
    e.valueLength = static_cast<std::uint8_t>(value.size());
    std::memcpy(e.value, value.data(), value.size());
    count_ += e.valueLength != 0;
    bytes_ += e.valueLength;
}

std::vector<TJournalPair> TJournalValues::Pairs() const {
    std::vector<TJournalPair> pairs;
    pairs.reserve(entries_.size());
    for (const Entry& e : entries_)
        pairs.emplace_back(std::string_view(names_.data() + e.name, e.nameLength),
                           std::string_view(e.value, e.valueLength));
    return pairs;
}

void TJournalValues::Clear() {
    names_.clear();
    entries_.clear();
    slots_.Clear();
    count_ = bytes_ = 0;
}

std::vector<TJournalPair> StepValues(const TStringListEx& list,
                                     const std::vector<TValueChange>& step, bool undo,
                                     std::deque<std::string>& copies) {
    std::vector<TJournalPair> values;
    values.reserve(step.size());
    for (const TValueChange& c : step) {
        std::string_view name, value;
        if (!list.EntryParts(c.Entry, name, value))
            name = copies.emplace_back(list.EntryName(c.Entry));
        values.emplace_back(name, undo ? c.Before : c.After);
    }
    return values;
}

std::vector<TJournalPair> ListValues(const TStringListEx& list) {
    std::vector<TJournalPair> values;
    for (int i = 0; i < list.Count(); ++i) {
        std::string_view name, value;
        // An entry without a separator has no value.
        if (list.EntryParts(i, name, value) && !WithoutTrailingBlanks(value).empty())
            values.emplace_back(name, value);
    }
    return values;
}

std::string JournalHeader(const TJournalOrigin& origin) {
    std::string out(Magic);
    AppendBlock(out, [&](std::string& o) {
        o.push_back(static_cast<char>(HeaderKind));
        const std::string_view folder = std::string_view(origin.Folder).substr(0, 0xFFFF);
        PutBytes(o, folder.size(), 2);
        o.append(folder);
        PutBytes(o, static_cast<std::uint64_t>(origin.FileSize), 8);
        PutBytes(o, static_cast<std::uint64_t>(origin.FileTime), 8);
    });
    return out;
}

void AppendJournalStep(std::string& out, std::int64_t time,
                       const std::vector<TJournalPair>& values) {
    AppendBlock(out, [&](std::string& o) {
        o.push_back(static_cast<char>(StepKind));
        PutBytes(o, static_cast<std::uint64_t>(time), 8);
        PutBytes(o, values.size(), 4);
        for (const auto& [name, value] : values) {
            const std::string_view n = name.substr(0, 0xFFFF);
            const std::string_view v = WithoutTrailingBlanks(value).substr(0, NewValueLength);
            PutBytes(o, n.size(), 2);
            o.append(n);
            PutBytes(o, v.size(), 1);
            o.append(v);
        }
    });
}

TJournalRead ReadJournal(std::string_view bytes) {
    TJournalRead read;
    if (bytes.substr(0, Magic.size()) != Magic) return read;
    std::size_t at = Magic.size();
    std::string_view payload;
    if (!NextBlock(bytes, at, payload) || !ReadHeader(payload, read.Origin)) return read;
    read.Ok = true;
    read.WholeBytes = at;
    std::vector<TJournalPair> values;
    std::int64_t time = 0;
    while (NextBlock(bytes, at, payload) && ReadStep(payload, time, values)) {
        read.Values.Reserve(values.size(), NameBytes(values));
        for (const auto& [name, value] : values)
            read.Values.Put(name, value);
        ++read.Steps;
        read.LastTime = time;
        read.WholeBytes = at;
    }
    return read;
}

std::string FolderKey(std::string_view folder) {
    const TCodePageChars& chars = AnsiChars();
    std::string key(folder);
    for (char& ch : key) {
        ch = static_cast<char>(chars.Upper[static_cast<unsigned char>(ch)]);
        if (ch == '/') ch = '\\';
    }
    return key;
}

std::string JournalFileName(std::string_view folder) {
    // FNV-1a over the folder's key. The name is how a later run finds a journal left behind, so
    // this hash never changes: it is not the tables' hash (HashBytes), which may.
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (const char c : FolderKey(folder))
        h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    static const char Hex[] = "0123456789abcdef";
    std::string name = "journal-";
    for (int k = 15; k >= 0; --k)
        name.push_back(Hex[(h >> (4 * k)) & 0xF]);
    return name + ".knvj";
}

TRecoveryJournal::TStart TRecoveryJournal::Start(const TSystemPath& path,
                                                 const TJournalOrigin& origin, TJournalRead& found,
                                                 int& error) {
    Stop();
    error = 0;
    if (const TSystemPath folder = path.Folder(); !folder.Empty() && !MakeFolders(folder, error))
        return TStart::Failed;
    // The folder's hold for the whole session: the journal itself is let go of while a rewrite
    // puts a new file in its place.
    if (!lock_.OpenAlone(path + LockSuffix) || !file_.OpenAlone(path)) {
        error = lock_.IsOpen() ? file_.LastError() : lock_.LastError();
        lock_.Close();
        return IsSharingError(error) ? TStart::Held : TStart::Failed;
    }
    path_ = path;
    origin_ = origin;
    std::int64_t size = 0;
    std::string bytes;
    std::size_t got = 0;
    bool read = file_.Size(size);
    if (read) {
        bytes.resize(static_cast<std::size_t>(size));
        read = file_.Read(bytes.data(), bytes.size(), got);
    }
    if (!read) {
        error = file_.LastError();
        Release();
        return TStart::Failed;
    }
    bytes.resize(got);
    size_ = 0;
    rewrite_ = true;
    if (bytes.empty()) return TStart::Empty;
    found = ReadJournal(bytes);
    // Kept aside for whoever wants to look; the journal starts again from nothing. A journal of
    // another folder is never offered for this one.
    if (!found.Ok) return SetAside(".damaged", TStart::Damaged, error);
    if (FolderKey(found.Origin.Folder) != FolderKey(origin.Folder)) {
        found = TJournalRead{};
        return SetAside(".other", TStart::Foreign, error);
    }
    if (found.Values.Count() == 0) return TStart::Empty;
    // Until the next step rewrites it, the file stays as the earlier run left it.
    lastTime_ = found.LastTime;
    return TStart::Found;
}

TRecoveryJournal::TStart TRecoveryJournal::SetAside(const char* suffix, TStart start, int& error) {
    file_.Close();
    int ignored = 0;
    ReplaceFileWith(path_, path_ + suffix, ignored);
    if (!file_.OpenAlone(path_)) {
        error = file_.LastError();
        Release();
        return TStart::Failed;
    }
    return start;
}

void TRecoveryJournal::Keep(const TJournalValues& values) {
    const std::vector<TJournalPair> pairs = values.Pairs();
    values_.Reserve(pairs.size(), NameBytes(pairs));
    for (const auto& [name, value] : pairs)
        values_.Put(name, value);
    rewrite_ = true;
}

bool TRecoveryJournal::Rebuild(std::int64_t time, const std::vector<TJournalPair>& values,
                               int& error) {
    error = 0;
    if (!Active()) return true;
    values_.Clear();
    behind_ = true;
    rewrite_ = true;
    return Write(time, values, error);
}

bool TRecoveryJournal::OpenFile(int& error) {
    if (file_.IsOpen()) return true;
    if (!file_.OpenAlone(path_)) {
        error = file_.LastError();
        return false;
    }
    rewrite_ = true;
    return true;
}

bool TRecoveryJournal::Rewrite(int& error) {
    // The whole journal goes to a file beside it, which then takes its place: a crash on the
    // way leaves one or the other whole.
    std::string bytes = JournalHeader(origin_);
    std::vector<TJournalPair> all = values_.Pairs();
    std::erase_if(all, [](const TJournalPair& p) { return p.second.empty(); });
    if (!all.empty()) AppendJournalStep(bytes, lastTime_, all);
    // This journal's own hold on the file goes first: the rename needs it.
    file_.Close();
    TWholeFileWriter out(path_, path_ + ".tmp");
    if (!out.Create() || !out.Write(bytes.data(), bytes.size()) || !out.Commit()) {
        error = out.LastError();
        int ignored = 0;
        OpenFile(ignored);
        return false;
    }
    if (!file_.OpenAlone(path_) || !file_.SeekTo(static_cast<std::int64_t>(bytes.size()))) {
        error = file_.LastError();
        file_.Close();
        return false;
    }
    size_ = static_cast<std::int64_t>(bytes.size());
    rewrite_ = false;
    return true;
}

bool TRecoveryJournal::Write(std::int64_t time, const std::vector<TJournalPair>& values,
                             int& error) {
    error = 0;
    if (!Active()) return true;
    // The step whole or not at all: when its room cannot be had, memory runs out here and
    // nothing of it is kept; the journal is then behind until a Rebuild.
    behind_ = true;
    values_.Reserve(values.size(), NameBytes(values));
    for (const auto& [name, value] : values)
        values_.Put(name, value);
    behind_ = false;
    lastTime_ = time;
    if (!OpenFile(error)) return false;
    if (rewrite_ ||
        size_ > GrowthBeforeRewrite * static_cast<std::int64_t>(values_.Bytes()) + SmallestRewrite)
        return Rewrite(error);
    // Until the step is on the disk the file may lack it or end in part of it (memory that runs
    // out for the block leaves it so too): the next step rewrites it all.
    rewrite_ = true;
    std::string block;
    AppendJournalStep(block, time, values);
    if (!file_.Write(block.data(), block.size()) || !file_.Flush()) {
        error = file_.LastError();
        return false;
    }
    rewrite_ = false;
    size_ += static_cast<std::int64_t>(block.size());
    return true;
}

void TRecoveryJournal::Remove() {
    if (!Active()) return;
    // Emptied first through the handle held: a file that cannot be deleted (a scanner or an
    // indexer has it open) then offers nothing at the next start.
    int ignored = 0;
    if (OpenFile(ignored) && file_.SeekTo(0) && file_.EndHere()) file_.Flush();
    file_.Close();
    DeleteFileAt(path_);
    values_.Clear();
    size_ = 0;
    rewrite_ = true;
    behind_ = false;
}

void TRecoveryJournal::Release() {
    file_.Close();
    lock_.Close();
    behind_ = false;
    values_.Clear();
    path_ = TSystemPath();
}

void TRecoveryJournal::Stop() {
    Remove();
    // The lock file stays: removed, it could be taken by two programs at once (one holding the
    // file removed, the other a new one of that name).
    lock_.Close();
    path_ = TSystemPath();
}

} // namespace knv
