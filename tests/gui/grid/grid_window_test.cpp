// The main window's grid driven by real window messages (clicks, keys, characters, focus changes
// and keyboard input through the program's message loop), checked against the events its handlers
// see and what they store.
#include "grid_harness.h"
#include "toolkit/Application.h"
#include "toolkit/win32/FormWindow.h"
#include "toolkit/win32/GridWindow.h"
#include "toolkit/win32/Handles.h"
#include "toolkit/win32/MessageLoop.h"
#include "win32_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <vector>
#include <windows.h>

using knv::test::GridHarness;
using knv::test::PressKey;
using namespace knv::win32;

namespace {

// The main window built as the program builds it, opened on `entries` source texts, with the
// grid focused. Input through the message loop takes the program's own route: menu shortcuts,
// the window's key preview, the dialog keys, then the focused control.
class Env {
  public:
    // The window is built and shown before any handle is looked up, and the log is cleared last,
    // so whatever opening the entries and moving the focus raised does not count against a test's
    // first check.
    explicit Env(int entries) {
        knv::Application.Initialize();
        top = FormWindow::Create(h.form);
        FormWindow::FromWindow(top)->Show();
        grid = HandleOf(h.grid);
        button = HandleOf(h.form.btnSearch);
        // The form's own handler is kept and called from the replacement, so a recorded key still
        // has its usual effect. The key is recorded first because the handler gets it by reference
        // and may change it. The lambda holds `this`, so an Env must stay where it was built.
        auto preview = h.form.OnKeyDown;
        h.form.OnKeyDown = [this, preview](knv::TControl* s, knv::TKey& key, knv::TShiftState sh) {
            previewed.push_back(key);
            preview(s, key, sh);
        };
        h.Run("open " + std::to_string(entries));
        SetForegroundWindow(top);
        SetFocus(grid);
        Pump();
        h.log.clear();
    }
    // The window goes while `h` still exists, since members are destroyed only after this body.
    // The last Pump lets messages left over from the destruction run before the next test.
    ~Env() {
        DestroyWindow(top);
        Pump();
    }

    static void Pump() { PumpMessages(); }
    // Runs the message loop until the condition holds; the bound only stops a hung test.
    static bool WaitFor(const std::function<bool()>& done) {
        // With no messages coming in, 500 rounds of up to 10 ms give about five seconds before the
        // wait gives up.
        for (int i = 0; i < 500; ++i) {
            Pump();
            if (done()) return true;
            // Waits on no handles, so it returns on new input or after 10 ms, which spares a busy
            // loop while a key press is still on its way to the queue.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
        return done();
    }
    // A failed ASSERT leaves only this function, not the calling test, so the cell is streamed
    // into the message to show which click went wrong.
    void Click(int col, int row) {
        RECT r;
        ASSERT_TRUE(GridCellRect(grid, col, row, &r)) << col << "," << row;
        // The middle of the cell, in the grid's client coordinates, keeps the press away from a
        // heading's border, where it would start sizing a column.
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        SendMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(grid, WM_LBUTTONUP, 0, at);
        Pump();
    }
    // Sent straight to the focused window's procedure, past the message loop: no shortcut, key
    // preview or dialog key sees it, and no WM_CHAR follows. The focus is read at each call, so
    // once Enter has opened the editor the next key goes there.
    static void Key(WPARAM vk) {
        SendMessageA(GetFocus(), WM_KEYDOWN, vk, 1);
        Pump();
    }
    // The cast keeps a character above 0x7F from being sign-extended into a wrong wParam.
    static void Char(char c) {
        SendMessageA(GetFocus(), WM_CHAR, static_cast<unsigned char>(c), 1);
        Pump();
    }
    // A key pressed on the keyboard, with modifiers held; waits until the window's key preview
    // has seen it or it has raised an event (a menu shortcut is taken before the preview).
    void Input(WORD vk, std::initializer_list<WORD> mods = {}) {
        // Both sizes are taken before the press, so an earlier event, or an earlier press of the
        // same key, cannot end the wait.
        const size_t before = h.log.size(), seen = previewed.size();
        PressKey(vk, mods);
        // Either sign is enough: Esc in the editor raises no event and is known only from the
        // preview, while Ctrl+W is known from its menu event. A timeout is not reported here; it
        // shows in the caller's checks.
        WaitFor([&] {
            return h.log.size() > before ||
                   std::find(previewed.begin() + seen, previewed.end(), vk) != previewed.end();
        });
        Pump();
    }
    HWND Editor() const { return GridEditorWindow(grid); }
    bool EditorVisible() const { return Editor() && IsWindowVisible(Editor()); }
    // Gives an empty string when there is no editor window and cuts longer text at 255 characters.
    // It does not ask whether the editor is visible, so callers check that first.
    std::string EditorText() const {
        char buf[256] = {};
        if (Editor()) GetWindowTextA(Editor(), buf, sizeof buf);
        return buf;
    }

    GridHarness h;
    HWND top = nullptr, grid = nullptr, button = nullptr;
    std::vector<knv::TKey> previewed; // every key the window's key preview saw
};

// One row of a scenario. Steps share one Env and each starts from the state the step before it
// left, so rows cannot be reordered or dropped on their own.
struct Step {
    const char* what;
    std::function<void(Env&)> act;
    // The step's whole log, joined with " | "; an empty string demands that no event was raised.
    const char* events;
    // Where the editor is afterwards: "" closed, else its text; and who has the focus.
    const char* editor;
    bool focusInEditor;
};

TEST(GridWindow, MessagesRaiseGridEventsInOrder) {
    Env env(30);
    // The number in store(...) is the row being left, not the one asked for: the first click asks
    // for row 2 and stores row 1. A refused move stores too, which is why the editor re-opened
    // after the click on 1,5 reads back 'y'.
    const Step steps[] = {
        {"click another editable cell", [](Env& e) { e.Click(3, 2); }, "sel 3,2 store(1,'') ok", "",
         false},
        {"Enter on the grid opens the editor", [](Env&) { Env::Key(VK_RETURN); },
         "mask 3,2 | get 3,2 'Src000002'", "Src000002", true},
        {"characters typed into the editor replace the selected text",
         [](Env&) {
             // The editor opened with its whole text selected, so 'h' replaces "Src000002" and 'i'
             // is added after it; each character raises its own set event.
             Env::Char('h');
             Env::Char('i');
         },
         "set 3,2 'h' on | set 3,2 'hi' on", "hi", true},
        {"Escape in the editor does nothing", [](Env&) { Env::Key(VK_ESCAPE); }, "", "hi", true},
        {"Down in the editor moves and commits twice", [](Env&) { Env::Key(VK_DOWN); },
         "sel 3,3 store(2,'hi') ok | set 3,2 'hi' off store(2,'hi')", "", false},
        {"a key through the message loop opens the editor with it", [](Env& e) { e.Input('X'); },
         "mask 3,3 | get 3,3 'Src000003' | set 3,3 'x' on", "x", true},
        {"Enter through the message loop closes and commits", [](Env& e) { e.Input(VK_RETURN); },
         "set 3,3 'x' off store(3,'x')", "", false},
        {"click on the current cell opens the editor", [](Env& e) { e.Click(3, 3); },
         "mask 3,3 | get 3,3 'x'", "x", true},
        {"click on a heading closes the editor, EditorMode on", [](Env& e) { e.Click(3, 0); },
         "set 3,3 'x' on", "", false},
        {"a character on the grid re-opens it", [](Env&) { Env::Char('y'); },
         "mask 3,3 | get 3,3 'x' | set 3,3 'y' on", "y", true},
        {"refused click re-opens the editor on the same cell", [](Env& e) { e.Click(1, 5); },
         "set 3,3 'y' on | sel 1,5 store(3,'y') no | mask 3,3 | get 3,3 'y'", "y", true},
        {"focus moving to the button commits", [](Env& e) { SetFocus(e.button); },
         "set 3,3 'y' off store(3,'y')", "", false},
        {"click back into the grid", [](Env& e) { e.Click(3, 4); }, "sel 3,4 store(3,'y') ok", "",
         false},
        {"the program moves the current row", [](Env& e) { e.h.grid.SetRow(25); },
         "sel 3,25 store(4,'') ok", "", false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        env.h.log.clear();
        s.act(env);
        Env::Pump();
        EXPECT_EQ(env.h.Log(), s.events);
        // A hidden editor counts as closed whatever text its window still holds.
        EXPECT_EQ(env.EditorVisible() ? env.EditorText() : "", s.editor);
        EXPECT_EQ(GetFocus() == env.Editor(), s.focusInEditor);
    }
    RECT r;
    EXPECT_TRUE(GridCellRect(env.grid, 3, 25, &r)) << "the new current row is scrolled into view";
}

// Keys pressed on the keyboard while the search box has text, so that Search is the default and
// Clear Results the cancel button: the grid and its editor keep Enter and Esc, the window's Home
// comes before the grid's own, and File/Close by its shortcut commits the editor, then asks.
TEST(GridWindow, KeyboardTakesTheProgramsRoute) {
    Env env(30);
    env.h.form.edtSearchFor.SetText("Src");
    Env::Pump();
    // Without these two states the Enter and Esc steps would prove nothing, as there would be no
    // default or cancel button to take the key away from the grid.
    ASSERT_TRUE(env.h.form.btnSearch.Default());
    ASSERT_TRUE(env.h.form.btnClearResults.Cancel());
    SetFocus(env.grid);
    Env::Pump();
    env.h.log.clear();
    // Home raises two requests: the window's goes to row 1 in the same column and is accepted,
    // then the grid's own asks for column 1 and is refused. The current cell is therefore 3,1,
    // where the next letter opens the editor on the 'a' stored earlier.
    const Step steps[] = {
        {"Enter on the grid opens the editor", [](Env& e) { e.Input(VK_RETURN); },
         "mask 3,1 | get 3,1 'Src000001'", "Src000001", true},
        {"a letter replaces the text", [](Env& e) { e.Input('A'); }, "set 3,1 'a' on", "a", true},
        {"Esc in the editor does nothing, Clear Results is not pressed",
         [](Env& e) { e.Input(VK_ESCAPE); }, "", "a", true},
        {"Enter in the editor commits, Search is not pressed", [](Env& e) { e.Input(VK_RETURN); },
         "set 3,1 'a' off store(1,'a')", "", false},
        {"Down on the grid", [](Env& e) { e.Input(VK_DOWN); }, "sel 3,2 store(1,'a') ok", "",
         false},
        {"Home goes to the window first, then to the grid", [](Env& e) { e.Input(VK_HOME); },
         "sel 3,1 store(2,'') ok | sel 1,1 store(1,'a') no", "", false},
        {"a letter opens the editor on the cell's own text", [](Env& e) { e.Input('B'); },
         "mask 3,1 | get 3,1 'a' | set 3,1 'b' on", "b", true},
        {"Home while editing is the editor's", [](Env& e) { e.Input(VK_HOME); }, "", "b", true},
        {"Ctrl+W commits the editor, then asks", [](Env& e) { e.Input('W', {VK_CONTROL}); },
         "menu mniFileClose | set 3,1 'b' off store(1,'b') | question", "", false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        env.h.log.clear();
        s.act(env);
        Env::Pump();
        EXPECT_EQ(env.h.Log(), s.events);
        EXPECT_EQ(env.EditorVisible() ? env.EditorText() : "", s.editor);
        EXPECT_EQ(GetFocus() == env.Editor(), s.focusInEditor);
    }
    EXPECT_FALSE(env.h.form.SearchActive) << "neither search button was pressed";
    EXPECT_EQ(env.h.form.SourceList.Count(), 0) << "the data was closed";
}

TEST(GridWindow, EditorSelectsLoadedTextAndF2PutsCaretAtEnd) {
    Env env(5);
    const struct {
        // "Src000001" has nine characters: Enter selects 0 to 9, while F2 leaves an empty
        // selection at 9.
        WPARAM key;
        DWORD start, end;
    } cases[] = {{VK_RETURN, 0, 9}, {VK_F2, 9, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        SetFocus(env.grid);
        Env::Key(c.key);
        ASSERT_TRUE(env.EditorVisible());
        // 99 matches no expected position, so a message that left these untouched would fail the
        // checks.
        DWORD start = 99, end = 99;
        SendMessageA(env.Editor(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
        Env::Key(VK_RETURN);
        env.h.grid.SetCells(3, 1, ""); // the next load shows the source text again
    }
}

static void PasteInto(const std::string& pasted, const std::string& shown);

// A text pasted into the cell editor (F2, all selected, paste): kept whole as one line, a line
// break one blank (a one-line EDIT alone would cut the text there), a tab or a bell a blank; the
// value stored on Enter holds no control character.
TEST(GridWindow, APasteIntoTheEditorIsOneLineWithBlanksForControlCharacters) {
    // CR LF is one break and gives one blank, not two; a lone LF or CR gives one as well. The bell
    // ends the first text, so a trailing blank is expected there.
    const std::pair<std::string, std::string> cases[] = {
        {"Standesamt\tBonn\a", "Standesamt Bonn "},
        {"Find a Grave\r\nMemorial 123", "Find a Grave Memorial 123"},
        {"Find a Grave\nMemorial\r123", "Find a Grave Memorial 123"},
    };
    for (const auto& [pasted, shown] : cases) {
        SCOPED_TRACE(shown);
        PasteInto(pasted, shown);
    }
}

// Each call builds its own Env, so the paste meets an entry with no value stored by an earlier
// case.
static void PasteInto(const std::string& pasted, const std::string& shown) {
    Env env(5);
    ASSERT_TRUE(OpenClipboard(env.top));
    // Emptying makes the opening window the clipboard's owner and must come before the data is
    // set.
    EmptyClipboard();
    // The clipboard needs movable memory, and CF_TEXT ends at a null, hence the extra byte.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, pasted.size() + 1);
    ASSERT_NE(mem, nullptr);
    std::memcpy(GlobalLock(mem), pasted.c_str(), pasted.size() + 1);
    GlobalUnlock(mem);
    // Once this succeeds the system owns the block, so it is not freed here.
    ASSERT_NE(SetClipboardData(CF_TEXT, mem), nullptr);
    // Must come before the paste, because the editor has to open the clipboard itself.
    CloseClipboard();

    Env::Key(VK_F2);
    ASSERT_TRUE(env.EditorVisible());
    // F2 leaves the caret at the end, so without selecting everything the paste would be added to
    // the source text.
    SendMessageA(env.Editor(), EM_SETSEL, 0, -1);
    SendMessageA(env.Editor(), WM_PASTE, 0, 0);
    Env::Pump();
    EXPECT_EQ(env.EditorText(), shown);
    Env::Key(VK_RETURN);
    const knv::TfrmMain& f = env.h.form;
    ASSERT_FALSE(f.GridEntries.empty());
    // The stored value is padded with blanks to 60 characters: "Standesamt Bonn " has 16 and gets
    // 44. A new case must not be longer than 60, or the unsigned subtraction wraps.
    EXPECT_EQ(f.SourceList.EntryValue(f.GridEntries[0]),
              shown + std::string(60 - shown.size(), ' '));
}

TEST(GridWindow, DialogCodesKeepTabForTheDialogAndTheRestInTheEditor) {
    Env env(5);
    Env::Key(VK_RETURN);
    ASSERT_TRUE(env.EditorVisible());
    const struct {
        bool editor;
        WPARAM key;
        // All bits of `want` must be set and all bits of `wantNot` clear; 0 switches that half of
        // the check off.
        LRESULT want, wantNot;
    } cases[] = {
        {false, VK_DOWN, DLGC_WANTARROWS | DLGC_WANTCHARS, 0},
        {false, VK_RETURN, DLGC_WANTMESSAGE, 0},
        {false, VK_TAB, 0, DLGC_WANTMESSAGE | DLGC_WANTTAB},
        {true, VK_ESCAPE, DLGC_WANTALLKEYS, 0},
        {true, VK_RETURN, DLGC_WANTALLKEYS, 0},
        {true, VK_TAB, 0, DLGC_WANTALLKEYS | DLGC_WANTTAB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.editor ? "editor " : "grid ") + std::to_string(c.key));
        // A dialog passes the pending message along with WM_GETDLGCODE, so the answer can depend
        // on the key. This only asks and presses nothing, so the editor stays open for all cases.
        MSG m = {};
        m.hwnd = c.editor ? env.Editor() : env.grid;
        m.message = WM_KEYDOWN;
        m.wParam = c.key;
        const LRESULT code =
            SendMessageA(m.hwnd, WM_GETDLGCODE, c.key, reinterpret_cast<LPARAM>(&m));
        EXPECT_EQ(code & c.want, c.want);
        EXPECT_EQ(code & c.wantNot, 0);
    }
}

TEST(GridWindow, PaintsOnlyTheRowsInView) {
    Env env(0);
    env.h.Run("open 100000; grid");
    Env::Pump();
    knv::TStringGrid& g = env.h.grid;
    ASSERT_EQ(g.RowCount(), 100002);
    const int cols = g.ColCount();
    // The first, a middle and the last possible scroll position.
    for (int top : {1, 50000, g.MaxTopRow()}) {
        SCOPED_TRACE(top);
        g.SetTopRow(top);
        Env::Pump();
        std::set<int> rows;
        long cells = 0;
        // Set only after Pump, so painting caused by the scrolling itself is not counted. It
        // refers to locals of this round and must be cleared before they go.
        GridCellPaintHook = [&](int, int row) {
            rows.insert(row);
            ++cells;
        };
        // RDW_UPDATENOW paints before the call returns, so the counts are complete when the hook
        // is removed.
        RedrawWindow(env.grid, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        GridCellPaintHook = nullptr;
        const int vis = g.VisibleRowCount();
        ASSERT_GT(vis, 5);
        EXPECT_TRUE(rows.count(0)) << "the heading row";
        EXPECT_TRUE(rows.count(g.TopRow()));
        EXPECT_TRUE(rows.count(g.TopRow() + vis - 1));
        for (int r : rows)
            EXPECT_TRUE(r == 0 || (r >= g.TopRow() && r <= g.TopRow() + vis)) << "row " << r;
        // Allows the heading, the visible rows and one more partly shown: with 20 visible at top
        // row 50000, that is row 0 and rows 50000 to 50020, 22 in all. Unlike the set, `cells`
        // also counts repeated painting.
        EXPECT_LE(cells, (vis + 2) * cols);
        SCROLLINFO si = {};
        si.cbSize = sizeof si;
        si.fMask = SIF_POS | SIF_PAGE;
        GetScrollInfo(env.grid, SB_VERT, &si);
        EXPECT_EQ(si.nPos, g.TopRow());
        EXPECT_EQ(static_cast<int>(si.nPage), g.FitRowCount());
    }
    g.SetTopRow(1);
    SendMessageA(env.grid, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(g.TopRow(), 1 + g.FitRowCount());
    EXPECT_EQ(g.Row(), 1) << "scrolling does not move the current cell";
}

TEST(GridWindow, DraggingAHeadingBorderSizesTheColumn) {
    Env env(5);
    knv::TStringGrid& g = env.h.grid;
    const int before = g.ColWidths(2);
    RECT r;
    ASSERT_TRUE(GridCellRect(env.grid, 2, 0, &r));
    const int y = (r.top + r.bottom) / 2;
    // The press lands on the grid line just right of the cell, halfway down the heading.
    SendMessageA(env.grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right, y));
    SendMessageA(env.grid, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(r.right + 40, y));
    SendMessageA(env.grid, WM_LBUTTONUP, 0, MAKELPARAM(r.right + 40, y));
    Env::Pump();
    // The width is kept in units of 96 dpi but the drag is in screen pixels, so only the old width
    // is scaled: 100 at 144 dpi would become 150 + 40 = 190.
    EXPECT_EQ(g.ColWidthPx(2), MulDiv(before, g.Dpi(), 96) + 40);
    EXPECT_EQ(env.h.Log(), "") << "a heading press asks for no cell";
    RECT after;
    ASSERT_TRUE(GridCellRect(env.grid, 3, 0, &after));
    EXPECT_EQ(after.left, r.right + 40 + knv::TStringGrid::GridLineWidth);
}

} // namespace
