// Dialogs from in-memory templates: the controls come out with the classes, texts, ids and
// styles they were given, the caption and ANSI texts survive the trip through UTF-16, and the
// modal run ends with what the handler passes to EndDialog, the dialog keys included.
#include "toolkit/Scaling.h"
#include "toolkit/win32/DialogDpi.h"
#include "toolkit/win32/DialogTemplate.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <string>
#include <vector>

using namespace knv::win32;

namespace {

std::string TextOf(HWND h) {
    char buf[256] = "";
    GetWindowTextA(h, buf, sizeof buf);
    return buf;
}

std::string ClassOf(HWND h) {
    char buf[64] = "";
    GetClassNameA(h, buf, sizeof buf);
    return buf;
}

TDialogTemplate Sample() {
    InitCommonControls();
    TDialogTemplate t("Caf\xE9 dialog", 200, 120);
    t.Add({"STATIC", "&Name:", SS_LEFT, 5, 5, 40, 10, 100})
        .Add({"EDIT", "Gr\xFC\xDF", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 50, 5, 100, 12, 101})
        .Add({WC_LISTVIEWA, "", WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA, 5, 20, 190, 60, 102, 0})
        .Add({"BUTTON", "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 90, 100, 50, 14, IDOK})
        .Add({"BUTTON", "Close", WS_TABSTOP | BS_PUSHBUTTON, 145, 100, 50, 14, IDCANCEL});
    return t;
}

TEST(DialogTemplate, ControlsComeOutAsGiven) {
    struct Seen {
        int id;
        std::string cls, text;
        bool tabStop;
    };
    std::vector<Seen> seen;
    std::string caption;
    const INT_PTR r = RunModalDialog(nullptr, Sample(), [&](HWND dlg, UINT msg, WPARAM, LPARAM) {
        if (msg != WM_INITDIALOG) return INT_PTR{FALSE};
        caption = TextOf(dlg);
        for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            seen.push_back({GetDlgCtrlID(c), ClassOf(c), TextOf(c),
                            (GetWindowLongA(c, GWL_STYLE) & WS_TABSTOP) != 0});
        EndDialog(dlg, 42);
        return INT_PTR{TRUE};
    });
    EXPECT_EQ(r, 42);
    EXPECT_EQ(caption, "Caf\xE9 dialog");
    ASSERT_EQ(seen.size(), 5u);
    const Seen expected[] = {{100, "Static", "&Name:", false},
                             {101, "Edit", "Gr\xFC\xDF", true},
                             {102, "SysListView32", "", true},
                             {IDOK, "Button", "OK", true},
                             {IDCANCEL, "Button", "Close", true}};
    for (std::size_t k = 0; k < seen.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(seen[k].id, expected[k].id);
        EXPECT_EQ(seen[k].text, expected[k].text);
        EXPECT_EQ(seen[k].tabStop, expected[k].tabStop);
        // Class names are matched without regard to case, as the system does.
        EXPECT_EQ(lstrcmpiA(seen[k].cls.c_str(), expected[k].cls.c_str()), 0) << seen[k].cls;
    }
}

// Esc and Enter reach the handler as the commands a standard dialog gives them.
TEST(DialogTemplate, DialogKeysGiveCancelAndTheDefaultButton) {
    for (const auto& [key, command] :
         {std::pair{VK_ESCAPE, IDCANCEL}, std::pair{VK_RETURN, IDOK}}) {
        SCOPED_TRACE(key);
        std::vector<int> commands;
        const INT_PTR r =
            RunModalDialog(nullptr, Sample(), [&, key = key](HWND dlg, UINT msg, WPARAM w, LPARAM) {
                if (msg == WM_INITDIALOG) {
                    PostMessageA(GetDlgItem(dlg, 101), WM_KEYDOWN, static_cast<WPARAM>(key), 0);
                    return INT_PTR{TRUE};
                }
                if (msg == WM_COMMAND && (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL)) {
                    commands.push_back(LOWORD(w));
                    EndDialog(dlg, 1000 + LOWORD(w));
                    return INT_PTR{TRUE};
                }
                return INT_PTR{FALSE};
            });
        EXPECT_EQ(commands, std::vector<int>{command});
        EXPECT_EQ(r, 1000 + command);
    }
}

} // namespace

namespace {

// What a change of scaling moves in the sample dialog.
struct Look {
    RECT window{}, button{}; // the button in the dialog's client coordinates
    int columns[2]{};
    LONG fontHeight = 0;
};

Look LookAt(HWND dlg) {
    Look k;
    GetWindowRect(dlg, &k.window);
    GetWindowRect(GetDlgItem(dlg, IDOK), &k.button);
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&k.button), 2);
    for (int c = 0; c < 2; ++c)
        k.columns[c] = ListView_GetColumnWidth(GetDlgItem(dlg, 102), c);
    LOGFONTA lf{};
    const auto font =
        reinterpret_cast<HFONT>(SendMessageA(GetDlgItem(dlg, IDOK), WM_GETFONT, 0, 0));
    if (font && GetObjectA(font, sizeof lf, &lf)) k.fontHeight = lf.lfHeight;
    return k;
}

} // namespace

// A dialog follows WM_DPICHANGED: its handler sees the message first, then the dialog takes the
// place the system suggests and every control's place and size, the font and the list's columns
// scale by the new scaling over the old. Columns are given at 96 dpi and shown scaled.
TEST(DialogTemplate, FollowsAChangeOfScaling) {
    int from = 0, handlerSaw = 0;
    Look before, after;
    RECT suggested{};
    const INT_PTR r = RunModalDialog(nullptr, Sample(), [&](HWND dlg, UINT msg, WPARAM w, LPARAM) {
        switch (msg) {
        case WM_INITDIALOG:
            AddListColumns(GetDlgItem(dlg, 102),
                           {{"A", 100, LVCFMT_LEFT}, {"B", 50, LVCFMT_RIGHT}});
            PostMessageA(dlg, WM_APP, 0, 0);
            return INT_PTR{TRUE};
        case WM_DPICHANGED:
            handlerSaw = LOWORD(w);
            EXPECT_EQ(DialogDpi(dlg), from) << "the handler sees the message first";
            return INT_PTR{FALSE};
        case WM_APP:
            from = DialogDpi(dlg);
            before = LookAt(dlg);
            suggested = before.window;
            suggested.right = suggested.left + 2 * (before.window.right - before.window.left);
            suggested.bottom = suggested.top + 2 * (before.window.bottom - before.window.top);
            SendMessageA(dlg, WM_DPICHANGED, MAKEWPARAM(2 * from, 2 * from),
                         reinterpret_cast<LPARAM>(&suggested));
            after = LookAt(dlg);
            EXPECT_EQ(DialogDpi(dlg), 2 * from);
            EndDialog(dlg, 7);
            return INT_PTR{TRUE};
        default:
            return INT_PTR{FALSE};
        }
    });
    ASSERT_EQ(r, 7);
    EXPECT_EQ(handlerSaw, 2 * from);
    EXPECT_EQ(before.columns[0], knv::Scale(100, from));
    EXPECT_EQ(before.columns[1], knv::Scale(50, from));
    EXPECT_EQ(after.columns[0], 2 * before.columns[0]);
    EXPECT_EQ(after.columns[1], 2 * before.columns[1]);
    EXPECT_EQ(after.button.right - after.button.left,
              2 * (before.button.right - before.button.left));
    EXPECT_EQ(after.button.bottom - after.button.top,
              2 * (before.button.bottom - before.button.top));
    EXPECT_EQ(after.button.left, 2 * before.button.left);
    EXPECT_EQ(after.button.top, 2 * before.button.top);
    EXPECT_EQ(after.fontHeight, -MulDiv(8, 2 * from, 72));
    EXPECT_EQ(after.window.right - after.window.left, suggested.right - suggested.left);
    EXPECT_EQ(after.window.bottom - after.window.top, suggested.bottom - suggested.top);
}
