// New values and apply. Apply keeps the outcome of one pass over the records per set value, in
// list order, but indexes the records by their current text so each pass touches only the records
// it rewrites.
#include "data/SourceEdits.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

namespace knv {

namespace {

const std::string Blanks60(NewValueLength, ' ');

// Entry i's name and value. Entries normally hold a separator and are read in place; for one
// without, the list's own EntryName and EntryValue decide.
class EntryParts {
  public:
    EntryParts(const TStringListEx& list, int i) {
        const std::string& text = list.Strings(i);
        const std::size_t sep = text.find(list.NameValueSeparator());
        if (sep != std::string::npos) {
            name_ = std::string_view(text).substr(0, sep);
            value_ = std::string_view(text).substr(sep + 1);
        } else {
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

std::uint64_t HashText(std::string_view s) {
    std::uint64_t h = (s.size() + 1) * 0x9E3779B97F4A7C15ull;
    const char* p = s.data();
    std::size_t n = s.size();
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 29;
    }
    if (n > 0) {
        std::uint64_t w = 0;
        std::memcpy(&w, p, n);
        h = (h ^ w) * 0x94D049BB133111EBull;
    }
    return h ^ (h >> 31);
}

// Open-addressing map from an exact text (bytes, case significant) to a small number; the texts
// are views the caller keeps alive. Small enough to stay in cache while the records stream by.
class TextIndex {
  public:
    explicit TextIndex(std::size_t expected) {
        std::size_t size = 16;
        while (size < expected * 2)
            size *= 2;
        slots_.resize(size);
        mask_ = size - 1;
    }

    int Find(std::string_view text) const {
        const std::uint64_t h = HashText(text);
        for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.value < 0) return -1;
            if (s.hash == h && s.key == text) return s.value;
        }
    }

    // The number already given to the text, or `value` after storing it.
    int Insert(std::string_view text, int value) {
        const std::uint64_t h = HashText(text);
        for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (s.value < 0) {
                s = Slot{h, text, value};
                return value;
            }
            if (s.hash == h && s.key == text) return s.value;
        }
    }

  private:
    struct Slot {
        std::uint64_t hash = 0;
        std::string_view key;
        int value = -1;
    };
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
};

struct SetValue {
    std::string_view name;
    std::string_view text; // trimmed value, cut as the record field will hold it
    int bucket = -1;
};

} // namespace

std::string_view TrimControls(std::string_view s) {
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    std::size_t b = 0, e = s.size();
    while (b < e && blank(s[b]))
        ++b;
    while (e > b && blank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

std::string MakeNewValue(std::string_view typed) {
    std::string v(typed);
    v += Blanks60;
    v.resize(NewValueLength);
    return v;
}

TStoreResult StoreNewValue(TStringListEx& sources, std::string_view name, std::string_view typed) {
    // The grid passes the entry's name exactly as stored, so the untrimmed lookup is the one
    // that finds the entry; a text with blanks at its ends is no failure.
    if (sources.FindName(name) < 0)
        return sources.FindName(TrimControls(name)) >= 0 ? TStoreResult::Dropped
                                                         : TStoreResult::NoEntry;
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
        const std::string& text = sources.Strings(i);
        std::string_view name, value;
        const std::size_t sep = text.find(sources.NameValueSeparator());
        if (sep != std::string::npos) {
            name = std::string_view(text).substr(0, sep);
            value = std::string_view(text).substr(sep + 1);
        } else {
            name = copies.emplace_back(sources.EntryName(i));
            value = copies.emplace_back(sources.EntryValue(i));
        }
        value = TrimControls(value);
        if (!value.empty()) sets.push_back({name, value.substr(0, SourceCapacity)});
    }
    if (sets.empty()) return;

    // A record can only be rewritten if its text is, now, the name of some set value: later
    // passes only reach records that an earlier pass wrote a name into. One bucket per distinct
    // name holds the records that carry that name at the current point of the passes.
    TextIndex index(sets.size());
    int buckets = 0;
    for (SetValue& s : sets) {
        s.bucket = index.Insert(s.name, buckets);
        if (s.bucket == buckets) ++buckets;
    }
    std::vector<std::vector<int>> carriers(static_cast<std::size_t>(buckets));
    for (int r = 0; r < deaths.Count(); ++r) {
        const TKNVDeath& d = deaths.Item(r);
        if (d.Kind != KindSource) continue;
        const int b = index.Find(SourceText(d.Rec));
        if (b >= 0) carriers[static_cast<std::size_t>(b)].push_back(r);
    }

    for (const SetValue& s : sets) {
        std::vector<int>& from = carriers[static_cast<std::size_t>(s.bucket)];
        // Even a text written over an equal one is stored: it mends a length byte above 60.
        for (int r : from) StoreSource(deaths.Item(r).Rec, s.text);
        // The rewritten records now carry s.text; they stay reachable only if that is a name.
        const int to = index.Find(s.text);
        if (to == s.bucket) continue;
        if (to >= 0) {
            std::vector<int>& dest = carriers[static_cast<std::size_t>(to)];
            dest.insert(dest.end(), from.begin(), from.end());
        }
        std::vector<int>().swap(from);
    }
}

} // namespace knv
