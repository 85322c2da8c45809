// Tools / Similar Sources in the window: the dialog over the rows shown, its groups and summary,
// the target rules, Merge Selected (ticked groups only, one undo step, the grid and the status
// follow), what Apply then writes, the saved condition, and a grouping that runs out of memory.
#include "UiFixture.h"
#include "system/Trim.h"

#include <new>

using namespace knv;
using namespace knvtest;

namespace {

// Sorted at load: "1900 Census" (1), "Bible, family" (1), "Census 1900" (3), "Family Bible"
// (2), "Parish register" (1). Groups: the census texts (4 records), then the bible texts (3).
std::vector<Rec> Similar() {
    return {Rec::Source("Census 1900", 1),   Rec::Source("Family Bible", 2),
            Rec::Source("1900 Census", 3),   Rec::Source("Census 1900", 4),
            Rec::Source("Bible, family", 5), Rec::Source("Parish register", 6),
            Rec::Source("Family Bible", 7),  Rec::Source("census 1900", 8)};
}

std::vector<std::string> Captions(const std::vector<TMenuItem*>& items) {
    std::vector<std::string> v;
    for (const TMenuItem* m : items)
        v.push_back(m->Caption);
    return v;
}

std::vector<std::string> Trimmed(const FormSetup& s) {
    std::vector<std::string> v;
    for (const std::string& value : s.Values())
        v.emplace_back(TrimControls(value));
    return v;
}

struct Seen {
    std::string summary;
    std::vector<std::string> members, targets;
};

Seen Look(const TSimilarModel& m) {
    Seen s{m.Summary(), {}, {}};
    for (int g = 0; g < m.GroupCount(); ++g) {
        s.members.push_back(m.MembersText(g));
        s.targets.push_back(m.Target(g));
    }
    return s;
}

} // namespace

TEST_F(FormTest, ToolsHoldsSimilarSourcesOnly) {
    EXPECT_EQ(Captions(form.MainMenu1.Items),
              (std::vector<std::string>{"&File", "&Edit", "&View", "&Tools", "&Help"}));
    EXPECT_EQ(Captions(form.mnuTools.Items), (std::vector<std::string>{"&Similar Sources..."}));
    EXPECT_TRUE(form.mniToolsSimilar.ShortCut.IsNone());
    // Without data nothing opens.
    const std::size_t from = log.size();
    form.mniToolsSimilar.Click();
    EXPECT_EQ(log.size(), from);
    EXPECT_EQ(modal.similarShown, 0);
}

TEST_F(FormTest, SimilarSourcesGroupsTheRowsShown) {
    OpenFixture(Similar());
    Seen seen;
    modal.onSimilar = [&](TSimilarModel& m) { seen = Look(m); };
    form.mniToolsSimilar.Click();
    EXPECT_EQ(seen.summary, "2 Groups, 4 Sources.");
    EXPECT_EQ(seen.members, (std::vector<std::string>{"1900 Census (1); Census 1900 (3)",
                                                      "Bible, family (1); Family Bible (2)"}));
    EXPECT_EQ(seen.targets, (std::vector<std::string>{"Census 1900", "Family Bible"}));

    form.edtSearchFor.SetText("bible");
    form.btnSearch.Click();
    form.mniToolsSimilar.Click();
    EXPECT_EQ(seen.summary, "1 Groups, 2 Sources.");
    EXPECT_EQ(seen.targets, (std::vector<std::string>{"Family Bible"}));
    EXPECT_EQ(modal.similarShown, 2);
    EXPECT_EQ(Status(), "2 Sources Displayed."); // the dialog alone changes nothing
}

TEST(SimilarTargets, StartAsTheMostCommonMembersValueOrText) {
    const struct {
        const char* what;
        std::vector<Rec> recs;
        std::vector<std::pair<std::string, std::string>> typed; // row's name, value
        std::string target;
    } cases[] = {
        {"the most common member's text", Similar(), {}, "Census 1900"},
        {"its typed value", Similar(), {{"Census 1900", "US Census 1900"}}, "US Census 1900"},
        {"a value typed for another member does not count",
         Similar(),
         {{"1900 Census", "Census of 1900"}},
         "Census 1900"},
        {"blanks are no value", Similar(), {{"Census 1900", "   "}}, "Census 1900"},
        // "a b" and "B A" have one record each: the first in list order wins.
        {"a tie goes to the first in list order",
         {Rec::Source("b a"), Rec::Source("a b")},
         {},
         "a b"},
        {"its value in a tie", {Rec::Source("b a"), Rec::Source("a b")}, {{"a b", "AB"}}, "AB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FormSetup s;
        s.OpenFixture(c.recs);
        for (const auto& [name, value] : c.typed)
            s.form.StoreNewValue(name, value);
        std::string target;
        s.modal.onSimilar = [&](TSimilarModel& m) {
            ASSERT_GE(m.GroupCount(), 1);
            target = m.Target(0);
        };
        s.form.mniToolsSimilar.Click();
        EXPECT_EQ(target, c.target);
    }
}

TEST_F(FormTest, MergeSelectedStoresTickedGroupsAsOneStep) {
    const std::vector<Rec> recs = Similar();
    OpenFixture(recs);
    form.StoreNewValue("Bible, family", "Family Bible"); // already what the merge gives
    form.StoreNewValue("Parish register", "Parish");
    const std::vector<std::string> before = Values();
    std::vector<int> merged;
    Seen after;
    modal.onSimilar = [&](TSimilarModel& m) {
        ASSERT_TRUE(m.CanMerge());
        // Nothing ticked: nothing changes.
        merged.push_back(m.MergeSelected());
        // The census group only, with a typed target.
        m.SetTicked(0, true);
        EXPECT_TRUE(m.SetTarget(0, "US Census 1900"));
        merged.push_back(m.MergeSelected());
        after = Look(m);
        EXPECT_EQ(m.TickedCount(), 0); // regrouped: every tick cleared
    };
    form.mniToolsSimilar.Click();
    EXPECT_EQ(merged, (std::vector<int>{0, 2}));
    EXPECT_EQ(Status(), "2 New Values Filled.");
    EXPECT_EQ(Trimmed(*this), (std::vector<std::string>{"US Census 1900", "Family Bible",
                                                        "US Census 1900", "", "Parish"}));
    // The groups again, with the members' values and targets as they now are.
    EXPECT_EQ(after.members,
              (std::vector<std::string>{
                  "1900 Census (1) = US Census 1900; Census 1900 (3) = US Census 1900",
                  "Bible, family (1) = Family Bible; Family Bible (2)"}));
    EXPECT_EQ(after.targets, (std::vector<std::string>{"US Census 1900", "Family Bible"}));
    // The grid shows the merged values (rows 1 and 3).
    for (int r : {1, 3})
        EXPECT_EQ(form.grdGrid.Cells(3, r), Pad60("US Census 1900"));

    // One undo step gives back every value; redo sets them again.
    form.mniEditUndo.Click();
    EXPECT_EQ(Status(), "2 Changes Undone.");
    EXPECT_EQ(Values(), before);
    form.mniEditUndo.Click();
    EXPECT_EQ(Trimmed(*this), (std::vector<std::string>{"", "Family Bible", "", "", ""}));
    form.mniEditRedo.Click();
    form.mniEditRedo.Click();
    EXPECT_EQ(Trimmed(*this)[0], "US Census 1900");

    // Apply writes the target into the records of the group's texts, "census 1900" (counted
    // under "Census 1900") among them.
    form.btnSave.Click();
    ExpectSaved();
    std::vector<Rec> expected = recs;
    for (int k : {0, 2, 3, 7})
        expected[static_cast<std::size_t>(k)] =
            recs[static_cast<std::size_t>(k)].Replaced("US Census 1900");
    expected[4] = recs[4].Replaced("Family Bible");
    expected[5] = recs[5].Replaced("Parish");
    EXPECT_EQ(dir.ReadFile("DEATHS.DTA.NEW"), Concat(expected));
}

TEST_F(FormTest, MergeToAMembersTextLeavesThatMemberWithoutValue) {
    OpenFixture(Similar());
    form.StoreNewValue("Census 1900", "Old value"); // the target starts as this value
    modal.onSimilar = [&](TSimilarModel& m) {
        m.SelectAll();
        EXPECT_EQ(m.TickedCount(), 2);
        m.SelectNone();
        EXPECT_EQ(m.TickedCount(), 0);
        m.Toggle(0);
        EXPECT_EQ(m.TargetChoices(0), (std::vector<std::string>{"1900 Census", "Census 1900"}));
        EXPECT_TRUE(m.SetTarget(0, "Census 1900"));
        EXPECT_EQ(m.MergeSelected(), 2);
    };
    form.mniToolsSimilar.Click();
    EXPECT_EQ(Trimmed(*this), (std::vector<std::string>{"Census 1900", "", "", "", ""}));
    EXPECT_FALSE(form.SourceList.EntryValue(2).empty()); // blanks: no value
}

TEST_F(FormTest, TargetsFollowTheGridsRules) {
    OpenFixture(Similar());
    modal.onSimilar = [&](TSimilarModel& m) {
        EXPECT_TRUE(m.SetTarget(0, std::string(60, 'x')));
        EXPECT_FALSE(m.SetTarget(0, std::string(61, 'y')));
        EXPECT_FALSE(m.SetTarget(0, "a\tb"));
        EXPECT_FALSE(m.SetTarget(0, std::string("a\x03") + "b"));
        EXPECT_EQ(m.Target(0), std::string(60, 'x'));
    };
    form.mniToolsSimilar.Click();
}

TEST_F(FormTest, MethodsAndSizesRegroup) {
    OpenFixture({Rec::Source("Smith"), Rec::Source("Smyth"), Rec::Source("Smithson"),
                 Rec::Source("Parishregister"), Rec::Source("Parish register")});
    std::vector<std::string> summaries;
    modal.onSimilar = [&](TSimilarModel& m) {
        EXPECT_FALSE(m.SizeShown());
        summaries.push_back(m.Summary());
        m.SetMethod(TSimilarMethod::NgramFingerprint);
        EXPECT_TRUE(m.SizeShown());
        EXPECT_EQ(m.Size(), 2);
        summaries.push_back(m.Summary());
        m.SetMethod(TSimilarMethod::EditDistance);
        EXPECT_EQ(m.Size(), 1);
        summaries.push_back(m.Summary());
        m.SetSize(9);
        EXPECT_EQ(m.Size(), 3);
        summaries.push_back(m.Summary());
        m.SetSize(0);
        EXPECT_EQ(m.Size(), 1);
    };
    form.mniToolsSimilar.Click();
    EXPECT_EQ(summaries,
              (std::vector<std::string>{"0 Groups, 0 Sources.", "1 Groups, 2 Sources.",
                                        "2 Groups, 4 Sources.", "2 Groups, 5 Sources."}));
}

TEST_F(FormTest, AfterApplyTheCommandIsGreyedAndTheDialogWouldMergeNothing) {
    OpenFixture(Similar());
    form.btnSave.Click();
    ExpectSaved();
    // The menu item takes no click after Apply.
    EXPECT_FALSE(form.mniToolsSimilar.Enabled);
    form.mniToolsSimilar.Click();
    EXPECT_EQ(modal.similarShown, 0);
    // The dialog itself, shown over the locked grid, groups but merges nothing.
    modal.onSimilar = [&](TSimilarModel& m) {
        EXPECT_FALSE(m.CanMerge());
        EXPECT_EQ(m.GroupCount(), 2);
        m.SelectAll();
        EXPECT_EQ(m.MergeSelected(), 0);
    };
    form.ShowSimilarSources();
    EXPECT_EQ(modal.similarShown, 1);
    EXPECT_EQ(Values(), std::vector<std::string>(5, ""));
    EXPECT_EQ(Status(), "Changes Applied and Saved.  No further changes permitted.");
}

TEST_F(FormTest, GroupingOutOfMemoryOrCancelledStoresNothing) {
    OpenFixture(Similar());
    std::vector<std::string> summaries;
    modal.onSimilar = [&](TSimilarModel& m) {
        m.SelectAll();
        EXPECT_FALSE(
            m.SetMethod(TSimilarMethod::EditDistance, [](int) -> bool { throw std::bad_alloc(); }));
        summaries.push_back(m.Summary());
        EXPECT_EQ(m.GroupCount(), 0);
        EXPECT_EQ(m.MergeSelected(), 0);
        EXPECT_FALSE(m.Regroup([](int) { return false; }));
        summaries.push_back(m.Summary());
        EXPECT_TRUE(m.Regroup());
        summaries.push_back(m.Summary());
    };
    form.mniToolsSimilar.Click();
    EXPECT_EQ(summaries, (std::vector<std::string>{
                             "Not enough memory to group the sources: no groups are shown.",
                             "Grouping cancelled: no groups are shown.", "1 Groups, 2 Sources."}));
    EXPECT_EQ(Values(), std::vector<std::string>(5, ""));
    EXPECT_FALSE(form.mniEditUndo.Enabled);
}
