// The Similar Sources dialog without its window: the method and size, the groups of the shown
// entries, a Merge tick and a target value per group, and Merge Selected. The Win32 dialog shows
// it (ui/SimilarDialog_win.cpp); tests drive it directly.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/EditHistory.h"
#include "data/SimilarSources.h"
#include "data/StringListEx.h"

namespace knv {

class TSimilarModel {
  public:
    // What a merge hands to the window to store as one step: the new values, and the number of
    // entries whose value changes. False when they could not be stored (nothing was).
    using TMerged = std::function<bool(const TValueChanges& changes, int filled)>;

    // Over the entries (list positions), by Fingerprint; no groups until the first Regroup.
    // canMerge: the window takes new values (not after Apply).
    TSimilarModel(TStringListEx& list, std::vector<int> entries, bool canMerge, TMerged merged,
                  const TTextFolder& folder);

    static const std::vector<std::string>& MethodNames(); // in drop-down order
    TSimilarMethod Method() const { return method_; }
    int Size() const { return size_; }
    bool SizeShown() const { return method_ != TSimilarMethod::Fingerprint; }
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

    // Made when asked for: nothing is built per group up front.
    std::string Target(int g) const;
    // As typing in the grid allows: at most 60 characters, no control character. False (and
    // the target unchanged) otherwise.
    bool SetTarget(int g, const std::string& text);
    // The texts offered for the target: each member's source text, trimmed.
    std::vector<std::string> TargetChoices(int g) const;

    // Every record of each ticked group ends as its target; one step handed to the window;
    // then the groups are made again. Returns the number of entries whose value changed (none
    // when the window could not store them).
    int MergeSelected(const TSimilarProgress& progress = {});

  private:
    void ResetGroupState();
    std::string StartTarget(const TSimilarGroup& g) const;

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
    std::string notice_;
};

} // namespace knv
