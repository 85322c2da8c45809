// The Win32 form under real input: Enter/Esc buttons, mnemonics, Tab order, shortcuts, key
// preview, close refusal, the busy cursor, layout and the mirroring of control properties.
#include "toolkit/Application.h"
#include "toolkit/Controls.h"
#include "toolkit/win32/FormWindow.h"
#include "toolkit/win32/Gdi.h"
#include "toolkit/win32/Handles.h"
#include "win32_test_support.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <string>
#include <vector>

using namespace knv;
using knv::test::PressKey;
using knv::test::PumpUntil;
using win32::HandleOf;

namespace {

// Each test gets a real form window with menu, panels, buttons, a labelled edit and a status bar,
// driven by key presses and by messages sent straight to the windows. Press sends a key and then
// the sentinel, and pumps messages until the form's OnKeyDown has seen the sentinel, so the tests
// count on input arriving in order. Handlers of buttons, edit and menu items add a line to the
// shared events list, which tests compare with the expected sequence. Expected places and sizes
// are design units at 96 dpi, scaled by the fixture's dpi.
constexpr TKey kSentinel = VK_F13; // marks the end of a burst of input; the preview drops it

std::string TextOf(HWND h) {
    char buf[512] = "";
    SendMessageA(h, WM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(buf));
    return buf;
}

RECT RectIn(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    // A RECT is two POINTs in a row, so a count of 2 maps both corners from the screen to the
    // parent's client area. The result does not depend on where the form stands.
    MapWindowPoints(nullptr, GetParent(h), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

struct FormFixture : ::testing::Test {
    TForm form{"frmTest"};
    TMainMenu menu;
    TMenuItem file{"mnuFile", "&File"};
    TMenuItem open{"mniOpen", "&Open...", {'O', true}};
    TMenuItem help{"mniHelp", "&Help", {VK_F1, false}};
    TMenuItem view{"mnuView", "&View"};
    TMenuItem byText{"mniByText", "By &Text"};
    TMenuItem byCount{"mniByCount", "By &Count"};
    TMenuItem more{"mnuMore", "&More"};
    TMenuItem deep{"mniDeep", "&Deep"};
    TPanel top{&form, "pnlTop"};
    TPanel bottom{&form, "pnlBottom"};
    TLabel label{&top, "lblPath"};
    TButton apply{&top, "btnApply"};
    TLabeledEdit edit{&top, "edtSearch"};
    TButton ok{&top, "btnOk"};
    TButton cancel{&top, "btnCancel"};
    TStatusBar status{&bottom, "StatusBar1"};
    std::vector<std::string> events;
    std::vector<TKey> previewed;
    bool sentinelSeen = false;
    HWND hwnd = nullptr;
    // SetUp replaces this with the scaling in force; the layout and font tests compute their
    // pixels from it.
    int dpi = 96;

    // All properties are set before the window is created, so creation has to carry the state
    // over. A failed ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override {
        Application.Initialize();
        form.SetCaption("Test Form");
        form.ClientWidth = 600;
        form.ClientHeight = 400;
        form.KeyPreview = true;
        form.OnKeyDown = [this](TControl*, TKey& key, TShiftState) {
            // Recorded before the sentinel is dropped, so the list holds the sentinels as well.
            previewed.push_back(key);
            if (key == kSentinel) {
                sentinelSeen = true;
                key = 0;
            }
        };
        // The tests address menus by position: File is 0 and View 1 on the bar, Open 0 and Help 1
        // in File, By Text 0, By Count 1 and More 2 in View.
        file.Items = {&open, &help};
        view.Items = {&byText, &byCount, &more};
        more.Items = {&deep};
        byText.RadioItem = byCount.RadioItem = true;
        byText.Checked = true;
        menu.Items = {&file, &view};
        form.Menu = &menu;
        open.OnClick = [this](TMenuItem* m) { events.push_back("menu " + m->Name); };
        // Both items share one handler; its argument tells which item ran.
        help.OnClick = open.OnClick;

        top.Align = TAlign::alTop;
        top.Height = 100;
        bottom.Align = TAlign::alClient;
        status.Align = TAlign::alBottom;
        status.Height = 19;
        label.Left = 16, label.Top = 7;
        label.SetCaption("Path :");
        // Tab order deliberately differs from declaration order.
        edit.Left = 80, edit.Top = 40, edit.Width = 200, edit.Height = 21, edit.TabOrder = 0;
        // The "&" here makes Alt+S the key of the edit, in contrast to the plain label, whose "&"
        // is ordinary text.
        edit.SetLabelCaption("&Search For:");
        ok.Left = 300, ok.Top = 40, ok.Width = 75, ok.Height = 25, ok.TabOrder = 1;
        ok.SetCaption("OK");
        ok.SetDefault(true);
        cancel.Left = 400, cancel.Top = 40, cancel.Width = 75, cancel.Height = 25;
        cancel.TabOrder = 2;
        cancel.SetCaption("Cancel");
        cancel.SetCancel(true);
        apply.Left = 16, apply.Top = 70, apply.Width = 89, apply.Height = 25, apply.TabOrder = 3;
        apply.SetCaption("&Apply Changes");
        for (TButton* b : {&ok, &cancel, &apply})
            b->OnClick = [this](TControl* s) { events.push_back("click " + s->Name()); };
        edit.OnChange = [this](TControl*) { events.push_back("change " + edit.Text()); };

        hwnd = win32::FormWindow::Create(form);
        ASSERT_NE(hwnd, nullptr);
        win32::FormWindow::FromWindow(hwnd)->Show();
        dpi = win32::WindowDpi(nullptr);
        // Key presses go to the foreground window, so no test may start before this form is in
        // front.
        ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == hwnd; }));
    }

    void TearDown() override {
        // The close test has already destroyed its window, hence the check. The form and its
        // controls are still alive at this point, as members go after TearDown.
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
        // The tests share the thread's message queue; what is left in it must not reach the next
        // one.
        win32::PumpMessages();
    }

    // Presses the key, then waits until the form has seen everything sent so far.
    void Press(WORD key, std::initializer_list<WORD> mods = {}) {
        // Cleared before the keys are sent; a true left from the previous press would end the wait
        // at once.
        sentinelSeen = false;
        PressKey(key, mods);
        PressKey(kSentinel);
        // A failure here leaves only Press: the test goes on with the failure recorded.
        ASSERT_TRUE(PumpUntil([&] { return sentinelSeen; })) << "input never arrived";
    }
    void Type(const std::string& text) {
        // The low byte of VkKeyScan is the virtual key; the high byte with the Shift state is cut
        // off. 'x' gives the key 'X' without Shift, so text that needs Shift or another modifier
        // cannot be typed this way.
        for (char c : text)
            Press(static_cast<WORD>(VkKeyScanA(c) & 0xFF));
    }
};

TEST_F(FormFixture, EnterAndEscPressTheDefaultAndCancelButtons) {
    struct Case {
        const char* what;
        TControl* focus;
        WORD key;
        bool okEnabled;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"Enter in the edit", &edit, VK_RETURN, true, {"click btnOk"}},
        {"Esc in the edit", &edit, VK_ESCAPE, true, {"click btnCancel"}},
        {"Enter on another button presses that one", &apply, VK_RETURN, true, {"click btnApply"}},
        {"Esc on the default button", &ok, VK_ESCAPE, true, {"click btnCancel"}},
        {"Enter with the default button disabled", &edit, VK_RETURN, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With the default button disabled, Enter must press nothing at all, not fall through to
        // another button.
        ok.SetEnabled(c.okEnabled);
        c.focus->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return form.ActiveControl() == c.focus; }));
        // Cleared only after the focus has moved, so the list holds what the key did and nothing
        // else.
        events.clear();
        Press(c.key);
        EXPECT_EQ(events, c.expected);
        // The rows share one form, so the button is enabled again for the next.
        ok.SetEnabled(true);
    }
}

TEST_F(FormFixture, DefaultButtonIsReportedAndRestyled) {
    // The answer has the button's id in the low word and DC_HASDEFID in the high word, or is 0
    // when there is no default button.
    auto defId = [&] { return SendMessageA(hwnd, DM_GETDEFID, 0, 0); };
    auto isDefStyle = [](HWND b) {
        // The low four bits of a button's style are its type, a number and not flags, so they are
        // compared as a whole.
        return (GetWindowLongA(b, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON;
    };
    EXPECT_EQ(defId(), MAKELRESULT(GetDlgCtrlID(HandleOf(ok)), DC_HASDEFID));
    EXPECT_TRUE(isDefStyle(HandleOf(ok)));
    ok.SetDefault(false);
    apply.SetDefault(true);
    EXPECT_EQ(defId(), MAKELRESULT(GetDlgCtrlID(HandleOf(apply)), DC_HASDEFID));
    EXPECT_FALSE(isDefStyle(HandleOf(ok)));
    EXPECT_TRUE(isDefStyle(HandleOf(apply)));
    // Enter on a focused button presses that button, so the focus goes to the edit to show which
    // one is the default.
    edit.SetFocus();
    events.clear();
    Press(VK_RETURN);
    EXPECT_EQ(events, (std::vector<std::string>{"click btnApply"}));
    apply.SetDefault(false);
    EXPECT_EQ(defId(), 0);
}

TEST_F(FormFixture, AltMnemonicsPressButtonsAndFocusTheLabelledEdit) {
    // Starts away from the edit, so that Alt+S has a focus to move.
    ok.SetFocus();
    Press('A', {VK_MENU});
    EXPECT_EQ(events, (std::vector<std::string>{"click btnApply"}));
    Press('S', {VK_MENU});
    EXPECT_EQ(form.ActiveControl(), &edit);
    EXPECT_EQ(GetFocus(), HandleOf(edit));
}

// A label shows its caption as it is: an "&" in a path is neither hidden nor an Alt key.
TEST_F(FormFixture, LabelShowsAmpersandAsItIs) {
    HWND h = HandleOf(label);
    label.SetCaption("C:\\R&D\\");
    win32::PumpMessages();
    EXPECT_EQ(TextOf(h), "C:\\R&D\\");
    EXPECT_TRUE(GetWindowLongA(h, GWL_STYLE) & SS_NOPREFIX);
    // Sized to the caption with its "&" drawn: wider than the same caption without it.
    const LONG withAmp = RectIn(h).right - RectIn(h).left;
    label.SetCaption("C:\\RD\\");
    win32::PumpMessages();
    // withAmp was measured before the caption changed; the label must have shrunk since.
    EXPECT_GT(withAmp, RectIn(h).right - RectIn(h).left);
    // The "&" before the D is put back, otherwise the Alt+D presses below would prove nothing.
    label.SetCaption("C:\\R&D\\");
    // Alt+D would move the focus to the control after the label, wherever it starts.
    for (TControl* c : std::initializer_list<TControl*>{&edit, &ok, &cancel, &apply}) {
        SCOPED_TRACE(c->Name());
        c->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return form.ActiveControl() == c; }));
        events.clear();
        Press('D', {VK_MENU});
        EXPECT_EQ(form.ActiveControl(), c);
        EXPECT_EQ(events, std::vector<std::string>{});
    }
}

TEST_F(FormFixture, TabAndShiftTabFollowTheTabOrder) {
    edit.SetFocus();
    std::vector<std::string> seen;
    // Four controls take part, so the fourth Tab wraps from the last, TabOrder 3, to the edit with
    // 0. Shift+Tab then wraps the other way.
    for (int i = 0; i < 4; ++i) {
        Press(VK_TAB);
        seen.push_back(form.ActiveControl() ? form.ActiveControl()->Name() : "none");
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"btnOk", "btnCancel", "btnApply", "edtSearch"}));
    Press(VK_TAB, {VK_SHIFT});
    EXPECT_EQ(form.ActiveControl(), &apply);
    // A disabled control is skipped.
    cancel.SetEnabled(false);
    ok.SetFocus();
    // From TabOrder 1 the focus passes over the disabled 2 and lands on 3.
    Press(VK_TAB);
    EXPECT_EQ(form.ActiveControl(), &apply);
}

TEST_F(FormFixture, MenuShortcutsRunBeforeTheFocusedControl) {
    edit.SetFocus();
    Press('O', {VK_CONTROL});
    Press(VK_F1);
    EXPECT_EQ(events, (std::vector<std::string>{"menu mniOpen", "menu mniHelp"}));
    // The shortcut is used up by the menu: no character reaches the focused edit.
    EXPECT_EQ(edit.Text(), "");
    // Other modifiers make other key combinations, which run nothing.
    events.clear();
    Press('O', {VK_CONTROL, VK_SHIFT});
    Press('W', {VK_CONTROL, VK_SHIFT});
    Press(VK_F1, {VK_SHIFT});
    EXPECT_EQ(events, std::vector<std::string>{});
    // The shortcut text is shown beside the item.
    char text[64] = "";
    GetMenuStringA(GetMenu(hwnd), GetMenuItemID(GetSubMenu(GetMenu(hwnd), 0), 0), text, sizeof text,
                   MF_BYCOMMAND);
    // The tab character splits a menu text into the caption and the right-hand column for the
    // shortcut.
    EXPECT_STREQ(text, "&Open...\tCtrl+O");
}

TEST_F(FormFixture, MenuShowsRadioChecksAsTheItemsSayWhenOpened) {
    HMENU sub = GetSubMenu(GetMenu(hwnd), 1);
    const auto state = [&](int pos) {
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STATE;
        GetMenuItemInfoA(sub, static_cast<UINT>(pos), TRUE, &info);
        return std::string((info.fType & MFT_RADIOCHECK) ? "radio" : "tick") +
               ((info.fState & MFS_CHECKED) ? " checked" : "");
    };
    EXPECT_EQ(state(0), "radio checked");
    EXPECT_EQ(state(1), "radio");
    byText.Checked = false;
    byCount.Checked = true;
    // The message Windows sends before a menu drops down. Sent by hand, it brings the items'
    // changed Checked fields into the menu without opening it, which would start a modal loop.
    SendMessageA(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), 1);
    EXPECT_EQ(state(0), "radio");
    EXPECT_EQ(state(1), "radio checked");
    // File/Open is a plain item.
    EXPECT_EQ(0u, GetMenuState(GetSubMenu(GetMenu(hwnd), 0), 0, MF_BYPOSITION) & MF_CHECKED);
}

TEST_F(FormFixture, MenuGreysItemsAndSubMenusAsTheirEnabledSaysWhenOpened) {
    HMENU bar = GetMenu(hwnd);
    HMENU fileMenu = GetSubMenu(bar, 0), viewMenu = GetSubMenu(bar, 1);
    HMENU moreMenu = GetSubMenu(viewMenu, 2);
    ASSERT_NE(moreMenu, nullptr);
    const auto greyed = [](HMENU m, int pos) {
        // GetMenuState gives -1 for a missing entry, which has all bits set and so would read as
        // greyed.
        return (GetMenuState(m, static_cast<UINT>(pos), MF_BYPOSITION) & MF_GRAYED) != 0;
    };
    struct Case {
        HMENU menu;
        int pos;
        TMenuItem* item;
    };
    const Case cases[] = {{fileMenu, 0, &open},
                          {fileMenu, 1, &help},
                          {viewMenu, 1, &byCount},
                          {viewMenu, 2, &more},
                          {moreMenu, 0, &deep}};
    for (const Case& c : cases)
        EXPECT_FALSE(greyed(c.menu, c.pos)) << c.item->Name;
    // Changed while the menu is closed, each state shows when a menu opens, and back again.
    for (bool enabled : {false, true}) {
        for (const Case& c : cases)
            c.item->Enabled = enabled;
        // Only the View menu is announced as opening, yet the entries of File and of the nested
        // More menu are expected to follow as well.
        SendMessageA(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(viewMenu), 1);
        for (const Case& c : cases)
            EXPECT_EQ(greyed(c.menu, c.pos), !enabled) << c.item->Name << " " << enabled;
        // The menus of the bar itself stay as they are.
        EXPECT_FALSE(greyed(bar, 0));
        EXPECT_FALSE(greyed(bar, 1));
    }
    // A greyed item's shortcut and command run nothing.
    open.Enabled = false;
    edit.SetFocus();
    Press('O', {VK_CONTROL});
    // A command sent directly passes by the system's own refusal of greyed entries. No menu was
    // opened since Enabled changed, so the form must go by the item's field.
    SendMessageA(hwnd, WM_COMMAND, GetMenuItemID(fileMenu, 0), 0);
    EXPECT_EQ(events, std::vector<std::string>{});
    open.Enabled = true;
    Press('O', {VK_CONTROL});
    EXPECT_EQ(events, std::vector<std::string>{"menu mniOpen"});
}

TEST_F(FormFixture, KeyPreviewSeesKeysFirstAndCanDropThem) {
    form.OnKeyDown = [this](TControl*, TKey& key, TShiftState) {
        previewed.push_back(key);
        // This handler replaces the fixture's, so it has to drop the sentinel and report it
        // itself, or Press would wait in vain.
        if (key == 'X' || key == kSentinel) key = 0;
        // The key is 0 after an 'X' too; the value recorded last tells the two apart. For 'X' the
        // flag keeps its value, for the sentinel it becomes true.
        if (key == 0) sentinelSeen = sentinelSeen || previewed.back() == kSentinel;
    };
    edit.SetFocus();
    Type("xyx");
    // Dropping the key down also drops its character, so of "xyx" only the "y" arrives.
    EXPECT_EQ(edit.Text(), "y");
    EXPECT_EQ((std::vector<TKey>(previewed.begin(), previewed.end())),
              (std::vector<TKey>{'X', kSentinel, 'Y', kSentinel, 'X', kSentinel}));
}

TEST_F(FormFixture, TypedTextReachesTheControlAndProgramTextDoesNotEcho) {
    edit.SetFocus();
    Type("ab");
    EXPECT_EQ(edit.Text(), "ab");
    EXPECT_EQ(events, (std::vector<std::string>{"change a", "change ab"}));
    events.clear();
    edit.SetText("hello");
    EXPECT_EQ(TextOf(HandleOf(edit)), "hello");
    EXPECT_EQ(events, (std::vector<std::string>{"change hello"})); // once, not again from EN_CHANGE
    // The user moves the caret; SelectAll must still select everything.
    Press(VK_HOME);
    edit.SelectAll();
    // Start values opposite to the expected ones: if the message wrote nothing, the checks would
    // fail. The five letters of "hello" give the range 0 to 5.
    DWORD from = 1, to = 0;
    SendMessageA(HandleOf(edit), EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                 reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(to, 5u);
}

TEST_F(FormFixture, CloseAsksTheFormAndMayBeRefused) {
    bool allow = false;
    int asked = 0;
    form.OnClose = [&](TControl*, TCloseAction& a) {
        ++asked;
        // Left untouched, the action lets the close go ahead; caNone refuses it.
        if (!allow) a = TCloseAction::caNone;
    };
    SendMessageA(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(IsWindow(hwnd));
    allow = true;
    SendMessageA(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(IsWindow(hwnd));
    // The controls are state only again.
    EXPECT_EQ(form.Peer, nullptr);
    EXPECT_EQ(ok.Peer, nullptr);
    EXPECT_EQ(HandleOf(form), nullptr);
    EXPECT_EQ(HandleOf(edit), nullptr);
    ok.SetCaption("still works");
    // Without a window the control still keeps its state and runs its handler.
    ok.Click();
    EXPECT_EQ(events.back(), "click btnOk");
}

TEST_F(FormFixture, BusyCursorIsAnsweredOverEveryControl) {
    HCURSOR wait = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT));
    for (HWND target : {hwnd, HandleOf(edit), HandleOf(ok), HandleOf(status)}) {
        Screen.SetCursor(TCursor::crHourGlass);
        // Screen.SetCursor may already have changed the shown cursor. Clearing it makes sure that
        // what GetCursor reports comes from the answer to WM_SETCURSOR.
        SetCursor(nullptr);
        LRESULT r = SendMessageA(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_TRUE(r);
        EXPECT_EQ(GetCursor(), wait);
        Screen.SetCursor(TCursor::crDefault);
        SetCursor(nullptr);
        SendMessageA(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_NE(GetCursor(), wait);
    }
    // Changing the cursor shows it at once.
    Screen.SetCursor(TCursor::crHourGlass);
    EXPECT_EQ(GetCursor(), wait);
    Screen.SetCursor(TCursor::crDefault);
    EXPECT_NE(GetCursor(), wait);
}

TEST_F(FormFixture, AlignedPanelsAndDesignPositionsAreScaled) {
    RECT client;
    GetClientRect(hwnd, &client);
    auto S = [&](int v) { return knv::Scale(v, dpi); };
    struct Case {
        const char* what;
        HWND h;
        RECT expected;
    };
    // The status bar's place is relative to this panel, so its expected edges come from the
    // panel's height. At 96 dpi that is 400 - 100 = 300, and the bar runs from 281 to 300.
    RECT bottomRect = RectIn(HandleOf(bottom));
    // Right and bottom edges are scaled as sums: the button ends at S(300 + 75), not at S(300) +
    // S(75), which rounding could set a pixel apart.
    const Case cases[] = {
        {"top panel", HandleOf(top), {0, 0, client.right, S(100)}},
        {"client panel", HandleOf(bottom), {0, S(100), client.right, client.bottom}},
        {"status bar at the panel's bottom",
         HandleOf(status),
         {0, bottomRect.bottom - bottomRect.top - S(19), client.right,
          bottomRect.bottom - bottomRect.top}},
        {"button at its design place", HandleOf(ok), {S(300), S(40), S(375), S(65)}},
        {"edit at its design place", HandleOf(edit), {S(80), S(40), S(280), S(61)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RECT r = RectIn(c.h);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
    EXPECT_EQ(client.right, S(600));
    EXPECT_EQ(client.bottom, S(400));
    // The label sits left of the edit, ending before it.
    HWND editLabel = GetWindow(HandleOf(edit), GW_HWNDPREV);
    EXPECT_EQ(TextOf(editLabel), "&Search For:");
    EXPECT_LT(RectIn(editLabel).right, S(80));
    // Together with the line above, this keeps the gap between label and edit under 10 design
    // units.
    EXPECT_GT(RectIn(editLabel).right, S(70));
    // Hiding the top panel gives its room to the client panel.
    top.SetVisible(false);
    EXPECT_FALSE(IsWindowVisible(HandleOf(top)));
    // A hidden aligned panel takes no room, so the client panel moves up from S(100) to 0.
    EXPECT_EQ(RectIn(HandleOf(bottom)).top, 0);
}

TEST_F(FormFixture, PropertiesAreMirroredIntoTheWindows) {
    label.SetCaption("C:\\Data\\");
    label.Font.Size = 9;
    label.Font.Color = clBlue;
    label.SetColor(clSilver);
    EXPECT_EQ(TextOf(HandleOf(label)), "C:\\Data\\");
    HDC dc = CreateCompatibleDC(nullptr);
    // The parent is asked for a static's colours and sets them in the device context it is given.
    // With a memory context they can be read back without painting.
    SendMessageA(HandleOf(top), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                 reinterpret_cast<LPARAM>(HandleOf(label)));
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 255));
    EXPECT_EQ(GetBkColor(dc), RGB(192, 192, 192));
    DeleteDC(dc);
    LOGFONTA lf{};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(HandleOf(label), WM_GETFONT, 0, 0)), sizeof lf,
               &lf);
    // A negative height means the character height without internal leading. 9 points at 96 dpi
    // are 9 * 96 / 72 = 12 pixels, so -12.
    EXPECT_EQ(lf.lfHeight, -MulDiv(9, dpi, 72));
    EXPECT_STREQ(lf.lfFaceName, "Tahoma");

    status.SetSimpleText("Open a KNV Data Folder.");
    EXPECT_EQ(TextOf(HandleOf(status)), "Open a KNV Data Folder.");

    edit.SetEnabled(false);
    EXPECT_FALSE(IsWindowEnabled(HandleOf(edit)));
    // The label is a window of its own, so it has to be disabled along with the edit.
    EXPECT_FALSE(IsWindowEnabled(GetWindow(HandleOf(edit), GW_HWNDPREV))); // its label
    apply.SetVisible(false);
    EXPECT_FALSE(IsWindowVisible(HandleOf(apply)));
    form.SetCaption("Renamed");
    EXPECT_EQ(TextOf(hwnd), "Renamed");
}

TEST_F(FormFixture, FocusChangesAreReportedAndDisablingKeepsTheActiveControl) {
    edit.SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return form.ActiveControl() == &edit; }));
    ok.SetFocus();
    EXPECT_EQ(form.ActiveControl(), &ok);
    EXPECT_EQ(GetFocus(), HandleOf(ok));
    // Disabling the focused control leaves the keys with the form, not with nobody.
    ok.SetEnabled(false);
    EXPECT_EQ(GetFocus(), hwnd);
    // The form's active control and the system's focus part here: the button stays active while
    // the form's window receives the keys, and the shortcut below still runs.
    EXPECT_EQ(form.ActiveControl(), &ok);
    Press('O', {VK_CONTROL});
    EXPECT_EQ(events, (std::vector<std::string>{"menu mniOpen"}));
}

} // namespace
