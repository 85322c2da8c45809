// The bulk transforms on texts (replace, blanks, case, with cp1252 letters) and what
// TransformValues makes of their results for a set of entries.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>

#include <new>
#include <stdexcept>

#include "EditsFixture.h"
#include "tests/unit/support/Allocations.h"
#include "data/BulkEdits.h"
#include "system/Memory.h"

using namespace knv;
using namespace knv::test;

// Checks the text edits by themselves, with tables of inputs and expected outputs, and then the
// way their results get into a list. TransformValues runs a transform over chosen entries: one
// form gathers the results in a TValueChanges and leaves the list alone, the other stores them.
// TEditHistory takes gathered changes as one step, which Undo and Redo then move as a whole. The
// memory tests make a chosen allocation or step fail and expect values and history as they were
// before. A random test holds TValueChanges against a simple map.
TEST(ReplaceText, Cases) {
    const struct {
        const char* text;
        // After the search text and the replacement come two flags, match case and whole words, in
        // that order. With {"fam.", "F", true, false} the "Fam." of "Fam. Bible, fam." stays and
        // the last word becomes "F".
        TReplaceRequest request;
        const char* expected;
    } cases[] = {
        {"Fam. Bible", {"Fam.", "Family", false, false}, "Family Bible"},
        {"fam. bible, FAM. BIBLE", {"Fam.", "Family", false, false}, "Family bible, Family BIBLE"},
        {"fam. bible", {"Fam.", "Family", true, false}, "fam. bible"},
        {"Fam. Bible, fam.", {"fam.", "F", true, false}, "Fam. Bible, F"},
        // Letters of cp1252 beyond ASCII match their other case, accents still count.
        {"Caf\xE9 CAF\xC9 Cafe", {"caf\xE9", "X", false, false}, "X X Cafe"},
        {"\xFF\x9F", {"\xFF", "y", false, false}, "yy"},
        {"\xDC"
         "ber \xFC"
         "ber",
         {"\xFC"
          "BER",
          "over", false, false},
         "over over"},
        {"\xDC"
         "ber \xFC"
         "ber",
         {"\xFC"
          "ber",
          "over", true, false},
         "\xDC"
         "ber over"},
        // Left to right, no overlaps, the replacement is not searched again.
        {"aaaa", {"aa", "X", false, false}, "XX"},
        {"aaa", {"aa", "X", false, false}, "Xa"},
        {"aa", {"a", "aa", false, false}, "aaaa"},
        {"abab", {"ab", "", false, false}, ""},
        {"Smith", {"", "X", false, false}, "Smith"},
        {"Smith", {"Smiths", "X", false, false}, "Smith"},
        // Whole words: runs of letters and runs of digits.
        {"Bible Bibles bible", {"bible", "B", false, true}, "B Bibles B"},
        {"Census 1900 19001", {"1900", "X", false, true}, "Census X 19001"},
        {"1900s 1900 Room12", {"1900", "X", false, true}, "Xs X Room12"},
        {"Room12", {"room", "Hall ", false, true}, "Hall 12"},
        {"Fam.Bible Fam.", {"Fam.", "Family ", false, true}, "Family Bible Family "},
        {"Caf\xE9 Caf", {"Caf", "K", false, true}, "Caf\xE9 K"},
        {"aaa aa", {"aa", "X", false, true}, "aaa X"},
        {"St. John's", {"s", "S", true, true}, "St. John'S"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.request.Find);
        EXPECT_EQ(ReplaceText(c.text, c.request), c.expected);
    }
}

// Codes up to 32 count as blanks, so control characters go the same way as spaces: the three
// characters \x02, \x1F and space between the two words become one space, and a text of blanks
// alone becomes empty.
TEST(TrimAndCollapseBlanks, Cases) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"  Family   Bible  ", "Family Bible"},
        {"\t\x01"
         "Family\x02\x1F Bible\r\n",
         "Family Bible"},
        {"Family Bible", "Family Bible"},
        {"   ", ""},
        {"", ""},
        {"a\xA0"
         "b",
         "a\xA0"
         "b"}, // a no-break space (code 160) is no blank here
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrimAndCollapseBlanks(c.text), c.expected) << c.text;
}

// Title case raises a letter that follows a character which is neither letter nor digit, and
// lowers the rest. So "o'BRIEN" gives "O'Brien" and "-saint" gives "-Saint", while the letters
// after the digit in "1ST" become "1st".
TEST(ChangeCase, Cases) {
    const struct {
        const char* text;
        TCaseChange change;
        const char* expected;
    } cases[] = {
        {"Caf\xE9 \xFF"
         "et 1st",
         TCaseChange::Upper,
         "CAF\xC9 \x9F"
         "ET 1ST"},
        {"CAF\xC9 \x9F"
         "ET \xDC"
         "BER",
         TCaseChange::Lower,
         "caf\xE9 \xFF"
         "et \xFC"
         "ber"},
        {"o'BRIEN fam. BIBLE 1ST \xE9"
         "glise-saint",
         TCaseChange::Title,
         "O'Brien Fam. Bible 1st \xC9"
         "glise-Saint"},
        // No single byte for the other case in cp1252: the letter stays.
        {"stra\xDF"
         "e \xB5",
         TCaseChange::Upper,
         "STRA\xDF"
         "E \xB5"},
        {"", TCaseChange::Title, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChangeCase(c.text, c.change), c.expected) << c.text;
}

namespace {

// Copies the values in entry order, with an empty string for an entry that is not set, so a result
// taken before an edit can be compared with the list after it.
std::vector<std::string> Values(const TStringListEx& list) {
    std::vector<std::string> v;
    for (int i = 0; i < list.Count(); ++i)
        v.push_back(list.EntryValue(i));
    return v;
}

std::string Upper(std::string_view t) {
    return ChangeCase(t, TCaseChange::Upper);
}

} // namespace

// The transform gets the trimmed value, or the name if no value is set, and its result is trimmed
// again before it is judged. A result that is blank or equal to the name clears the value; one
// equal to the present value counts as no change. In the last row the padded value is trimmed to
// 59 characters and "yy" makes it 61, one over the limit, so the old value stays and TooLong
// counts it.
TEST(TransformValues, WhatEachEntryBecomes) {
    const std::string len59(59, 'x');
    const std::string len60(60, 'x');
    const struct {
        const char* what;
        std::string name, value;
        TTextTransform transform;
        std::string expected; // the value after
        int changed, tooLong;
    } cases[] = {
        {"unset: from the name", "Smith", "", Upper, MakeNewValue("SMITH"), 1, 0},
        {"set: from the trimmed value", "Smith", MakeNewValue("  jones"), Upper,
         MakeNewValue("JONES"), 1, 0},
        {"already so", "SMITH", "", Upper, "", 0, 0},
        {"set value already so", "smith", MakeNewValue("JONES"), Upper, MakeNewValue("JONES"), 0,
         0},
        {"back to the name clears", "SMITH", MakeNewValue("smith"), Upper, "", 1, 0},
        {"blank result clears", "Smith", MakeNewValue("Jones"),
         [](std::string_view) { return std::string("  "); }, "", 1, 0},
        {"blank result of an unset entry", "Smith", "",
         [](std::string_view) { return std::string(); }, "", 0, 0},
        {"blanks at the ends only", "Smith", MakeNewValue("Jones"),
         [](std::string_view t) { return " " + std::string(t) + " "; }, MakeNewValue("Jones"), 0,
         0},
        {"trimmed result stored", "Smith", "",
         [](std::string_view) { return std::string("  Jones "); }, MakeNewValue("Jones"), 1, 0},
        {"name with blanks trimmed", "  Smith  Jones ", "",
         [](std::string_view t) { return TrimAndCollapseBlanks(t); }, MakeNewValue("Smith Jones"),
         1, 0},
        {"60 characters", "x", "", [&](std::string_view) { return len60; }, len60, 1, 0},
        {"61 characters", "x", MakeNewValue(len59),
         [&](std::string_view t) { return std::string(t) + "yy"; }, MakeNewValue(len59), 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TStringListEx list;
        FillSources(list, {c.name});
        // Rows with an empty value leave the entry unset, which is what makes the transform start
        // from the name.
        if (!c.value.empty()) SetValue(list, 0, c.value);
        const int entries[] = {0};
        const TBulkOutcome r = TransformValues(list, entries, c.transform);
        EXPECT_EQ(list.EntryValue(0), c.expected);
        EXPECT_EQ(list.EntryName(0), c.name);
        EXPECT_EQ(r.Changed, c.changed);
        EXPECT_EQ(r.TooLong, c.tooLong);
    }
}

// Entry 1 has no value, so its name "b" gives "B"; entry 3 has "dd" and gives "DD". Entries 0 and
// 2 are not in the given set and stay unset, though their names would change too.
TEST(TransformValues, OnlyTheGivenEntriesOneStepThatUndoes) {
    TStringListEx list;
    FillSources(list, {"a", "b", "c", "d"});
    SetValue(list, 3, MakeNewValue("dd"));
    const int entries[] = {1, 3};
    TValueChanges changes;
    // With a TValueChanges as fourth argument the results are gathered there and the list is not
    // written; Changed already counts them.
    const TBulkOutcome r = TransformValues(list, entries, Upper, changes);
    EXPECT_EQ(r.Changed, 2);
    EXPECT_EQ(Values(list), (std::vector<std::string>{"", "", "", MakeNewValue("dd")}))
        << "nothing is stored before the step";
    TEditHistory history;
    // Both results go in with one Store, so the single Undo below has to bring back both entries
    // and the single Redo has to set both again.
    EXPECT_EQ(history.Store(list, changes).size(), 2u);
    EXPECT_EQ(Values(list),
              (std::vector<std::string>{"", MakeNewValue("B"), "", MakeNewValue("DD")}));
    history.Undo(list);
    EXPECT_EQ(Values(list), (std::vector<std::string>{"", "", "", MakeNewValue("dd")}));
    history.Redo(list);
    EXPECT_EQ(Values(list),
              (std::vector<std::string>{"", MakeNewValue("B"), "", MakeNewValue("DD")}));
}

// Memory that runs out anywhere in a bulk edit that stores (each of its allocations fails in
// turn, those that make the results and those that make the new texts after some are made), or
// a container that refuses a result its length: nothing is stored, the list stays as it was.
TEST(TransformValues, OutOfMemoryStoresNothing) {
    TStringListEx list;
    FillSources(list, {"a", "b", "c", "d"});
    SetValue(list, 1, MakeNewValue("bb"));
    const std::vector<std::string> before = Values(list);
    const int entries[] = {0, 1, 2, 3};
    // The number of allocations needed for gathering the results without storing them. In the loop
    // below a failure at a higher number is taken to fall in the storing part.
    long making = 0;
    {
        TValueChanges changes;
        // Started after the changes object exists, and without a number, so it counts the
        // allocations and lets them all succeed.
        const TAllocationWatch watch;
        TransformValues(list, entries, Upper, changes);
        making = watch.Count();
    }
    long storing = 0;
    // Each round fails one allocation later than the round before. The loop has no bound of its
    // own: it ends with the first round in which the edit finishes, when n lies beyond its last
    // allocation.
    for (long n = 1;; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
        // Each round edits a fresh copy, made before the watch starts so that the copy's own
        // allocations are neither counted nor failed.
        TStringListEx copy = list;
        bool failed = false;
        {
            const TAllocationWatch watch(n);
            try {
                TransformValues(copy, entries, Upper);
            } catch (const std::bad_alloc&) {
                failed = true;
            }
            // Compared while the watch still runs. A failed allocation that the edit swallowed
            // would show here as Failed() being true with no exception caught.
            EXPECT_EQ(watch.Failed(), failed);
        }
        // No allocation failed, so the edit must have stored all four results, including "BB" made
        // from the value "bb" and not from the name.
        if (!failed) {
            EXPECT_EQ(Values(copy), (std::vector<std::string>{MakeNewValue("A"), MakeNewValue("BB"),
                                                              MakeNewValue("C"), MakeNewValue("D")}));
            break;
        }
        EXPECT_EQ(Values(copy), before);
        if (n > making) ++storing;
        ASSERT_LT(n, 1000) << "the bulk edit never ends without a failure";
    }
    // The store itself failed after the first of its new texts was made.
    EXPECT_GT(storing, 1);

    // The transform refuses its third entry, when two results have already been made. Had those
    // been stored as they came, the list would differ from the values taken before.
    int calls = 0;
    const TTextTransform refused = [&](std::string_view t) -> std::string {
        if (++calls == 3) throw std::length_error("too long");
        return Upper(t);
    };
    EXPECT_THROW(TransformValues(list, entries, refused), std::length_error);
    EXPECT_EQ(Values(list), before);
}

// The one way values change: when the memory for the new texts runs out, in a store, an undo or a
// redo, no value changes and both stacks stay as they were.
TEST(EditHistory, OutOfMemoryStoresNothingAndKeepsTheHistory) {
    // Fails the making of a new value and lets other steps pass. It does so only while armed, so
    // that the lists and the history below can be set up; hit tells whether the step was reached
    // at all.
    struct TFailNewValue : TMemoryFaults {
        bool armed = false, hit = false;
        bool Fails(TGrowth step) override {
            if (!armed || step != TGrowth::NewValue) return false;
            hit = true;
            return true;
        }
    } faults;
    SetMemoryFaults(&faults);
    TStringListEx list;
    FillSources(list, {"a", "b", "c"});
    TEditHistory history;
    TValueChanges first;
    first.Set(0, MakeNewValue("A1"));
    history.Store(list, first);
    TValueChanges second;
    second.Set(0, MakeNewValue("A2"));
    second.Set(2, MakeNewValue("C2"));
    history.Store(list, second);
    // Leaves one step on each stack, so that undo and redo both have work to do: entry 0 is back
    // at "A1" and entry 2 is unset again.
    history.Undo(list);
    const std::vector<std::string> values = Values(list);
    ASSERT_EQ(values, (std::vector<std::string>{MakeNewValue("A1"), "", ""}));

    const struct {
        const char* what;
        std::function<void()> run;
    } commands[] = {
        {"store", [&] { history.Store(list, second); }},
        {"undo", [&] { history.Undo(list); }},
        {"redo", [&] { history.Redo(list); }},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.what);
        // Armed for the one command only; the checks and the next command's preparation run
        // without faults.
        faults.armed = true;
        faults.hit = false;
        EXPECT_THROW(c.run(), std::bad_alloc);
        faults.armed = false;
        // Shows that the command got as far as making a new value, so the exception tested above
        // has the intended cause.
        EXPECT_TRUE(faults.hit);
        EXPECT_EQ(Values(list), values);
        EXPECT_TRUE(history.CanUndo());
        // Matters most for the failed store: it must not have dropped the step that was waiting
        // for a redo.
        EXPECT_TRUE(history.CanRedo());
    }
    // Both steps are still there, whole.
    history.Redo(list);
    EXPECT_EQ(Values(list), (std::vector<std::string>{MakeNewValue("A2"), "", MakeNewValue("C2")}));
    // Two undos go back through both steps to the unset list, which shows that the failed commands
    // added no step and lost none.
    history.Undo(list);
    history.Undo(list);
    EXPECT_EQ(Values(list), (std::vector<std::string>{"", "", ""}));
    SetMemoryFaults(nullptr);
}

// The values of a command lie in one block: a later value of an entry, longer or shorter, or
// read from the changes themselves, replaces the earlier one and keeps the entry's first place.
// Random sequences against a plain model.
TEST(ValueChanges, LaterValuesReplaceEarlierOnesInTheirFirstPlace) {
    // A fixed seed gives the same sequences on each run, so a failing round can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        TValueChanges changes;
        // The entries in the order in which they were first set; the model beside it holds the
        // latest value of each. Together they say what Entry(k) and Value(k) must return.
        std::vector<int> order;
        std::map<int, std::string> model;
        for (int step = 0; step < 30; ++step) {
            // Thirty steps over eight entries make repeated entries certain, which is the case
            // under test.
            const int entry = static_cast<int>(random() % 8);
            // Lengths run from 0 to 69, so some texts exceed 60 characters. Set must keep such a
            // text as given, while SetTyped must store what MakeNewValue makes of it.
            std::string text(random() % 70, 'a');
            for (char& c : text)
                c = static_cast<char>(random() % 4 == 0 ? random() % 32 : 'a' + random() % 26);
            std::string expected;
            switch (random() % 3) {
            case 0:
                changes.Set(entry, text);
                expected = text;
                break;
            case 1:
                changes.SetTyped(entry, text);
                expected = MakeNewValue(text);
                break;
            default: { // a value the changes hold, given to another entry
                // With nothing set yet there is no held value to pass on; the continue leaves the
                // switch and goes on with the next step.
                if (order.empty()) continue;
                const int from = order[random() % order.size()];
                // A view into the changes' own storage. Set has to cope with a source that lies in
                // the block it is writing to, also when the entry is the one the value came from.
                const std::string_view held = *changes.Find(from);
                expected = model[from];
                changes.Set(entry, held);
            }
            }
            if (!model.count(entry)) order.push_back(entry);
            model[entry] = expected;
        }
        ASSERT_EQ(changes.Size(), order.size());
        for (std::size_t k = 0; k < order.size(); ++k) {
            EXPECT_EQ(changes.Entry(k), order[k]);
            EXPECT_EQ(changes.Value(k), model[order[k]]);
        }
        // Goes one past the used entries 0 to 7 on both sides, so that -1 and 8 must be reported
        // as not held.
        for (int e = -1; e < 9; ++e)
            EXPECT_EQ(changes.Find(e).has_value(), model.count(e) == 1) << e;
    }
    // The model takes its typed values from MakeNewValue itself, so the function is checked here
    // against written-out results: 3 characters and 57 blanks make 60, and 65 are cut to 60.
    EXPECT_EQ(MakeNewValue("a\tb"), "a b" + std::string(57, ' '));
    EXPECT_EQ(MakeNewValue(std::string(65, 'x')), std::string(60, 'x'));
}

// The two numbers are Changed and TooLong. The part on too long values appears only if there are
// some, and the wording stays in the plural for a count of one.
TEST(BulkOutcomeText, Wording) {
    EXPECT_EQ(BulkOutcomeText({0, 0}), "0 New Values Changed.");
    EXPECT_EQ(BulkOutcomeText({1, 0}), "1 New Values Changed.");
    EXPECT_EQ(BulkOutcomeText({12, 3}), "12 New Values Changed, 3 Too Long.");
}
