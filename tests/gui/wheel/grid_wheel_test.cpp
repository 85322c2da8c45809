// The grid's window under WM_MOUSEWHEEL: whole and partial notches, the user's lines per notch
// (one page included), and what the wheel does to an open in-place editor.
#include "toolkit/StringGrid.h"
#include "toolkit/win32/GridWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <windows.h>

using namespace knv;
using namespace knv::win32;

namespace {

constexpr int kShown = 100; // data rows; the grid has one blank row after them

void Pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

// Sets the user's wheel setting for this session and puts the old one back at the end.
class WheelLines {
  public:
    explicit WheelLines(UINT lines) {
        SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &old_, 0);
        SystemParametersInfoA(SPI_SETWHEELSCROLLLINES, lines, nullptr, 0);
    }
    ~WheelLines() { SystemParametersInfoA(SPI_SETWHEELSCROLLLINES, old_, nullptr, 0); }

  private:
    UINT old_ = 3;
};

UINT CurrentWheelLines() {
    UINT lines = 0;
    SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    return lines;
}

// A grid of kShown rows in a top-level window, with handlers as the program's: only the last
// column of the data rows is selectable; every request and every edit notification is logged.
struct WheelEnv {
    TForm form{"frmTest"};
    TStringGrid grid{&form, "grdGrid"};
    HWND top = nullptr, hwnd = nullptr;
    std::vector<std::string> log;

    WheelEnv() {
        static bool registered = false;
        if (!registered) {
            WNDCLASSEXA wc = {};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = DefWindowProcA;
            wc.hInstance = GetModuleHandleA(nullptr);
            wc.lpszClassName = "KnvWheelTestTop";
            RegisterClassExA(&wc);
            registered = true;
        }
        grid.SetColCount(4);
        grid.SetRowCount(kShown + 2);
        grid.SetDefaultRowHeight(17);
        for (int r = 1; r <= kShown; ++r)
            grid.SetCells(1, r, "Src" + std::to_string(r));
        grid.OnSelectCell = [this](TControl*, int c, int r, bool& can) {
            can = c == 3 && r >= 1 && r <= kShown;
            log.push_back("sel " + std::to_string(r) + (can ? " ok" : " refused"));
        };
        grid.OnSetEditText = [this](TControl*, int, int r, const std::string& t) {
            log.push_back("set " + std::to_string(r) + " '" + t + "' " +
                          (grid.EditorMode() ? "on" : "off"));
        };
        top = CreateWindowExA(0, "KnvWheelTestTop", "wheel test", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                              0, 0, 800, 500, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        hwnd = CreateGridWindow(grid, top, 100);
        MoveWindow(hwnd, 0, 0, 700, 400, TRUE);
        ShowWindow(hwnd, SW_SHOW);
        SetForegroundWindow(top);
        SetFocus(hwnd);
        grid.SetCol(3);
        Pump();
    }
    ~WheelEnv() { DestroyWindow(top); }

    // Makes row r current without the wheel, and forgets the events so far.
    void StartAt(int r) {
        grid.SetRow(r);
        Pump();
        log.clear();
    }
    // A real wheel message to the window that has the keyboard focus, as the system sends it.
    void Wheel(int delta) {
        POINT p{100, 100};
        ClientToScreen(hwnd, &p);
        SendMessageA(GetFocus(), WM_MOUSEWHEEL,
                     MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta))),
                     MAKELPARAM(p.x, p.y));
        Pump();
    }
    bool CurrentCellInView() const {
        RECT r, client;
        GetClientRect(hwnd, &client);
        return GridCellRect(hwnd, grid.Col(), grid.Row(), &r) && r.top >= 0 &&
               r.bottom <= client.bottom;
    }
    HWND Editor() const { return GridEditorWindow(hwnd); }
    bool EditorVisible() const { return Editor() && IsWindowVisible(Editor()); }
    std::string Log() const {
        std::string s;
        for (const auto& e : log)
            s += (s.empty() ? "" : " | ") + e;
        return s;
    }
};

struct WheelCase {
    const char* what;
    UINT lines; // the user's setting; WHEEL_PAGESCROLL for one page a notch
    std::vector<int> deltas;
    int pagesMoved; // with WHEEL_PAGESCROLL: rows moved in pages; else 0
    int rowsMoved;  // otherwise: rows moved, down positive
};

TEST(GridWheel, DeltasMoveTheCurrentRowByTheUsersLinesPerNotch) {
    const WheelCase cases[] = {
        {"one notch up, 3 lines", 3, {+120}, 0, -3},
        {"a touchpad's thirds of a notch, 3 lines", 3, {+40, +40, +40}, 0, -3},
        {"two notches down at once, 3 lines", 3, {-240}, 0, +6},
        {"one notch up, 1 line", 1, {+120}, 0, -1},
        {"thirds of a notch, 1 line: the third one moves", 1, {+40, +40, +40}, 0, -1},
        {"two notches down, 1 line", 1, {-240}, 0, +2},
        {"one notch up, one page", WHEEL_PAGESCROLL, {+120}, -1, 0},
        {"thirds of a notch, one page", WHEEL_PAGESCROLL, {+40, +40, +40}, -1, 0},
        {"two notches down, one page", WHEEL_PAGESCROLL, {-240}, +2, 0},
        {"the setting 0 turns the wheel off", 0, {+120, -240}, 0, 0},
    };
    for (const WheelCase& c : cases) {
        SCOPED_TRACE(c.what);
        WheelLines setting(c.lines);
        ASSERT_EQ(CurrentWheelLines(), c.lines);
        WheelEnv env;
        env.StartAt(50);
        const int page = env.grid.VisibleRowCount();
        ASSERT_GT(page, 3);
        for (int d : c.deltas)
            env.Wheel(d);
        EXPECT_EQ(env.grid.Row(), 50 + c.rowsMoved + c.pagesMoved * page) << env.Log();
        EXPECT_EQ(env.grid.Col(), 3);
        EXPECT_TRUE(env.CurrentCellInView());
    }
}

TEST(GridWheel, PartsOfANotchAddUpAcrossMessagesInEitherDirection) {
    WheelLines setting(1);
    WheelEnv env;
    env.StartAt(50);
    const int deltas[] = {+40, +40, +40, +60, +60, -30, -90, -120};
    const int rows[] = {50, 50, 49, 49, 48, 48, 49, 50};
    for (int i = 0; i < 8; ++i) {
        env.Wheel(deltas[i]);
        EXPECT_EQ(env.grid.Row(), rows[i]) << "after message " << i;
    }
}

// Each line is a selection request, as Up and Down raise: an open editor closes and commits
// with an accepted move, and stays open, in view, when the move is refused.
TEST(GridWheel, AnOpenEditorIsNeverLeftOnACellOutOfView) {
    WheelLines setting(3);
    WheelEnv env;
    env.StartAt(50);
    SendMessageA(env.hwnd, WM_CHAR, 'x', 1); // opens the editor with the typed text
    Pump();
    ASSERT_TRUE(env.EditorVisible());
    ASSERT_EQ(GetFocus(), env.Editor());
    env.log.clear();

    env.Wheel(-120); // to the editor, which has the focus
    EXPECT_EQ(env.Log(), "sel 51 ok | set 50 'x' off | sel 52 ok | sel 53 ok");
    EXPECT_EQ(env.grid.Row(), 53);
    EXPECT_FALSE(env.grid.EditorShowing());
    EXPECT_FALSE(env.EditorVisible());
    EXPECT_TRUE(env.CurrentCellInView());

    // At the last data row the move is refused: the editor stays open where it is seen.
    env.StartAt(kShown);
    SetFocus(env.hwnd);
    SendMessageA(env.hwnd, WM_CHAR, 'y', 1);
    Pump();
    ASSERT_TRUE(env.EditorVisible());
    env.log.clear();
    env.Wheel(-120);
    EXPECT_EQ(env.Log(), "sel 101 refused");
    EXPECT_EQ(env.grid.Row(), kShown);
    EXPECT_TRUE(env.grid.EditorShowing());
    EXPECT_TRUE(env.EditorVisible());
    EXPECT_TRUE(env.CurrentCellInView());

    // Far up in one go: the editor closes with the first move and the view follows the row.
    env.Wheel(+120 * 30);
    EXPECT_EQ(env.grid.Row(), kShown - 90);
    EXPECT_FALSE(env.EditorVisible());
    EXPECT_TRUE(env.CurrentCellInView());
}

} // namespace
