// Tools / Similar Sources in the window: the dialog over the rows shown, its groups and summary,
// the target rules, Merge Selected (ticked groups only, one undo step, the grid and the status
// follow), what Apply then writes, the saved condition, and a grouping that runs out of memory.
#include "UiFixture.h"
#include "system/Trim.h"

#include <new>

using namespace knv;
using namespace knvtest;

namespace {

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
    OpenFixture(SimilarRecs());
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
        {"the most common member's text", SimilarRecs(), {}, "Census 1900"},
        {"its typed value", SimilarRecs(), {{"Census 1900", "US Census 1900"}}, "US Census 1900"},
        {"a value typed for another member does not count",
         SimilarRecs(),
         {{"1900 Census", "Census of 1900"}},
         "Census 1900"},
        {"blanks are no value", SimilarRecs(), {{"Census 1900", "   "}}, "Census 1900"},
        // "xo yo" and "yo xo" have one record each: the first in list order wins.
        {"a tie goes to the first in list order",
         {Rec::Source("yo xo"), Rec::Source("xo yo")},
         {},
         "xo yo"},
        {"its value in a tie",
         {Rec::Source("yo xo"), Rec::Source("xo yo")},
         {{"xo yo", "XY"}},
         "XY"},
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
    const std::vector<Rec> recs = SimilarRecs();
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
    // The merged group is gone; the rest grouped again, with the members' values as they are.
    EXPECT_EQ(after.summary, "1 Groups, 2 Sources.");
    EXPECT_EQ(after.members,
              (std::vector<std::string>{"Bible, family (1) = Family Bible; Family Bible (2)"}));
    EXPECT_EQ(after.targets, (std::vector<std::string>{"Family Bible"}));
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

// A member whose records all carry the target already needs no value; one that counts other
// spellings ("census 1900" under "Census 1900") gets it even where its own text is the target.
TEST_F(FormTest, MergeToAMembersTextLeavesThatMemberWithoutValue) {
    const struct {
        const char* target;
        std::vector<std::string> values;
    } cases[] = {
        {"1900 Census", {"", "", "1900 Census", "", ""}},
        {"Census 1900", {"Census 1900", "", "Census 1900", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        FormSetup s;
        s.OpenFixture(SimilarRecs());
        s.form.StoreNewValue("1900 Census", "Old 1900");
        s.form.StoreNewValue("Census 1900", "Old value"); // the target starts as this value
        s.modal.onSimilar = [&](TSimilarModel& m) {
            m.SelectAll();
            EXPECT_EQ(m.TickedCount(), 2);
            m.SelectNone();
            EXPECT_EQ(m.TickedCount(), 0);
            m.Toggle(0);
            EXPECT_EQ(m.Target(0), "Old value");
            EXPECT_EQ(m.TargetChoices(0),
                      (std::vector<std::string>{"1900 Census", "Census 1900", "census 1900"}));
            EXPECT_TRUE(m.SetTarget(0, c.target));
            EXPECT_EQ(m.MergeSelected(), 2);
        };
        s.form.mniToolsSimilar.Click();
        EXPECT_EQ(Trimmed(s), c.values);
        EXPECT_FALSE(s.form.SourceList.EntryValue(0).empty()); // blanks: no value
    }
}

// The target proposed is the exact spelling that most records carry across the group, wherever
// the load met it first; ties go to the member with the most records, then to the first.
TEST(SimilarTargets, TheSpellingMostRecordsCarryIsProposed) {
    const auto recs = [](std::vector<std::pair<const char*, int>> spellings) {
        std::vector<Rec> v;
        for (const auto& [text, n] : spellings)
            for (int k = 0; k < n; ++k)
                v.push_back(Rec::Source(text, static_cast<int>(v.size())));
        return v;
    };
    const struct {
        const char* what;
        std::vector<Rec> recs;
        std::string target;
    } cases[] = {
        {"a spelling counted under another name",
         recs({{"CENSUS 1920", 2}, {"1920 Census", 3}, {"Census 1920", 6}}), "Census 1920"},
        {"the row's name when it is the most common",
         recs({{"Census 1920", 6}, {"1920 Census", 3}, {"CENSUS 1920", 2}}), "Census 1920"},
        {"another member's text",
         recs({{"CENSUS 1920", 2}, {"Census 1920", 2}, {"1920 Census", 3}}), "1920 Census"},
        {"a tie: the member with the most records",
         recs({{"1920 Census", 3}, {"CENSUS 1920", 3}, {"Census 1920", 1}}), "CENSUS 1920"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FormSetup s;
        s.OpenFixture(c.recs);
        std::string target;
        s.modal.onSimilar = [&](TSimilarModel& m) {
            ASSERT_EQ(m.GroupCount(), 1);
            target = m.Target(0);
        };
        s.form.mniToolsSimilar.Click();
        EXPECT_EQ(target, c.target);
    }
}

// After Select All and Merge every record of the group reads the proposed spelling, those of the
// target's own row that the load counted in capitals too; the member view shows each member's
// spellings with their records.
TEST_F(FormTest, AfterMergeEveryRecordOfTheGroupReadsTheSame) {
    std::vector<Rec> recs;
    for (const auto& [text, n] : {std::pair{"Census 1920", 2},
                                  {"CENSUS 1920", 1},
                                  {"1920 Census", 1},
                                  {"Census 1920", 3},
                                  {"CENSUS 1920", 1}})
        for (int k = 0; k < n; ++k)
            recs.push_back(Rec::Source(text, static_cast<int>(recs.size())));
    OpenFixture(recs); // sorted: "1920 Census" (1), "Census 1920" (7, 2 of them in capitals)
    std::vector<std::string> cells;
    modal.onSimilar = [&](TSimilarModel& m) {
        ASSERT_EQ(m.GroupCount(), 1);
        for (int k = 0; k < m.MemberCount(0); ++k)
            cells.push_back(m.MemberCell(0, k, 0) + " | " + m.MemberCell(0, k, 1));
        EXPECT_EQ(m.Target(0), "Census 1920");
        m.SelectAll();
        EXPECT_EQ(m.MergeSelected(), 2);
    };
    form.mniToolsSimilar.Click();
    EXPECT_EQ(cells, (std::vector<std::string>{"1920 Census | 1",
                                               "Census 1920 (5), CENSUS 1920 (2) | 7"}));
    form.btnSave.Click();
    ExpectSaved();
    std::vector<Rec> expected;
    for (const Rec& r : recs)
        expected.push_back(r.Replaced("Census 1920"));
    EXPECT_EQ(dir.ReadFile("DEATHS.DTA.NEW"), Concat(expected));
}

// Each member has its own tick: an unticked member keeps its value and stays to be grouped again
// with what is left; a group whose members are all unticked merges nothing and stays.
TEST_F(FormTest, UntickedMembersAreLeftOutOfTheMerge) {
    const std::vector<Rec> recs = {Rec::Source("Koeln", 1), Rec::Source("K\xF6ln", 2),
                                   Rec::Source("KOELN", 3), Rec::Source("Koln", 4),
                                   Rec::Source("Meyer", 5), Rec::Source("Maier", 6)};
    OpenFixture(recs); // sorted: Koeln (2, with KOELN), Koln, K\xF6ln, Maier, Meyer
    struct {
        std::vector<std::string> members;
        std::vector<bool> ticks;
        int merged = 0;
        Seen after;
    } seen;
    modal.onSimilar = [&](TSimilarModel& m) {
        ASSERT_EQ(m.GroupCount(), 1);
        for (int k = 0; k < m.MemberCount(0); ++k)
            seen.members.push_back(m.MemberCell(0, k, 0) + " (" + m.MemberCell(0, k, 1) + ")");
        m.SetMemberTicked(0, 1, false);
        m.SetMemberTicked(0, 2, false);
        m.SetMemberTicked(0, 2, true);
        for (int k = 0; k < m.MemberCount(0); ++k)
            seen.ticks.push_back(m.MemberTicked(0, k));
        m.SetTicked(0, true);
        EXPECT_TRUE(m.SetTarget(0, "K\xF6ln"));
        seen.merged = m.MergeSelected();
        seen.after = Look(m);
    };
    form.mniToolsSimilar.Click();
    // The member view shows each spelling that the load counted under a member.
    EXPECT_EQ(seen.members,
              (std::vector<std::string>{"Koeln (1), KOELN (1) (2)", "Koln (1)", "K\xF6ln (1)"}));
    EXPECT_EQ(seen.ticks, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(seen.merged, 1); // "K\xF6ln" already is the target
    EXPECT_EQ(Trimmed(*this), (std::vector<std::string>{"K\xF6ln", "", "", "", ""}));
    // "Koln" is alone now: no group is left.
    EXPECT_EQ(seen.after.summary, "0 Groups, 0 Sources.");

    // A new opening groups every row shown again. Under Phonetic, Maier and Meyer group; with
    // both unticked nothing merges.
    modal.onSimilar = [&](TSimilarModel& m) {
        m.SetMethod(TSimilarMethod::Phonetic);
        ASSERT_EQ(m.GroupCount(), 2);
        EXPECT_EQ(m.MemberCell(0, 0, 2), "K\xF6ln"); // Koeln's new value
        EXPECT_EQ(m.MembersText(1), "Maier (1); Meyer (1)");
        m.SetTicked(1, true);
        m.SetMemberTicked(1, 0, false);
        m.SetMemberTicked(1, 1, false);
        EXPECT_EQ(m.MergeSelected(), 0);
        EXPECT_EQ(m.Summary(), "2 Groups, 5 Sources.");
        EXPECT_TRUE(m.MemberTicked(1, 0)); // grouped again: every member ticked
    };
    form.mniToolsSimilar.Click();
    EXPECT_EQ(Trimmed(*this), (std::vector<std::string>{"K\xF6ln", "", "", "", ""}));
    EXPECT_TRUE(form.mniEditUndo.Enabled);
    form.mniEditUndo.Click();
    EXPECT_EQ(Trimmed(*this), std::vector<std::string>(5, ""));
}

// The dialog opens with the method and size it was left with, while the window lives.
TEST_F(FormTest, TheMethodAndSizeStayForTheNextOpening) {
    OpenFixture(SimilarRecs());
    std::vector<std::pair<TSimilarMethod, int>> opened;
    modal.onSimilar = [&](TSimilarModel& m) {
        opened.push_back({m.Method(), m.Size()});
        if (opened.size() == 1) {
            m.SetMethod(TSimilarMethod::NgramFingerprint);
            m.SetSize(3);
        } else if (opened.size() == 2) {
            m.SetMethod(TSimilarMethod::Phonetic);
        }
    };
    for (int k = 0; k < 3; ++k)
        form.mniToolsSimilar.Click();
    const std::vector<std::pair<TSimilarMethod, int>> expected = {
        {TSimilarMethod::Fingerprint, 2},
        {TSimilarMethod::NgramFingerprint, 3},
        {TSimilarMethod::Phonetic, 2}};
    EXPECT_EQ(opened, expected);
}

TEST_F(FormTest, TargetsFollowTheGridsRules) {
    OpenFixture(SimilarRecs());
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
        m.SetMethod(TSimilarMethod::Phonetic);
        EXPECT_FALSE(m.SizeShown());
        summaries.push_back(m.Summary());
    };
    form.mniToolsSimilar.Click();
    EXPECT_EQ(summaries, (std::vector<std::string>{"0 Groups, 0 Sources.", "1 Groups, 2 Sources.",
                                                   "2 Groups, 4 Sources.", "2 Groups, 5 Sources.",
                                                   "1 Groups, 2 Sources."}));
}

TEST_F(FormTest, AfterApplyTheCommandIsGreyedAndTheDialogWouldMergeNothing) {
    OpenFixture(SimilarRecs());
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
    OpenFixture(SimilarRecs());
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
