// New values and apply. Apply keeps the outcome of one pass over the records per set value, in
// list order, but indexes the records by their current text so each pass touches only the records
// it rewrites.
#include "data/SourceEdits.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "data/SourceKey.h"
#include "toolkit/Collation.h"
#include "toolkit/Memory.h"
#include "toolkit/WorkThreads.h"

namespace knv {

namespace {

// Entry i's name and value. Entries normally hold a separator and are read in place; for one
// without, the list's own EntryName and EntryValue decide.
class EntryParts {
  public:
    EntryParts(const TStringListEx& list, int i) {
        if (!list.EntryParts(i, name_, value_)) {
            ownName_ = list.EntryName(i);
            ownValue_ = list.EntryValue(i);
            name_ = ownName_;
            value_ = ownValue_;
        }
    }
    EntryParts(const EntryParts&) = delete;
    EntryParts& operator=(const EntryParts&) = delete;
    std::string_view Name() const { return name_; }
    std::string_view Value() const { return value_; }

  private:
    std::string ownName_, ownValue_;
    std::string_view name_, value_;
};

std::uint64_t Load8(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

constexpr std::uint64_t ByteMasks[9] = {0,
                                        0xFFull,
                                        0xFFFFull,
                                        0xFFFFFFull,
                                        0xFFFFFFFFull,
                                        0xFFFFFFFFFFull,
                                        0xFFFFFFFFFFFFull,
                                        0xFFFFFFFFFFFFFFull,
                                        ~0ull};

// A quick hash of a text's length and its first and last eight characters, for the bit filter:
// two loads and two multiplies per record. `area` holds 60 readable bytes, the text in the first
// n (n <= 60).
std::uint64_t QuickHash(const char* area, std::size_t n) {
    const std::uint64_t head = Load8(area) & ByteMasks[std::min<std::size_t>(n, 8)];
    const std::uint64_t tail = n > 8 ? Load8(area + n - 8) : 0;
    return ((head ^ (n * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull) ^
           ((tail ^ 0xD6E8FEB86659FD93ull) * 0x94D049BB133111EBull);
}

std::uint64_t QuickHash(std::string_view s) {
    char area[SourceCapacity] = {};
    std::memcpy(area, s.data(), std::min(s.size(), SourceCapacity));
    return QuickHash(area, std::min(s.size(), SourceCapacity));
}

// Map from an exact text (bytes, case significant) to its number, 0, 1, 2, ... in the order the
// texts were first inserted. A bit filter on a quick hash answers most records whose text is not
// in the map before the full hash is computed.
class TextIndex {
  public:
    explicit TextIndex(std::size_t expected) {
        std::size_t size = 16;
        while (size < expected + expected / 2)
            size *= 2;
        slots_.resize(size);
        mask_ = size - 1;
        texts_.reserve(expected);
    }

    int Find(std::string_view text) const {
        if (!MayHold(QuickHash(text))) return -1;
        return Find(TSourceKey::Of(text));
    }
    int FindSource(const TDeathRecord& rec) const {
        const std::size_t n = SourceText(rec).size();
        if (!MayHold(QuickHash(rec.SourceChars, n))) return -1;
        return Find(TSourceKey::OfRecord(rec));
    }

    // The text's number, given now if the text is new.
    int Insert(std::string_view text) {
        const TSourceKey t = TSourceKey::Of(text);
        const std::uint64_t h = t.Hash();
        for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (s.value < 0) {
                s = Slot{t, Tag(h), static_cast<int>(texts_.size())};
                texts_.push_back(text);
                const std::size_t bit = FilterBit(QuickHash(text));
                filter_[bit / 64] |= std::uint64_t{1} << (bit % 64);
                return s.value;
            }
            // Texts over 60 characters share words with others that begin alike.
            if (s.tag == Tag(h) && texts_[static_cast<std::size_t>(s.value)] == text)
                return s.value;
        }
    }

    int Count() const { return static_cast<int>(texts_.size()); }

  private:
    // The key's words sit in the slot: a record that finds its slot compares without a
    // second cache miss.
    struct Slot {
        TSourceKey key{};
        std::uint32_t tag = 0;
        int value = -1;
    };
    static constexpr std::size_t FilterBits = std::size_t{1} << 18; // 32 KB
    static std::uint32_t Tag(std::uint64_t h) { return static_cast<std::uint32_t>(h >> 32); }
    static std::size_t FilterBit(std::uint64_t quick) { return quick >> (64 - 18); }
    bool MayHold(std::uint64_t quick) const {
        const std::size_t bit = FilterBit(quick);
        return (filter_[bit / 64] >> (bit % 64)) & 1;
    }

    std::vector<Slot> slots_;
    std::vector<std::string_view> texts_;
    std::vector<std::uint64_t> filter_ = std::vector<std::uint64_t>(FilterBits / 64);
    std::size_t mask_ = 0;

    // Looked-up texts are at most 60 characters, so their words decide equality.
    int Find(const TSourceKey& t) const {
        const std::uint64_t h = t.Hash();
        for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.value < 0) return -1;
            if (s.tag == Tag(h) && s.key == t) return s.value;
        }
    }
};

// The records a thread of Apply looks up at a time: enough that taking them costs nothing, few
// enough that the threads finish together.
constexpr std::size_t StretchRecords = std::size_t{1} << 15;

struct SetValue {
    std::string_view name;
    std::string_view text; // trimmed value, cut as the record field will hold it
    int bucket = -1;
};

// How the records of an entry named `name` come to `written`: through the texts earlier passes
// wrote, or by letter case or blanks at the ends alone.
std::string PreviewNote(std::string_view name, std::string_view written,
                        const std::vector<std::string_view>& through, bool matchCase) {
    if (!through.empty()) {
        std::string note = "through ";
        for (std::size_t i = 0; i < through.size(); ++i)
            note.append(i ? ", " : "").append(through[i]);
        return note;
    }
    if (TrimControls(name) == written && name != written) return "blanks at the ends only";
    if (written.size() == name.size() && CompareLocale(written, name, matchCase) == 0)
        return "letter case only";
    return {};
}

} // namespace

TApplyPreview PreviewChanges(const TStringListEx& sources, const TDeathList& deaths) {
    // One pass per set value over copies of the records' texts, as the passes would write them.
    struct TRecordFate {
        std::string text, original;
        int entry = -1;
        std::vector<std::string> writes;
    };
    std::vector<TRecordFate> fates;
    for (int r = 0; r < deaths.Count(); ++r) {
        const TKNVDeath& d = deaths.Item(r);
        if (d.Kind != KindSource) continue;
        const std::string text(SourceText(d.Rec));
        fates.push_back({text, text, -1, {}});
    }
    for (int i = 0; i < sources.Count(); ++i) {
        const std::string name = sources.EntryName(i);
        const std::string value(TrimControls(sources.EntryValue(i)).substr(0, SourceCapacity));
        if (value.empty()) continue;
        for (TRecordFate& f : fates)
            if (CompareLocale(f.text, name, sources.CaseSensitive()) == 0) {
                if (f.writes.empty()) f.entry = i;
                f.text = value;
                f.writes.push_back(value);
            }
    }
    TApplyPreview preview;
    for (int i = 0; i < sources.Count(); ++i) {
        TPreviewRow row;
        row.Entry = i;
        std::vector<std::string_view> through;
        for (const TRecordFate& f : fates) {
            if (f.entry != i) continue;
            if (row.WrittenAs.empty() && through.empty()) {
                row.WrittenAs = f.writes.back();
                through.assign(f.writes.begin(), f.writes.end() - 1);
            }
            if (f.text != f.original) ++row.Records;
        }
        if (row.Records == 0) continue;
        row.Note = PreviewNote(sources.EntryName(i), row.WrittenAs, through, sources.CaseSensitive());
        preview.Records += row.Records;
        preview.Rows.push_back(std::move(row));
    }
    return preview;
}

std::string MakeNewValue(std::string_view typed) {
    std::string v(NewValueLength, ' ');
    typed.copy(v.data(), NewValueLength);
    return v;
}

TStoreResult StoreNewValue(TStringListEx& sources, std::string_view name, std::string_view typed,
                           TEditStep* step) {
    // The grid passes the entry's name exactly as stored, so the untrimmed lookup is the one
    // that finds the entry; a text with blanks at its ends is no failure.
    const int i = sources.FindName(name);
    if (i < 0)
        return sources.FindName(TrimControls(name)) >= 0 ? TStoreResult::Dropped
                                                         : TStoreResult::NoEntry;
    BeforeGrowth(TGrowth::NewValue);
    if (step) step->Note(i);
    sources.StoreValue(name, MakeNewValue(typed));
    return TStoreResult::Stored;
}

bool HasUnsavedEdits(const TStringListEx& sources) {
    for (int i = 0; i < sources.Count(); ++i) {
        const EntryParts e(sources, i);
        const std::string_view v = TrimControls(e.Value());
        if (!v.empty() && v != TrimControls(e.Name())) return true;
    }
    return false;
}

void ReplaceSourceText(TDeathList& deaths, std::string_view name, std::string_view text) {
    for (int r = 0; r < deaths.Count(); ++r) {
        TKNVDeath& d = deaths.Item(r);
        if (d.Kind == KindSource && SourceText(d.Rec) == name) StoreSource(d.Rec, text);
    }
}

void ApplyChanges(const TStringListEx& sources, TDeathList& deaths) {
    // Texts of entries without a separator come as copies; a deque keeps them in place.
    std::deque<std::string> copies;
    std::vector<SetValue> sets;
    for (int i = 0; i < sources.Count(); ++i) {
        std::string_view name, value;
        if (!sources.EntryParts(i, name, value)) {
            name = copies.emplace_back(sources.EntryName(i));
            value = copies.emplace_back(sources.EntryValue(i));
        }
        value = TrimControls(value);
        if (!value.empty()) sets.push_back({name, value.substr(0, SourceCapacity)});
    }
    if (sets.empty()) return;

    // A record can only be rewritten if its text is, now, the name of some set value: later
    // passes only reach records that an earlier pass wrote a name into. Records that carry the
    // same name when that name's turn comes share every write from then on, so the passes move
    // groups of records between names and log the texts each group receives; the records are
    // written at the end, in file order, with their group's log.
    TextIndex index(sets.size());
    for (SetValue& s : sets)
        s.bucket = index.Insert(s.name);
    const int names = index.Count();
    struct Carrier {
        TDeathRecord* rec;
        int group;
    };
    // At the start each name's records form one group, numbered like the name. The records are
    // looked up in stretches shared out among threads, which only read the index and the records;
    // each stretch's carriers are kept apart and joined in stretch order, which is file order.
    // The list holds its records side by side: walked by pointer, not looked up one by one.
    TKNVDeath* const items = deaths.Count() > 0 ? &deaths.Item(0) : nullptr;
    const auto total = static_cast<std::size_t>(deaths.Count());
    const std::size_t stretches = (total + StretchRecords - 1) / StretchRecords;
    std::vector<std::vector<Carrier>> found(stretches);
    RunPieces(WorkThreadLimit(), stretches, [&](std::size_t k, unsigned) {
        const std::size_t to = std::min(total, (k + 1) * StretchRecords);
        for (std::size_t r = k * StretchRecords; r < to; ++r) {
            TKNVDeath& d = items[r];
            if (d.Kind != KindSource) continue;
            const int group = index.FindSource(d.Rec);
            if (group >= 0) found[k].push_back({&d.Rec, group});
        }
    });
    std::size_t carried = 0;
    for (const std::vector<Carrier>& f : found)
        carried += f.size();
    std::vector<Carrier> carriers;
    carriers.reserve(carried);
    for (std::vector<Carrier>& f : found) {
        carriers.insert(carriers.end(), f.begin(), f.end());
        std::vector<Carrier>().swap(f);
    }

    // Each name holds a chain of groups (first, last, next), so moving all of a name's groups to
    // another name is one link. Writes are logged flat as (group, value) in pass order and then
    // bucketed by group, keeping that order.
    const auto N = static_cast<std::size_t>(names);
    std::vector<int> first(N), last(N), next(N, -1);
    for (int g = 0; g < names; ++g)
        first[static_cast<std::size_t>(g)] = last[static_cast<std::size_t>(g)] = g;
    struct Write {
        int group, set;
    };
    std::vector<Write> log;
    for (std::size_t k = 0; k < sets.size(); ++k) {
        const auto b = static_cast<std::size_t>(sets[k].bucket);
        if (first[b] < 0) continue;
        // Even a text written over an equal one is logged: it mends a length byte above 60.
        for (int g = first[b]; g >= 0; g = next[static_cast<std::size_t>(g)])
            log.push_back({g, static_cast<int>(k)});
        // The groups now carry the value; they stay reachable only if that is a name.
        const int to = index.Find(sets[k].text);
        if (to == sets[k].bucket) continue;
        if (to >= 0) {
            const auto t = static_cast<std::size_t>(to);
            if (first[t] < 0)
                first[t] = first[b];
            else
                next[static_cast<std::size_t>(last[t])] = first[b];
            last[t] = last[b];
        }
        first[b] = last[b] = -1;
    }

    std::vector<int> start(N + 1, 0);
    for (const Write& w : log)
        ++start[static_cast<std::size_t>(w.group) + 1];
    for (std::size_t g = 0; g < N; ++g)
        start[g + 1] += start[g];
    // The last of what the passes need; from here on nothing is allocated, so a record is
    // rewritten only once every allocation has succeeded.
    BeforeGrowth(TGrowth::ApplyIndex);
    std::vector<int> fill(start.begin(), start.end() - 1), order(log.size());
    for (const Write& w : log)
        order[static_cast<std::size_t>(fill[static_cast<std::size_t>(w.group)]++)] = w.set;

    // The records to write lie scattered over the list: fetch a few ahead.
    constexpr std::size_t Ahead = 8;
    for (std::size_t k = 0; k < carriers.size(); ++k) {
        if (k + Ahead < carriers.size()) __builtin_prefetch(carriers[k + Ahead].rec, 1);
        const auto g = static_cast<std::size_t>(carriers[k].group);
        for (int i = start[g]; i < start[g + 1]; ++i)
            StoreSource(*carriers[k].rec,
                        sets[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])].text);
    }
}

} // namespace knv
