// Focus tracking, key preview and shortcut routing of the portable controls.
#include "toolkit/Controls.h"

#include <gtest/gtest.h>

using namespace knv;

namespace {

// The tests call a form, a key-recording control and a button directly, with no window made here.
// DispatchKey takes a key past the menu's shortcuts, the form's preview and the active control,
// and the tests read from the recorded keys and counters how far it came. SetFocus decides which
// control is the active one.
struct KeyControl : TControl {
    using TControl::TControl;
    std::vector<TKey> keys;
    int left = 0;
    bool CanFocus() const override { return true; }
    bool KeyDown(TKey& key, TShiftState) override {
        keys.push_back(key);
        return true;
    }
    void FocusLeft() override { ++left; }
};

// The items are linked by address, so the wiring happens in the constructor, once they all exist.
struct Fixture : ::testing::Test {
    TForm form{"frm"};
    KeyControl a{&form, "a"};
    TButton b{&form, "b"};
    TMainMenu menu;
    TMenuItem open{"mniOpen", "&Open...", {'O', true}};
    TMenuItem file{"mnuFile", "&File"};
    int opened = 0;
    Fixture() {
        file.Items.push_back(&open);
        menu.Items.push_back(&file);
        form.Menu = &menu;
        open.OnClick = [this](TMenuItem*) { ++opened; };
    }
};

} // namespace

TEST_F(Fixture, FocusMoveTellsTheControlBeingLeft) {
    a.SetFocus();
    EXPECT_EQ(form.ActiveControl(), &a);
    b.SetFocus();
    EXPECT_EQ(form.ActiveControl(), &b);
    EXPECT_EQ(a.left, 1);
    b.SetFocus(); // no change, no second notice
    EXPECT_EQ(a.left, 1);
}

TEST_F(Fixture, KeyPreviewSeesKeysFirstAndMayConsumeThem) {
    a.SetFocus();
    std::vector<TKey> seen;
    form.KeyPreview = true;
    form.OnKeyDown = [&](TControl*, TKey& key, TShiftState) {
        seen.push_back(key);
        // Setting the key to 0 through the reference consumes it: 35 goes on to the control, 36
        // stops here.
        if (key == 36) key = 0;
    };
    form.DispatchKey(35, {});
    form.DispatchKey(36, {});
    EXPECT_EQ(seen, (std::vector<TKey>{35, 36}));
    EXPECT_EQ(a.keys, (std::vector<TKey>{35})); // 36 was consumed by the preview
}

TEST_F(Fixture, MenuShortcutRunsTheItemBeforeAnything) {
    a.SetFocus();
    EXPECT_TRUE(form.DispatchKey('O', {false, true, false}));
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(a.keys.empty());
    form.DispatchKey('O', {}); // without Ctrl it is a plain key for the control
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(a.keys.size(), 1u);
}

TEST_F(Fixture, MenuShortcutsMatchTheirModifiersExactly) {
    TMenuItem help{"mniHelp", "&Help", {0x70 /* F1 */, false}};
    int helped = 0;
    help.OnClick = [&](TMenuItem*) { ++helped; };
    file.Items.push_back(&help);
    struct Case {
        const char* what;
        TKey key;
        // The flags stand for Shift, Ctrl and Alt in that order, as the rows below show.
        TShiftState shift;
        int opened, helped;
    };
    const Case cases[] = {
        {"Ctrl+O", 'O', {false, true, false}, 1, 0},
        {"Ctrl+Shift+O", 'O', {true, true, false}, 0, 0},
        {"Ctrl+Alt+O", 'O', {false, true, true}, 0, 0},
        {"F1", 0x70, {}, 0, 1},
        {"Shift+F1", 0x70, {true, false, false}, 0, 0},
        {"Ctrl+F1", 0x70, {false, true, false}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one form, so both counters start again at 0 and a row sees only its own
        // key.
        opened = helped = 0;
        form.DispatchKey(c.key, c.shift);
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(helped, c.helped);
    }
}

TEST_F(Fixture, DisabledButtonDoesNotClick) {
    int clicks = 0;
    b.OnClick = [&](TControl*) { ++clicks; };
    b.Click();
    b.SetEnabled(false);
    b.Click();
    // The click before disabling counts, the one after does not, so the sum is 1 and not 2.
    EXPECT_EQ(clicks, 1);
}

TEST_F(Fixture, DefaultAndCancelButtonsAreFound) {
    EXPECT_EQ(form.DefaultButton(), nullptr);
    b.SetDefault(true);
    EXPECT_EQ(form.DefaultButton(), &b);
    EXPECT_EQ(form.CancelButton(), nullptr);
    // The two roles are independent: one button may hold both.
    b.SetCancel(true);
    EXPECT_EQ(form.CancelButton(), &b);
}
