// The Similar Sources dialog without its window: the method and size, the groups of the shown
// entries, a Merge tick and a target value per group, a tick per member, and Merge Selected. The
// Win32 dialog shows it (ui/SimilarDialog_win.cpp); tests drive it directly.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "data/EditHistory.h"
#include "data/StringListEx.h"
#include "data/similar/SimilarSources.h"

namespace knv {

// The method and size the dialog was left with, which the window keeps for its next opening.
struct TSimilarChoice {
    TSimilarMethod Method = TSimilarMethod::Fingerprint;
    int Size = 2;
};

class TSimilarModel {
  public:
    // What a merge hands to the window to store as one step: the new values, and the number of
    // entries whose value changes. False when they could not be stored (nothing was).
    using TMerged = std::function<bool(const TValueChanges& changes, int filled)>;

    // Over the entries (list positions), by the method and size chosen; no groups until the
    // first Regroup. canMerge: the window takes new values (not after Apply).
    TSimilarModel(TStringListEx& list, std::vector<int> entries, bool canMerge, TMerged merged,
                  const TTextFolder& folder, TSimilarChoice choice = {});

    static const std::vector<std::string>& MethodNames(); // in drop-down order
    TSimilarMethod Method() const { return method_; }
    int Size() const { return size_; }
    TSimilarChoice Choice() const { return {method_, size_}; }
    bool SizeShown() const {
        return method_ == TSimilarMethod::NgramFingerprint ||
               method_ == TSimilarMethod::EditDistance;
    }
    bool CanMerge() const { return canMerge_; }
    // A change regroups at once (with the size's default for a new method; a size is kept
    // within 1 to 3). Both return what Regroup returns.
    bool SetMethod(TSimilarMethod m, const TSimilarProgress& progress = {});
    bool SetSize(int size, const TSimilarProgress& progress = {});
    // Groups again; false when the progress stopped it or memory ran out: then there are no
    // groups and Notice() says why.
    bool Regroup(const TSimilarProgress& progress = {});

    int GroupCount() const { return static_cast<int>(groups_.size()); }
    const TSimilarGroup& Group(int g) const { return groups_[static_cast<std::size_t>(g)]; }
    // "N Groups, M Sources.", or the notice of a grouping that did not finish.
    std::string Summary() const;
    const std::string& Notice() const { return notice_; }

    // A member as the list shows it: "text (count)", and " = value" when it has a set value.
    std::string MemberText(int entry) const;
    // The group's members, one after the other, separated by "; ".
    std::string MembersText(int g) const;

    bool Ticked(int g) const { return ticked_[static_cast<std::size_t>(g)] != 0; }
    void SetTicked(int g, bool on) { ticked_[static_cast<std::size_t>(g)] = on; }
    void Toggle(int g) { SetTicked(g, !Ticked(g)); }
    void SelectAll();
    void SelectNone();
    int TickedCount() const;

    // The members of a group, each ticked until unticked: an unticked member is left out of the
    // merge. Every member is ticked again when the groups are made again.
    int MemberCount(int g) const { return static_cast<int>(Group(g).Entries.size()); }
    int MemberEntry(int g, int k) const { return Group(g).Entries[static_cast<std::size_t>(k)]; }
    bool MemberTicked(int g, int k) const { return leftOut_.count(MemberEntry(g, k)) == 0; }
    void SetMemberTicked(int g, int k, bool on);
    // The member view's columns: the source text, its records and its new value (trimmed). A
    // member the load counted in several spellings shows each with its records:
    // "Find A Grave (2), Find a Grave (6)".
    static constexpr int MemberColumns = 3;
    static const char* MemberColumnTitle(int column);
    std::string MemberCell(int g, int k, int column) const;

    // Made when asked for: nothing is built per group up front.
    std::string Target(int g) const;
    // As typing in the grid allows: at most 60 characters, no control character. False (and
    // the target unchanged) otherwise.
    bool SetTarget(int g, const std::string& text);
    // The texts offered for the target: each spelling of each member, trimmed.
    std::vector<std::string> TargetChoices(int g) const;

    // Every record of each ticked member of each ticked group ends as its group's target; one
    // step handed to the window. The merged members then leave the entries grouped, and the
    // rest are grouped again. Returns the number of entries whose value changed (none when the
    // window could not store them, and then every member stays).
    int MergeSelected(const TSimilarProgress& progress = {});

  private:
    void ResetGroupState();
    // The exact spelling most records of the group carry, or the value the user gave its member.
    std::string StartTarget(const TSimilarGroup& g) const;
    // The member's spellings with their records; its name and count when the load noted none.
    std::vector<TSpelling> SpellingsOf(int entry) const;
    // The changes that merge the ticked members of group g, and those members in merged.
    int AddMergeOf(std::size_t g, TValueChanges& changes, std::unordered_set<int>& merged) const;
    void LeaveOut(const std::unordered_set<int>& merged);

    TStringListEx& list_;
    std::vector<int> entries_;
    bool canMerge_;
    TMerged merged_;
    const TTextFolder& folder_;
    TSimilarMethod method_ = TSimilarMethod::Fingerprint;
    int size_ = 2;
    std::vector<TSimilarGroup> groups_;
    std::vector<char> ticked_;
    std::unordered_map<int, std::string> typed_; // targets typed or picked, by group
    std::unordered_set<int> leftOut_;            // unticked members, by entry
    std::string notice_;
};

} // namespace knv
