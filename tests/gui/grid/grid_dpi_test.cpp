// The main window at 100, 125, 150 and 200 % scaling, narrow and wide, and as it follows
// WM_DPICHANGED: the grid keeps Source Text in view from its left edge with New Value beside it,
// and every size, font and grid row and column is the one made for the new scaling.
#include "grid_harness.h"
#include "toolkit/Application.h"
#include "toolkit/Scaling.h"
#include "toolkit/win32/FormWindow.h"
#include "toolkit/win32/GridWindow.h"
#include "toolkit/win32/Handles.h"
#include "toolkit/win32/MessageLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <windows.h>

using knv::Scale;
using knv::test::GridHarness;
using namespace knv::win32;

namespace {

void Pump() {
    for (int i = 0; i < 5; ++i) {
        PumpMessages();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    PumpMessages();
}

RECT ClientOf(HWND h) {
    RECT r{};
    GetClientRect(h, &r);
    return r;
}

// The height a font was made with (negative: the character height in pixels).
LONG FontHeightOf(HWND h) {
    LOGFONTA lf{};
    const auto font = reinterpret_cast<HFONT>(SendMessageA(h, WM_GETFONT, 0, 0));
    if (!font || !GetObjectA(font, sizeof lf, &lf)) return 0;
    return lf.lfHeight;
}

// The main window, restored (not maximised), opened on 30 source texts.
class Env {
  public:
    Env() {
        knv::Application.Initialize();
        top = FormWindow::Create(h.form);
        ShowWindow(top, SW_SHOWNORMAL);
        grid = HandleOf(h.grid);
        h.Run("open 30");
        Pump();
    }
    ~Env() {
        DestroyWindow(top);
        Pump();
    }
    // The window moved to a monitor of `dpi`, the system suggesting a window whose client area is
    // `width` by `height` pixels.
    RECT MoveToDpi(int dpi, int width, int height) const {
        RECT r{0, 0, width, height};
        AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongA(top, GWL_STYLE)), TRUE,
                           static_cast<DWORD>(GetWindowLongA(top, GWL_EXSTYLE)));
        OffsetRect(&r, -r.left, -r.top);
        SendMessageA(top, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&r));
        Pump();
        return r;
    }
    int FormDpi() const { return FormWindow::FromWindow(top)->Dpi(); }

    GridHarness h;
    HWND top = nullptr, grid = nullptr;
};

TEST(GridDpi, SourceTextStaysInViewBesideNewValue) {
    Env env;
    const knv::TStringGrid& g = env.h.grid;
    for (const int dpi : {96, 120, 144, 192}) {
        for (const int width : {600, 1250}) {
            const std::string at = std::to_string(dpi) + " dpi, " + std::to_string(width) + " px";
            env.MoveToDpi(dpi, width, 600);
            ASSERT_EQ(env.FormDpi(), dpi) << at;
            ASSERT_EQ(g.Dpi(), dpi) << at;
            const RECT client = ClientOf(env.grid);
            RECT source{}, value{};
            ASSERT_TRUE(GridCellRect(env.grid, knv::kSourceCol, 1, &source)) << at;
            ASSERT_TRUE(GridCellRect(env.grid, knv::kNewValueCol, 1, &value)) << at;
            // Source Text right after the row numbers, New Value whole in view.
            EXPECT_EQ(source.left, Scale(40, dpi) + knv::TStringGrid::GridLineWidth) << at;
            EXPECT_LE(value.right, client.right) << at;
            EXPECT_GE(value.right - value.left, Scale(knv::TStringGrid::GiveWayMinWidth, dpi))
                << at;
            int all = 0;
            for (int c = 0; c < g.ColCount(); ++c)
                all += Scale(g.ColWidths(c), dpi) + knv::TStringGrid::GridLineWidth;
            if (all <= client.right) {
                EXPECT_EQ(source.right - source.left, Scale(400, dpi)) << at << ": fits whole";
            } else {
                EXPECT_LT(source.right - source.left, Scale(400, dpi)) << at << ": narrowed";
                EXPECT_GE(source.right - source.left, Scale(knv::TStringGrid::GiveWayMinWidth, dpi))
                    << at;
                // Source Text gives up width first: New Value keeps all of its own while Source
                // Text has more than its least.
                if (source.right - source.left > Scale(knv::TStringGrid::GiveWayMinWidth, dpi)) {
                    EXPECT_EQ(value.right - value.left, Scale(400, dpi)) << at;
                }
            }
            // The current cell is New Value of row 1, and no sideways scroll hides Source Text.
            EXPECT_EQ(g.Col(), knv::kNewValueCol) << at;
            SCROLLINFO si{sizeof si, SIF_POS | SIF_RANGE, 0, 0, 0, 0, 0};
            GetScrollInfo(env.grid, SB_HORZ, &si);
            EXPECT_EQ(si.nPos, si.nMin == 0 ? 0 : g.FixedCols()) << at;
        }
    }
}

TEST(GridDpi, DpiChangedRescalesWindowFontsAndGrid) {
    Env env;
    knv::TfrmMain& f = env.h.form;
    for (const int dpi : {144, 192, 96}) {
        const std::string at = std::to_string(dpi) + " dpi";
        const RECT suggested = env.MoveToDpi(dpi, 900, 650);
        RECT now{};
        GetWindowRect(env.top, &now);
        EXPECT_EQ(now.right - now.left, suggested.right - suggested.left) << at;
        EXPECT_EQ(now.bottom - now.top, suggested.bottom - suggested.top) << at;
        EXPECT_EQ(env.FormDpi(), dpi) << at;
        // Fonts made for the new scaling: 8 pt and the path's 9 pt.
        EXPECT_EQ(FontHeightOf(HandleOf(f.btnSave)), -MulDiv(8, dpi, 72)) << at;
        EXPECT_EQ(FontHeightOf(HandleOf(f.Label1)), -MulDiv(8, dpi, 72)) << at;
        EXPECT_EQ(FontHeightOf(HandleOf(f.lblPath)), -MulDiv(9, dpi, 72)) << at;
        EXPECT_EQ(FontHeightOf(HandleOf(f.StatusBar1)), -MulDiv(8, dpi, 72)) << at;
        // Sizes laid out again through the one scaling.
        EXPECT_EQ(ClientOf(HandleOf(f.pnlTop)).bottom, Scale(106, dpi)) << at;
        RECT button{};
        GetWindowRect(HandleOf(f.btnSave), &button);
        EXPECT_EQ(button.right - button.left, Scale(89, dpi)) << at;
        RECT status{};
        GetWindowRect(HandleOf(f.StatusBar1), &status);
        EXPECT_EQ(status.bottom - status.top, Scale(19, dpi)) << at;
        // The grid's rows and columns, and its editor's font.
        const knv::TStringGrid& g = env.h.grid;
        EXPECT_EQ(g.RowHeightPx(), Scale(17, dpi)) << at;
        EXPECT_EQ(g.ColWidthPx(knv::kCountCol), Scale(50, dpi)) << at;
        RECT cell{};
        ASSERT_TRUE(GridCellRect(env.grid, knv::kNewValueCol, 2, &cell)) << at;
        EXPECT_EQ(cell.top, 2 * (Scale(17, dpi) + 1)) << at;
        SetFocus(env.grid);
        SendMessageA(env.grid, WM_KEYDOWN, VK_F2, 1);
        Pump();
        ASSERT_TRUE(GridEditorWindow(env.grid)) << at;
        EXPECT_EQ(FontHeightOf(GridEditorWindow(env.grid)), -MulDiv(8, dpi, 72)) << at;
        SendMessageA(GridEditorWindow(env.grid), WM_KEYDOWN, VK_RETURN, 1);
        Pump();
    }
}

} // namespace
