/*
 * Keeps a list of candidate entries, sorts them into groups of similar sources and turns the
 * ticked groups into one set of value changes. Regroup is the centre: a change of method or size
 * and every merge that is allowed run through it, and it replaces the groups together with the
 * ticks, typed targets and left-out members that refer to them. Targets and cell texts are worked
 * out from the list on request. Merging collects changes, hands them to the callback, and drops
 * the merged entries only if the callback accepts them.
 */
#include "ui/SimilarModel.h"

#include <algorithm>

#include "data/SourceEdits.h"
#include "system/Memory.h"
#include "system/Trim.h"

namespace knv {

namespace {
constexpr const char* kCancelled = "Grouping cancelled: no groups are shown.";
constexpr const char* kNoMemory = "Not enough memory to group the sources: no groups are shown.";

int DefaultSize(TSimilarMethod m) {
    return m == TSimilarMethod::EditDistance ? 1 : 2;
}
} // namespace

// Groups nothing yet. The list and folder are held by reference, so both must outlive the model.
TSimilarModel::TSimilarModel(TStringListEx& list, std::vector<int> entries, bool canMerge,
                             TMerged merged, const TTextFolder& folder, TSimilarChoice choice)
    : list_(list), entries_(std::move(entries)), canMerge_(canMerge), merged_(std::move(merged)),
      folder_(folder), method_(choice.Method), size_(std::clamp(choice.Size, 1, 3)) {}

const std::vector<std::string>& TSimilarModel::MethodNames() {
    static const std::vector<std::string> names = {"Fingerprint", "N-gram Fingerprint",
                                                   "Edit Distance", "Phonetic"};
    return names;
}

// The size goes back to the method's default even when the same method is chosen again, and both
// settings stay if the grouping is then stopped.
bool TSimilarModel::SetMethod(TSimilarMethod m, const TSimilarProgress& progress) {
    method_ = m;
    size_ = DefaultSize(m);
    return Regroup(progress);
}

bool TSimilarModel::SetSize(int size, const TSimilarProgress& progress) {
    size_ = std::clamp(size, 1, 3);
    return Regroup(progress);
}

bool TSimilarModel::Regroup(const TSimilarProgress& progress) {
    notice_.clear();
    bool done = false;
    if (!WithinMemory([&] {
            // Filled locally and moved in only when finished, so groups_ never holds a partial
            // result.
            std::vector<TSimilarGroup> groups;
            done = FindSimilarGroups(list_, entries_, method_, size_, folder_, groups, progress);
            if (done) {
                groups_ = std::move(groups);
                ResetGroupState();
            }
        }))
        notice_ = kNoMemory;
    if (!done) {
        // Nothing half-made stays: no groups, nothing to merge.
        groups_.clear();
        // clear() alone keeps the vector's capacity; this asks for it to be given back, which
        // matters after running out of memory.
        groups_.shrink_to_fit();
        ResetGroupState();
        // A memory notice set above takes precedence over the cancelled one.
        if (notice_.empty()) notice_ = kCancelled;
    }
    return done;
}

// Must follow each change of groups_: ticked_ runs parallel to it, and typed_ is keyed by group
// index, so an old target would otherwise attach to a different group.
void TSimilarModel::ResetGroupState() {
    ticked_.assign(groups_.size(), 0);
    typed_.clear();
    leftOut_.clear();
}

void TSimilarModel::SetMemberTicked(int g, int k, bool on) {
    if (on)
        leftOut_.erase(MemberEntry(g, k));
    else
        leftOut_.insert(MemberEntry(g, k));
}

std::string TSimilarModel::Target(int g) const {
    const auto it = typed_.find(g);
    return it != typed_.end() ? it->second : StartTarget(Group(g));
}

// Never returns an empty vector, so callers can rely on at least one spelling.
std::vector<TSpelling> TSimilarModel::SpellingsOf(int entry) const {
    std::vector<TSpelling> spellings = list_.Spellings(entry);
    if (spellings.empty()) spellings.push_back({list_.EntryName(entry), list_.CountOf(entry)});
    return spellings;
}

std::string TSimilarModel::StartTarget(const TSimilarGroup& g) const {
    // The spelling most records carry; of equal ones, that of the member with the most records,
    // then the first met.
    int best = g.Entries.front();
    std::string spelling;
    // Starts below zero so that even a spelling with 0 records is taken. Example: member A has "X"
    // (3) and a count of 3, member B has "Y" (3) and a count of 5; "Y" ties at 3 and wins because
    // 5 > 3.
    std::int64_t most = -1;
    for (int i : g.Entries)
        for (TSpelling& s : SpellingsOf(i))
            if (s.Records > most || (s.Records == most && list_.CountOf(i) > list_.CountOf(best))) {
                best = i;
                most = s.Records;
                spelling = std::move(s.Text);
            }
    // A value the user gave that member stands instead.
    const std::string value(TrimControls(list_.EntryValue(best)));
    return value.empty() ? std::string(TrimControls(spelling)) : value;
}

std::string TSimilarModel::Summary() const {
    if (!notice_.empty()) return notice_;
    std::size_t sources = 0;
    for (const TSimilarGroup& g : groups_)
        sources += g.Entries.size();
    return std::to_string(groups_.size()) + " Groups, " + std::to_string(sources) + " Sources.";
}

std::string TSimilarModel::MemberText(int entry) const {
    std::string s = list_.EntryName(entry) + " (" + std::to_string(list_.CountOf(entry)) + ")";
    const std::string value = list_.EntryValue(entry);
    // May be a view into value, which therefore has to be a named local that outlives it.
    const std::string_view set = TrimControls(value);
    if (!set.empty()) s.append(" = ").append(set);
    return s;
}

const char* TSimilarModel::MemberColumnTitle(int column) {
    static const char* const titles[MemberColumns] = {"Source Text", "Records", "New Value"};
    return column >= 0 && column < MemberColumns ? titles[column] : "";
}

std::string TSimilarModel::MemberCell(int g, int k, int column) const {
    const int entry = MemberEntry(g, k);
    switch (column) {
    case 0: {
        const std::vector<TSpelling> spellings = SpellingsOf(entry);
        if (spellings.size() == 1) return spellings.front().Text;
        std::string s;
        for (const TSpelling& sp : spellings)
            s.append(s.empty() ? "" : ", ")
                .append(sp.Text)
                .append(" (" + std::to_string(sp.Records) + ")");
        return s;
    }
    case 1:
        return std::to_string(list_.CountOf(entry));
    case 2:
        return std::string(TrimControls(list_.EntryValue(entry)));
    default:
        return {};
    }
}

std::string TSimilarModel::MembersText(int g) const {
    std::string s;
    for (int i : Group(g).Entries) {
        if (!s.empty()) s += "; ";
        s += MemberText(i);
    }
    return s;
}

void TSimilarModel::SelectAll() {
    std::fill(ticked_.begin(), ticked_.end(), 1);
}

void TSimilarModel::SelectNone() {
    std::fill(ticked_.begin(), ticked_.end(), 0);
}

int TSimilarModel::TickedCount() const {
    return static_cast<int>(std::count(ticked_.begin(), ticked_.end(), 1));
}

// A refused text leaves any earlier target in place; an accepted one is stored untrimmed.
bool TSimilarModel::SetTarget(int g, const std::string& text) {
    if (!NewValueFault(text).empty()) return false;
    typed_[g] = text;
    return true;
}

std::vector<std::string> TSimilarModel::TargetChoices(int g) const {
    std::vector<std::string> out;
    for (int i : Group(g).Entries)
        for (const TSpelling& s : SpellingsOf(i)) {
            // Trimmed before the comparison, so spellings that differ only in what trimming
            // removes are offered once, in the order first met.
            std::string text(TrimControls(s.Text));
            if (std::find(out.begin(), out.end(), text) == out.end())
                out.push_back(std::move(text));
        }
    return out;
}

int TSimilarModel::AddMergeOf(std::size_t g, TValueChanges& changes,
                              std::unordered_set<int>& merged) const {
    const std::string target = Target(static_cast<int>(g));
    int filled = 0;
    for (int i : groups_[g].Entries) {
        if (leftOut_.count(i)) continue;
        // Recorded before the checks below, so a member that needs no change still leaves the
        // grouping after the merge.
        merged.insert(i);
        // A member whose records all carry the target needs no value; one that counts other
        // spellings gets it, its own text though it be. Blanks are no value.
        const std::vector<TSpelling> spellings = SpellingsOf(i);
        // With target "Find a Grave", a member whose only spelling is that text wants an empty
        // value, which clears any other value set earlier. A member that also counts "Find A
        // Grave" gets the target written.
        const bool carried = spellings.size() == 1 && spellings.front().Text == target;
        const std::string wanted = carried ? std::string() : target;
        if (TrimControls(list_.EntryValue(i)) == TrimControls(wanted)) continue;
        // As the grid stores a typed value, by the entry's place rather than a lookup by name
        // (which scans the list).
        changes.SetTyped(i, wanted);
        ++filled;
    }
    return filled;
}

void TSimilarModel::LeaveOut(const std::unordered_set<int>& merged) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&](int i) { return merged.count(i) != 0; }),
                   entries_.end());
}

int TSimilarModel::MergeSelected(const TSimilarProgress& progress) {
    if (!canMerge_) return 0;
    TValueChanges changes;
    std::unordered_set<int> merged;
    int filled = 0;
    for (std::size_t g = 0; g < groups_.size(); ++g)
        if (ticked_[g]) filled += AddMergeOf(g, changes, merged);
    // An empty callback counts as not stored; calling it would throw. The callback runs even when
    // filled is 0.
    if (merged_ && merged_(changes, filled))
        LeaveOut(merged);
    else
        filled = 0;
    // Runs after LeaveOut because it reads entries_. It also clears ticks and typed targets when
    // storing failed. Its result is not passed on: a stopped regrouping does not undo the merge,
    // and shows only in the notice.
    Regroup(progress);
    return filled;
}

} // namespace knv
