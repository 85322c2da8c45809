// New values and apply. Apply keeps the outcome of one pass over the records per set value, in
// list order, but works the passes out on groups of records that share a text before any record
// is written (TApplyPlan), then writes each record once with the texts its group receives.
#include "data/SourceEdits.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <span>
#include <unordered_set>
#include <vector>

#include "data/HashTable.h"
#include "data/SourceKey.h"
#include "system/CodePageChars.h"
#include "system/Collation.h"
#include "system/Memory.h"
#include "system/WorkThreads.h"

namespace knv {

namespace {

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
// two loads per record. `area` holds 60 readable bytes, the text in the first n (n <= 60).
std::uint64_t QuickHash(const char* area, std::size_t n) {
    const std::uint64_t head = Load8(area) & ByteMasks[std::min<std::size_t>(n, 8)];
    const std::uint64_t tail = n > 8 ? Load8(area + n - 8) : 0;
    return MixHash(head ^ ((tail ^ n) * 0x9E3779B97F4A7C15ull));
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
        slots_.Reset(size);
        texts_.reserve(expected);
    }

    // For texts of at most 60 characters.
    int Find(std::string_view text) const {
        if (!MayHold(QuickHash(text))) return -1;
        return Find(TSourceKey::Of(text));
    }
    int FindSource(const TDeathRecord& rec) const {
        const std::size_t n = SourceText(rec).size();
        if (!MayHold(QuickHash(rec.SourceChars, n))) return -1;
        return Find(TSourceKey::OfRecord(rec));
    }
    // For texts of any length.
    int FindText(std::string_view text) const {
        if (!MayHold(QuickHash(text))) return -1;
        return Number(slots_.Find(TSourceKey::Of(text).Hash(), SameText{this, text}));
    }

    // The text's number, given now if the text is new. The index grows only as far as the
    // `expected` texts it was made for.
    int Insert(std::string_view text) {
        const TSourceKey t = TSourceKey::Of(text);
        const std::uint64_t h = t.Hash();
        std::size_t free = 0;
        const std::uint32_t found = slots_.Find(h, SameText{this, text}, &free);
        if (found != TSlots::None) return Number(found);
        slots_.Publish(free, h, static_cast<std::uint32_t>(texts_.size()), t);
        texts_.push_back(text);
        const std::size_t bit = FilterBit(QuickHash(text));
        filter_[bit / 64] |= std::uint64_t{1} << (bit % 64);
        return Count() - 1;
    }

    int Count() const { return static_cast<int>(texts_.size()); }

  private:
    // The key's words sit in the slot: a record that finds its slot compares without a
    // second cache miss.
    using TSlots = THashSlots<TSourceKey>;
    static constexpr std::size_t FilterBits = std::size_t{1} << 18; // 32 KB
    static std::size_t FilterBit(std::uint64_t quick) { return quick >> (64 - 18); }
    bool MayHold(std::uint64_t quick) const {
        const std::size_t bit = FilterBit(quick);
        return (filter_[bit / 64] >> (bit % 64)) & 1;
    }
    static int Number(std::uint32_t entry) {
        return entry == TSlots::None ? -1 : static_cast<int>(entry);
    }
    // Texts over 60 characters share words with others that begin alike: compared whole.
    struct SameText {
        const TextIndex* index;
        std::string_view text;
        bool operator()(const TSlots::TSlot& s) const { return index->texts_[s.entry] == text; }
    };

    TSlots slots_;
    std::vector<std::string_view> texts_;
    std::vector<std::uint64_t> filter_ = std::vector<std::uint64_t>(FilterBits / 64);

    // Looked-up texts are at most 60 characters, so their words decide equality.
    int Find(const TSourceKey& t) const {
        return Number(slots_.Find(t.Hash(), [&](const TSlots::TSlot& s) { return s.kept == t; }));
    }
};

// The records a thread of Apply looks up at a time: enough that taking them costs nothing, few
// enough that the threads finish together.
constexpr std::size_t StretchRecords = std::size_t{1} << 15;

struct SetValue {
    int entry = 0;
    std::string_view name;
    std::string_view text; // trimmed value, cut as the record field will hold it
    int name_ = -1;        // the name's number: names equal by the list's comparison share it
    int to = -1;           // the name that text equals by the list's comparison, or -1
};

// Whether deaths knows the group of each record's text in sources: both filled by one load, and
// no entry added, removed, moved or renamed since.
bool GroupsHold(const TStringListEx& sources, const TDeathList& deaths) {
    return deaths.Grouped() && deaths.GroupMark() == sources.GroupMark() &&
           deaths.LoadedGroups() == static_cast<std::uint32_t>(sources.Count());
}

// What Apply's passes do, worked out before any record is written. Each set value's pass
// rewrites the "S" records whose text equals its name by the list's own comparison at the time
// of its turn, so a later pass sees what earlier ones wrote. A record can only be rewritten if
// its text is, now, one of the set names (or counted under one): later passes only reach
// records that an earlier pass wrote such a text into. Records that carry texts of one name
// when that name's turn comes share every write from then on, so the passes move groups of
// records between names and log the texts each group receives.
class TApplyPlan {
  public:
    TApplyPlan(const TStringListEx& sources, const TDeathList& deaths);

    bool Empty() const { return sets_.empty(); }
    // The groups: one a set name, numbered like it; the records each group holds at the start.
    int Groups() const { return names_; }
    // The records in stretches, for threads to take one at a time: f(record, group) for each
    // record of stretch k that group holds at the start, in file order.
    std::size_t Stretches() const { return stretches_; }
    template <class F> void ForEachCarrier(std::size_t k, F&& f) const {
        if (grouped_) {
            const std::size_t to = std::min(records_, (k + 1) * StretchRecords);
            for (std::size_t r = k * StretchRecords; r < to; ++r) {
                const std::uint32_t g = recordGroups_[r];
                if (g == TDeathList::NoGroup) continue;
                const int name = groupNames_[g];
                if (name >= 0) f(r, name);
            }
            return;
        }
        for (std::size_t i = carrierStart_[k]; i < carrierStart_[k + 1]; ++i)
            f(carriers_[i].record, carriers_[i].group);
    }
    // The texts written into the records of group g, in pass order.
    template <class F> void ForEachWrite(int g, F&& f) const {
        const auto k = static_cast<std::size_t>(g);
        for (int i = start_[k]; i < start_[k + 1]; ++i)
            f(sets_[static_cast<std::size_t>(order_[static_cast<std::size_t>(i)])].text);
    }
    // The set value whose pass wrote the last text into group g (an index of Sets()), or -1.
    int LastSetOf(int g) const {
        const auto k = static_cast<std::size_t>(g);
        return start_[k + 1] > start_[k] ? order_[static_cast<std::size_t>(start_[k + 1]) - 1] : -1;
    }
    // The first entry, in list order, whose name is group g's.
    int EntryOf(int g) const { return firstEntry_[static_cast<std::size_t>(g)]; }
    const std::vector<SetValue>& Sets() const { return sets_; }

  private:
    void Index(const TStringListEx& sources, const TDeathList& deaths);
    std::vector<int> NamesOfGroups(const TDeathList& deaths) const;
    void FindCarriers(const TDeathList& deaths);
    void RunPasses();

    // Texts of entries without a separator come as copies; a deque keeps them in place.
    std::deque<std::string> copies_;
    std::vector<SetValue> sets_;
    // Every text that a record may carry when a name's turn comes -> that name's number.
    std::unique_ptr<TextIndex> index_;
    std::vector<int> nameOf_; // by the index's text number
    int names_ = 0;
    std::vector<int> firstEntry_;
    std::size_t records_ = 0, stretches_ = 0;
    // Where the records' groups are known: each record's group, and each group's name or -1.
    bool grouped_ = false;
    const std::uint32_t* recordGroups_ = nullptr;
    std::vector<int> groupNames_;
    // Otherwise the records found by their texts, in file order, and where each stretch's begin.
    struct Carrier {
        std::size_t record;
        int group;
    };
    std::vector<Carrier> carriers_;
    std::vector<std::size_t> carrierStart_;
    std::vector<int> start_, order_;
};

// Matches texts to the set names by the list's comparison: the set names in that comparison's
// order (list order among equal ones, so the first in the list is found), searched by halving.
// A loaded list is already in that order, so the names are only checked, not sorted; a text is
// compared with about log2(names) of them, and most comparisons end at the first letters.
class TNameKeys {
  public:
    TNameKeys(const std::vector<SetValue>& sets, bool matchCase)
        : sets_(sets), matchCase_(matchCase) {
        Build();
    }
    // From several threads at once, if need be.
    int Find(std::string_view text) const {
        const auto it =
            std::lower_bound(order_.begin(), order_.end(), text, [&](int k, std::string_view t) {
                return CompareLocale(Name(k), t, matchCase_) < 0;
            });
        if (it == order_.end() || CompareLocale(Name(*it), text, matchCase_) != 0) return -1;
        return sets_[static_cast<std::size_t>(*it)].name_;
    }

  private:
    std::string_view Name(int k) const { return sets_[static_cast<std::size_t>(k)].name; }
    void Build() {
        order_.resize(sets_.size());
        for (std::size_t k = 0; k < order_.size(); ++k)
            order_[k] = static_cast<int>(k);
        auto before = [&](int a, int b) { return CompareLocale(Name(a), Name(b), matchCase_) < 0; };
        if (!std::is_sorted(order_.begin(), order_.end(), before))
            std::stable_sort(order_.begin(), order_.end(), before);
    }

    const std::vector<SetValue>& sets_;
    bool matchCase_;
    std::vector<int> order_; // indexes into sets_
};

TApplyPlan::TApplyPlan(const TStringListEx& sources, const TDeathList& deaths) {
    for (int i = 0; i < sources.Count(); ++i) {
        std::string_view name, value;
        if (!sources.EntryParts(i, name, value)) {
            name = copies_.emplace_back(sources.EntryName(i));
            value = copies_.emplace_back(sources.EntryValue(i));
        }
        value = AppliedText(value);
        if (!value.empty()) sets_.push_back({i, name, value});
    }
    if (sets_.empty()) return;
    grouped_ = GroupsHold(sources, deaths);
    Index(sources, deaths);
    FindCarriers(deaths);
    RunPasses();
}

void TApplyPlan::Index(const TStringListEx& sources, const TDeathList& deaths) {
    index_ = std::make_unique<TextIndex>(sets_.size() + sources.VariantCount() +
                                         deaths.WrittenTexts().size());
    TextIndex& index = *index_;
    auto add = [&](std::string_view text, int name) {
        if (index.Insert(text) == static_cast<int>(nameOf_.size())) nameOf_.push_back(name);
    };
    for (SetValue& s : sets_) {
        const int known = index.FindText(s.name);
        s.name_ = known >= 0 ? nameOf_[static_cast<std::size_t>(known)] : names_;
        if (known < 0) {
            add(s.name, names_++);
            firstEntry_.push_back(s.entry);
        }
    }
    // The texts the load counted under a set name are its records too; where the records'
    // groups are known, their groups say so.
    if (!grouped_)
        sources.ForEachVariant([&](std::string_view text, std::string_view name) {
            const int n = index.FindText(name);
            if (n >= 0 && n < names_) add(text, nameOf_[static_cast<std::size_t>(n)]);
        });
    const TNameKeys keys(sets_, sources.CaseSensitive());
    // Texts an earlier Apply wrote, whose records a failed save left as written.
    for (const std::string& text : deaths.WrittenTexts()) {
        if (index.FindText(text) >= 0) continue;
        const int name = keys.Find(text);
        if (name >= 0) add(text, name);
    }
    // The name each value equals, if any: a value is a new text more often than not, and only
    // the comparison can tell, so the values are shared out among threads.
    constexpr std::size_t Piece = 512;
    RunPieces(WorkThreadLimit(), (sets_.size() + Piece - 1) / Piece, [&](std::size_t k, unsigned) {
        for (std::size_t i = k * Piece; i < std::min(sets_.size(), (k + 1) * Piece); ++i) {
            SetValue& s = sets_[i];
            const int n = index.Find(s.text);
            s.to = n >= 0 ? nameOf_[static_cast<std::size_t>(n)] : keys.Find(s.text);
        }
    });
}

// The set name of each group of the records' texts, or -1. A group of the load is an entry, whose
// texts (its name and those counted under it) are that entry's set name; a text that an earlier
// Apply wrote is looked up like any text.
std::vector<int> TApplyPlan::NamesOfGroups(const TDeathList& deaths) const {
    std::vector<int> names(deaths.LoadedGroups() + deaths.WrittenGroups(), -1);
    for (const SetValue& s : sets_)
        names[static_cast<std::size_t>(s.entry)] = s.name_;
    for (std::size_t j = 0; j < deaths.WrittenGroups(); ++j) {
        const int text = index_->FindText(deaths.WrittenGroupText(j));
        if (text >= 0) names[deaths.LoadedGroups() + j] = nameOf_[static_cast<std::size_t>(text)];
    }
    return names;
}

void TApplyPlan::FindCarriers(const TDeathList& deaths) {
    records_ = static_cast<std::size_t>(deaths.Count());
    stretches_ = (records_ + StretchRecords - 1) / StretchRecords;
    if (grouped_) {
        // Each record's group tells whether its text is a set name's: nothing to look up.
        groupNames_ = NamesOfGroups(deaths);
        recordGroups_ = deaths.Groups().data();
        return;
    }
    // The records are looked up in stretches shared out among threads, which only read the
    // index and the records; each stretch's carriers are kept apart and joined in stretch order,
    // which is file order. The list holds its records side by side: walked by pointer, not
    // looked up one by one.
    const TKNVDeath* const items = records_ > 0 ? &deaths.Item(0) : nullptr;
    std::vector<std::vector<Carrier>> found(stretches_);
    const TextIndex& index = *index_;
    RunPieces(WorkThreadLimit(), stretches_, [&](std::size_t k, unsigned) {
        const std::size_t to = std::min(records_, (k + 1) * StretchRecords);
        for (std::size_t r = k * StretchRecords; r < to; ++r) {
            const TKNVDeath& d = items[r];
            if (d.Kind != KindSource) continue;
            const int text = index.FindSource(d.Rec);
            if (text >= 0) found[k].push_back({r, nameOf_[static_cast<std::size_t>(text)]});
        }
    });
    carrierStart_.assign(stretches_ + 1, 0);
    for (std::size_t k = 0; k < stretches_; ++k)
        carrierStart_[k + 1] = carrierStart_[k] + found[k].size();
    carriers_.reserve(carrierStart_.back());
    for (std::vector<Carrier>& f : found) {
        carriers_.insert(carriers_.end(), f.begin(), f.end());
        std::vector<Carrier>().swap(f);
    }
}

void TApplyPlan::RunPasses() {
    // Each name holds a chain of groups (first, last, next), so moving all of a name's groups to
    // another name is one link. Writes are logged flat as (group, value) in pass order and then
    // bucketed by group, keeping that order.
    const auto N = static_cast<std::size_t>(names_);
    std::vector<int> first(N), last(N), next(N, -1);
    for (int g = 0; g < names_; ++g)
        first[static_cast<std::size_t>(g)] = last[static_cast<std::size_t>(g)] = g;
    struct Write {
        int group, set;
    };
    std::vector<Write> log;
    for (std::size_t k = 0; k < sets_.size(); ++k) {
        const auto b = static_cast<std::size_t>(sets_[k].name_);
        if (first[b] < 0) continue;
        // Even a text written over an equal one is logged: it mends a length byte above 60.
        for (int g = first[b]; g >= 0; g = next[static_cast<std::size_t>(g)])
            log.push_back({g, static_cast<int>(k)});
        // The groups now carry the value; they stay reachable only if that is a name.
        const int to = sets_[k].to;
        if (to == sets_[k].name_) continue;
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

    start_.assign(N + 1, 0);
    for (const Write& w : log)
        ++start_[static_cast<std::size_t>(w.group) + 1];
    for (std::size_t g = 0; g < N; ++g)
        start_[g + 1] += start_[g];
    BeforeGrowth(TGrowth::ApplyIndex);
    std::vector<int> fill(start_.begin(), start_.end() - 1);
    order_.resize(log.size());
    for (const Write& w : log)
        order_[static_cast<std::size_t>(fill[static_cast<std::size_t>(w.group)]++)] = w.set;
}

// How a text that records carry differs from the text written over it.
enum class TSpellingChange { None, Blanks, LetterCase, Equal, Other };

// `mayCompareEqual` false: `written` is known to compare unequal to `from`, so the comparison is
// not asked.
TSpellingChange SpellingChange(std::string_view from, std::string_view written, bool matchCase,
                               bool mayCompareEqual) {
    if (from == written) return TSpellingChange::None;
    if (TrimControls(from) == written) return TSpellingChange::Blanks;
    if (from.size() == written.size()) {
        const TCodePageChars& chars = AnsiChars();
        bool caseOnly = true;
        for (std::size_t k = 0; k < from.size() && caseOnly; ++k) {
            const auto a = static_cast<unsigned char>(from[k]);
            const auto b = static_cast<unsigned char>(written[k]);
            caseOnly = a == b || chars.Lower[a] == chars.Lower[b];
        }
        if (caseOnly) return TSpellingChange::LetterCase;
    }
    return mayCompareEqual && CompareLocale(from, written, matchCase) == 0 ? TSpellingChange::Equal
                                                                           : TSpellingChange::Other;
}

// How the records of an entry come to `written` when no earlier pass wrote them: by blanks at the
// ends or letter case alone when every spelling the entry counts differs so, "spellings differ"
// when they differ in other ways the comparison holds equal too. `mayCompareEqual` false: the
// plan found no name that `written` compares equal to, the entry's among them.
std::string SpellingNote(const TStringListEx& sources, int entry, std::string_view written,
                         bool mayCompareEqual) {
    const bool matchCase = sources.CaseSensitive();
    // Every text noted under a name compares equal to it, and a list that a load or counting
    // filled holds the name as one of its spellings: where the name differs from `written` in
    // other ways than blanks, letter case or the comparison, the row has no note, and its
    // spellings need not be looked up.
    const TEntryParts parts(sources, entry);
    const std::string_view name = parts.Name();
    if (SpellingChange(name, written, matchCase, mayCompareEqual) == TSpellingChange::Other)
        return {};
    std::vector<TSpelling> spellings = sources.Spellings(entry);
    if (spellings.empty()) spellings.push_back({std::string(name)});
    bool any = false, blanks = true, letterCase = true, equal = true;
    for (const TSpelling& sp : spellings) {
        const TSpellingChange c = SpellingChange(sp.Text, written, matchCase, mayCompareEqual);
        if (c == TSpellingChange::None) continue;
        any = true;
        blanks = blanks && c == TSpellingChange::Blanks;
        letterCase = letterCase && c == TSpellingChange::LetterCase;
        equal = equal && c != TSpellingChange::Other;
    }
    if (!any || !equal) return {};
    return blanks       ? "blanks at the ends only"
           : letterCase ? "letter case only"
                        : "spellings differ";
}

// The note of group g, whose records end as `written`: the texts earlier passes wrote on the way,
// or how the spellings differ; and whether they keep a text that a value of its own would have
// changed, had its pass come later.
std::string PreviewNote(const TApplyPlan& plan, const std::vector<int>& valueOfName, int g,
                        const TStringListEx& sources, std::string_view written,
                        const std::vector<std::string_view>& through) {
    std::string note;
    if (!through.empty()) {
        note = "through ";
        for (std::size_t i = 0; i < through.size(); ++i)
            note.append(i ? ", " : "").append(through[i]);
    }
    const int last = plan.LastSetOf(g);
    if (through.empty()) {
        // The set that wrote last wrote `written`; the plan knows the name it compares equal to.
        const bool mayCompareEqual =
            last < 0 || plan.Sets()[static_cast<std::size_t>(last)].to >= 0;
        note = SpellingNote(sources, plan.EntryOf(g), written, mayCompareEqual);
    }
    if (last < 0) return note;
    const SetValue& set = plan.Sets()[static_cast<std::size_t>(last)];
    if (set.to < 0 || set.to == set.name_) return note;
    const int own = valueOfName[static_cast<std::size_t>(set.to)];
    if (own < 0 || plan.Sets()[static_cast<std::size_t>(own)].text == written) return note;
    return note.append(note.empty() ? "" : "; ")
        .append("keeps ")
        .append(written)
        .append(", which has a value of its own");
}

} // namespace

TApplyPreview PreviewChanges(const TStringListEx& sources, const TDeathList& deaths) {
    TApplyPreview preview;
    const TApplyPlan plan(sources, deaths);
    if (plan.Empty()) return preview;
    // Each group's records end with the last text written to them; those that already carry it
    // byte for byte (and a well-formed length) do not change.
    std::vector<std::string_view> last(static_cast<std::size_t>(plan.Groups()));
    for (int g = 0; g < plan.Groups(); ++g)
        plan.ForEachWrite(g, [&](std::string_view t) { last[static_cast<std::size_t>(g)] = t; });
    // Counted per thread, then summed.
    const unsigned threads = WorkThreadLimit();
    std::vector<std::vector<std::int64_t>> counts(threads, std::vector<std::int64_t>(last.size()));
    const TKNVDeath* const items = deaths.Count() > 0 ? &deaths.Item(0) : nullptr;
    RunPieces(threads, plan.Stretches(), [&](std::size_t k, unsigned slot) {
        std::vector<std::int64_t>& mine = counts[slot];
        plan.ForEachCarrier(k, [&](std::size_t r, int group) {
            const TDeathRecord& rec = items[r].Rec;
            const auto g = static_cast<std::size_t>(group);
            if (SourceText(rec) != last[g] || rec.SourceLength > SourceCapacity) ++mine[g];
        });
    });
    std::vector<std::int64_t> changed(last.size());
    for (const std::vector<std::int64_t>& mine : counts)
        for (std::size_t g = 0; g < changed.size(); ++g)
            changed[g] += mine[g];
    std::vector<std::string_view> through;
    // The first set value of each name.
    std::vector<int> valueOfName(static_cast<std::size_t>(plan.Groups()), -1);
    for (std::size_t k = plan.Sets().size(); k-- > 0;)
        valueOfName[static_cast<std::size_t>(plan.Sets()[k].name_)] = static_cast<int>(k);
    preview.Rows.reserve(static_cast<std::size_t>(plan.Groups()));
    for (int g = 0; g < plan.Groups(); ++g) {
        const auto k = static_cast<std::size_t>(g);
        if (changed[k] == 0) continue;
        // What earlier passes wrote before a later one rewrote it, each text once in a row.
        through.clear();
        plan.ForEachWrite(g, [&](std::string_view t) {
            if (through.empty() || through.back() != t) through.push_back(t);
        });
        through.pop_back();
        TPreviewRow row;
        row.Entry = plan.EntryOf(g);
        row.Records = changed[k];
        row.WrittenAs = std::string(last[k]);
        row.Note = PreviewNote(plan, valueOfName, g, sources, last[k], through);
        preview.Records += row.Records;
        preview.Rows.push_back(std::move(row));
    }
    std::sort(preview.Rows.begin(), preview.Rows.end(),
              [](const TPreviewRow& a, const TPreviewRow& b) { return a.Entry < b.Entry; });
    return preview;
}

TStoreResult NewValueFor(const TStringListEx& sources, std::string_view name,
                         std::string_view typed, TValueChanges& changes) {
    // The grid passes the entry's name exactly as stored, so the untrimmed lookup is the one
    // that finds the entry; a text with blanks at its ends is no failure.
    const int i = sources.FindName(name);
    if (i < 0)
        return sources.FindName(TrimControls(name)) >= 0 ? TStoreResult::Dropped
                                                         : TStoreResult::NoEntry;
    changes.SetTyped(i, typed);
    return TStoreResult::Stored;
}

std::string_view AppliedText(std::string_view value) {
    return TrimControls(value).substr(0, SourceCapacity);
}

TValueEffect ValueEffect(std::string_view name, std::string_view value, bool countsOtherTexts) {
    const std::string_view v = AppliedText(value);
    if (v.empty()) return TValueEffect::NoValue;
    return v != name || countsOtherTexts ? TValueEffect::RewritesRecords
                                         : TValueEffect::ChangesNoRecord;
}

bool HasUnsavedEdits(const TStringListEx& sources, const TDeathList& deaths) {
    std::unordered_set<std::string_view> counted;
    sources.ForEachVariant([&](std::string_view, std::string_view name) { counted.insert(name); });
    bool anyValue = false, rewrites = false;
    for (int i = 0; i < sources.Count() && !rewrites; ++i) {
        const TEntryParts e(sources, i);
        const TValueEffect effect = ValueEffect(e.Name(), e.Value(), counted.contains(e.Name()));
        anyValue |= effect != TValueEffect::NoValue;
        rewrites |= effect == TValueEffect::RewritesRecords;
    }
    if (!anyValue) return false;
    // As loaded, every entry's records carry its name or a text counted under it, so the first
    // value that rewrites gives records other bytes for good: a later pass can bring them back
    // only by writing their old text into the records of a later entry, which then change.
    // Records an earlier Apply rewrote, or a length byte past the field that any write mends,
    // break that reasoning: there Apply's outcome is worked out.
    if (rewrites && deaths.WrittenTexts().empty()) return true;
    return !PreviewChanges(sources, deaths).Rows.empty();
}

void ReplaceSourceText(TDeathList& deaths, std::string_view name, std::string_view text) {
    for (int r = 0; r < deaths.Count(); ++r) {
        TKNVDeath& d = deaths.Item(r);
        if (d.Kind == KindSource && SourceText(d.Rec) == name) StoreSource(d.Rec, text);
    }
}

void ApplyChanges(const TStringListEx& sources, TDeathList& deaths) {
    const TApplyPlan plan(sources, deaths);
    if (plan.Empty()) return;
    // Kept before the first record is written, so that a later Apply finds them again.
    for (const SetValue& s : plan.Sets())
        deaths.NoteWritten(s.text);
    // Where the list knows the groups of its records' texts, the group that the records of each
    // of the plan's groups end in (NoGroup where they are not written).
    std::vector<std::uint32_t> ends(static_cast<std::size_t>(plan.Groups()), TDeathList::NoGroup);
    if (deaths.Grouped())
        for (int g = 0; g < plan.Groups(); ++g) {
            std::string_view last;
            bool written = false;
            plan.ForEachWrite(g, [&](std::string_view text) { last = text, written = true; });
            if (written) ends[static_cast<std::size_t>(g)] = deaths.GroupOfWritten(last);
        }
    // From here on nothing is allocated but the threads' work (before any record is written),
    // so a record is rewritten only once every allocation has succeeded. Each stretch of the
    // records is written by one thread.
    TKNVDeath* const items = deaths.RewritableItems();
    RunPieces(WorkThreadLimit(), plan.Stretches(), [&](std::size_t k, unsigned) {
        plan.ForEachCarrier(k, [&](std::size_t r, int group) {
            TDeathRecord& rec = items[r].Rec;
            plan.ForEachWrite(group, [&](std::string_view text) { StoreSource(rec, text); });
            const std::uint32_t end = ends[static_cast<std::size_t>(group)];
            if (end != TDeathList::NoGroup) deaths.Regroup(r, end);
        });
    });
}

} // namespace knv
