// The main window's grid as assistive technology sees it, in the real program's window opened on
// a small DEATHS.DTA built here: the accessible tree (rows in view, cells with names, values,
// roles, states, places), navigation, hit tests, focus and selection, the events that follow the
// current cell, and the scroll bar ending an open editor. With "colours" it also checks the grid's
// paint under a high-contrast colour set written into the system's colour settings. Exit code 0
// when every check passes.
#include "data/StringListEx.h"
#include "toolkit/Application.h"
#include "toolkit/win32/Gdi.h"
#include "toolkit/win32/GridAccessible.h"
#include "toolkit/win32/GridWindow.h"
#include "toolkit/win32/Handles.h"
#include "toolkit/win32/MessageLoop.h"
#include "ui/MainForm.h"
#include "ui/ModalSeam.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <new>
#include <oleacc.h>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>
#include <windows.h>

using namespace knv;
namespace fs = std::filesystem;

namespace {

// Counted by Check on the main thread and turned into the exit code by main or ColoursChild. The
// process started by Colours has a count of its own, and only its exit code comes back.
int failures = 0;

// Prints one line for the check and goes on either way, so one failure does not hide the later
// ones. A caller that cannot continue without the checked thing has to return by itself. The flush
// keeps the lines already written if a later step crashes.
void Check(bool ok, const std::string& what) {
    std::printf("%s: %s\n", ok ? "ok  " : "FAIL", what.c_str());
    std::fflush(stdout);
    if (!ok) ++failures;
}

template <class T> std::string Str(const T& v) {
    return std::to_string(v);
}

// Pumps the window's messages until `done` holds; the bound only stops a hung run and is wide
// for the 32-bit build under emulation.
bool PumpUntil(const std::function<bool()>& done) {
    // 3000 rounds with a wait of at most 10 ms each put the waiting at about 30 seconds, besides
    // the time spent handling messages.
    for (int i = 0; i < 3000; ++i) {
        win32::PumpMessages();
        if (done()) return true;
        // A new message ends the wait early. The 10 ms limit is for conditions that change without
        // any message here, such as a flag set by another thread.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    // One more look, because the last wait came after the last test.
    return done();
}

// A single round for messages already waiting. Where a result may take longer to arrive, PumpUntil
// is needed.
void Pump() {
    win32::PumpMessages();
}

// Answers the form's questions at once, so no real dialog opens and stops a run that nobody is
// attending. Questions get No, and a folder request gets the folder that Window filled in.
class TestSeam : public TModalSeam {
  public:
    // Has to be set before the form asks for a folder; Window does so before it clicks the Open
    // menu item.
    std::string folder;
    std::vector<std::string> messages;
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    TModalResult Confirm(const std::string&) override { return TModalResult::mrNo; }
    TModalResult AskYesNo(const std::string&, TModalResult) override { return TModalResult::mrNo; }
    bool BrowseForFolder(TfrmMain&, const std::string&, const std::string&,
                         std::string& result) override {
        result = folder;
        return true;
    }
    std::string ShellOpen(const std::string&, const std::string&, bool) override { return "OK"; }
    void Terminate() override {}
};

// A temporary data folder with DEATHS.DTA: `n` distinct texts "Src001".., text i carried by
// (i % 3) + 1 records.
struct DataFolder {
    fs::path dir;
    explicit DataFolder(int n) {
        for (int i = 0;; ++i) {
            dir = fs::temp_directory_path() /
                  ("knv_access_" + Str(GetCurrentProcessId()) + "_" + Str(i));
            // create_directory returns false for a folder that already exists, for example one
            // left by an earlier run with the same process id, and the loop then tries the next
            // number. Other failures throw.
            if (fs::create_directory(dir)) break;
        }
        std::string bytes;
        for (int i = 1; i <= n; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "Src%03d", i);
            // Text 1 gets 2 records, text 2 gets 3 and text 3 gets 1. CheckTree expects these
            // numbers in the Count column.
            for (int k = 0; k <= i % 3; ++k) {
                // Each record is 70 bytes, zero where nothing is set. The text's length is at
                // offset 8 and the text itself starts at 9; "Src001" gives length 6 and fills
                // offsets 9 to 14.
                std::string r(70, '\0');
                r[0] = 5;
                r[4] = 7;
                r[8] = static_cast<char>(std::char_traits<char>::length(name));
                // Replaces as many characters as it inserts, so the record keeps its 70 bytes and
                // the next one starts at the right offset.
                r.replace(9, r[8], name);
                bytes += r;
            }
        }
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the form opens it.
        std::ofstream(dir / "DEATHS.DTA", std::ios::binary | std::ios::trunc) << bytes;
    }
    ~DataFolder() {
        // With an error code remove_all reports a failure instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Ends in a backslash, so a file name can be appended directly.
    std::string Path() const { return dir.string() + "\\"; }
};

// --- Reading the accessible tree ---

std::string FromBstr(BSTR b) {
    // A null string is kept apart from an empty one, which comes back as "". CheckTree expects the
    // empty name for a New Value cell without a value.
    if (!b) return "(null)";
    // The first call only measures and the second one fills. For an empty string the measured
    // length is 0 and the result stays empty.
    const int n = WideCharToMultiByte(CP_ACP, 0, b, static_cast<int>(SysStringLen(b)), nullptr, 0,
                                      nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, b, static_cast<int>(SysStringLen(b)), s.data(), n, nullptr,
                        nullptr);
    // The caller's string is used up here, so each BSTR may be passed only once and must not be
    // freed again.
    SysFreeString(b);
    return s;
}

// Wraps a child id the way IAccessible takes it. An integer variant owns nothing, so nobody has to
// clear it.
VARIANT Id(long id) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

// An element as a client holds it: an object and a child id in it.
struct Elem {
    // Borrowed: copying or dropping an Elem does not touch the reference count. The reference
    // itself is in `held`.
    IAccessible* acc = nullptr;
    // CHILDID_SELF means the object itself; another value names a simple element that has no
    // object of its own and is asked about through `acc`.
    long id = CHILDID_SELF;
    explicit operator bool() const { return acc != nullptr; }
};

// Keeps one reference for each object the helpers obtain, so an Elem can be copied freely during
// the checks. main releases them while the window still exists.
std::vector<IAccessible*> held; // released at the end

// Turns an answer into an Elem. An integer is a child id within the parent; an object pointer is
// owned by the variant, so its reference is given up here and the IAccessible one goes into
// `held`. An empty variant gives an empty Elem, which the checks read as "nothing there".
Elem FromVariant(IAccessible* parent, const VARIANT& v) {
    if (v.vt == VT_I4) return {parent, v.lVal};
    if (v.vt == VT_DISPATCH && v.pdispVal) {
        IAccessible* a = nullptr;
        v.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&a));
        v.pdispVal->Release();
        if (a) held.push_back(a);
        return {a, CHILDID_SELF};
    }
    return {};
}

// Child ids start at 1, so row 0 is child 1 of the table and column 0 is child 1 of a row. The
// received reference goes into a variant only so that FromVariant disposes of it in the one usual
// way.
Elem Child(Elem e, long index) {
    if (!e) return {};
    IDispatch* d = nullptr;
    if (e.acc->get_accChild(Id(index), &d) != S_OK || !d) return {};
    VARIANT v;
    v.vt = VT_DISPATCH;
    v.pdispVal = d;
    return FromVariant(e.acc, v);
}

std::string Name(Elem e) {
    BSTR b = nullptr;
    // Only a real failure code gives "(error)". An S_FALSE without a string passes this test and
    // comes out as "(null)", whereas Value and Description report it as "(none)".
    if (!e || FAILED(e.acc->get_accName(Id(e.id), &b))) return "(error)";
    return FromBstr(b);
}
std::string Value(Elem e) {
    BSTR b = nullptr;
    if (!e || e.acc->get_accValue(Id(e.id), &b) != S_OK) return "(none)";
    return FromBstr(b);
}
std::string Description(Elem e) {
    BSTR b = nullptr;
    if (!e || e.acc->get_accDescription(Id(e.id), &b) != S_OK) return "(none)";
    return FromBstr(b);
}
// Gives -1 for an empty Elem, a failed call or an answer that is not an integer.
long Role(Elem e) {
    VARIANT v;
    VariantInit(&v);
    if (!e || FAILED(e.acc->get_accRole(Id(e.id), &v)) || v.vt != VT_I4) return -1;
    return v.lVal;
}
long State(Elem e) {
    VARIANT v;
    VariantInit(&v);
    // The -1 given on failure has every state bit set, so a test for a state that must be absent
    // fails on it.
    if (!e || FAILED(e.acc->get_accState(Id(e.id), &v)) || v.vt != VT_I4) return -1;
    return v.lVal;
}
long ChildCount(Elem e) {
    long n = -1;
    if (!e || FAILED(e.acc->get_accChildCount(&n))) return -1;
    return n;
}
RECT Location(Elem e) {
    long x = 0, y = 0, w = 0, h = 0;
    if (!e || FAILED(e.acc->accLocation(&x, &y, &w, &h, Id(e.id)))) return {};
    // accLocation answers with a size, while the grid's own cell rectangles have right and bottom
    // edges. Converted, the two can be compared with EqualRect: x 100 and width 50 give a right
    // edge of 150.
    return {x, y, x + w, y + h};
}
// Empty both when the call fails and when nothing lies in that direction, because only S_OK counts
// as an answer.
Elem Navigate(Elem e, long dir) {
    VARIANT v;
    VariantInit(&v);
    if (!e || e.acc->accNavigate(dir, Id(e.id), &v) != S_OK) return {};
    return FromVariant(e.acc, v);
}
// Takes screen coordinates, as accHitTest does; a point from GridCellRect has to be mapped to the
// screen first.
Elem HitTest(Elem e, POINT screen) {
    VARIANT v;
    VariantInit(&v);
    if (!e || e.acc->accHitTest(screen.x, screen.y, &v) != S_OK) return {};
    return FromVariant(e.acc, v);
}
// The answer may be an object for the current cell or a child id in the asked object; FromVariant
// handles both.
Elem Focus(Elem e) {
    VARIANT v;
    VariantInit(&v);
    if (!e || e.acc->get_accFocus(&v) != S_OK) return {};
    return FromVariant(e.acc, v);
}

std::string RectText(const RECT& r) {
    return "(" + Str(r.left) + "," + Str(r.top) + ")-(" + Str(r.right) + "," + Str(r.bottom) + ")";
}

// --- The window ---

struct Window {
    // The order of the members matters: the form is given the seam when it is built, so the seam
    // comes first. Destruction runs the other way, so the form is gone before the data folder is
    // deleted.
    TestSeam seam;
    DataFolder data;
    TfrmMain form{seam};
    HWND top = nullptr, grid = nullptr;

    // Opens the file through the form's own menu item, which is why the seam's folder is filled in
    // first. The grid then has to be focused in the foreground window, since Key sends real
    // keyboard input that goes wherever the focus is.
    explicit Window(int texts) : data(texts) {
        seam.folder = data.Path();
        Application.CreateForm(form);
        top = win32::HandleOf(form);
        grid = win32::HandleOf(form.grdGrid);
        Pump();
        form.mniFileOpen.Click();
        SetForegroundWindow(top);
        SetFocus(grid);
        PumpUntil([&] { return GetFocus() == grid; });
    }
    ~Window() {
        // The window is destroyed and its last messages are handled while the form object still
        // exists; the members go only after this body.
        DestroyWindow(top);
        Pump();
    }
    RECT CellOnScreen(int col, int row) const {
        RECT r{};
        win32::GridCellRect(grid, col, row, &r);
        // The rectangle is passed as two points, its top left and bottom right corners. With no
        // target window they are mapped to the screen.
        MapWindowPoints(grid, nullptr, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    // Sends the mouse messages straight to the grid at the middle of the cell, without moving the
    // real pointer. The cell has to be in view. The sends return when handled, and Pump then deals
    // with whatever they posted.
    void Click(int col, int row) const {
        RECT r{};
        win32::GridCellRect(grid, col, row, &r);
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        SendMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(grid, WM_LBUTTONUP, 0, at);
        Pump();
    }
    // A key pressed on the keyboard: it takes the program's own route (key preview, then the
    // focused control).
    static void Key(WORD vk) {
        // The first entry is the key going down, the second the same key going up.
        INPUT in[2] = {};
        for (int i = 0; i < 2; ++i) {
            in[i].type = INPUT_KEYBOARD;
            in[i].ki.wVk = vk;
            in[i].ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC));
            in[i].ki.dwFlags = i ? KEYEVENTF_KEYUP : 0;
        }
        // This only queues the input. The key takes effect when messages are pumped, so callers
        // follow it with PumpUntil on the result they expect.
        SendInput(2, in, sizeof(INPUT));
    }
    // The stored list is keyed by the source text, which is read from column 1 of the row. The
    // value comes back with its padding.
    std::string Stored(int row) const {
        const int i = form.SourceList.FindName(form.grdGrid.Cells(1, row));
        return i < 0 ? "(missing)" : form.SourceList.EntryValue(i);
    }
};

// Gets the object by the route a client uses. A failure is counted here, so callers only need to
// return on null.
IAccessible* ClientObject(HWND grid) {
    IAccessible* a = nullptr;
    const HRESULT hr = AccessibleObjectFromWindow(grid, static_cast<DWORD>(OBJID_CLIENT),
                                                  IID_IAccessible, reinterpret_cast<void**>(&a));
    Check(SUCCEEDED(hr) && a, "AccessibleObjectFromWindow on the grid: hr " + Str(hr));
    if (a) held.push_back(a);
    return a;
}

// --- The tree ---

void CheckTree(Window& w) {
    TStringGrid& g = w.form.grdGrid;
    IAccessible* table = ClientObject(w.grid);
    if (!table) return;
    const Elem t{table, CHILDID_SELF};
    Check(Role(t) == ROLE_SYSTEM_TABLE, "the grid's role is table: " + Str(Role(t)));

    // The rows in view, the heading row first: whole and partly shown ones.
    RECT client;
    GetClientRect(w.grid, &client);
    const int pitch = g.RowHeightPx() + TStringGrid::GridLineWidth;
    // Rounds up, so a partly shown row counts. With a pitch of 20, a height of 200 gives (200 +
    // 19) / 20 = 10 and a height of 205 gives 11.
    const int inView = (client.bottom + pitch - 1) / pitch;
    Check(g.RowCount() > inView, "more rows than fit: " + Str(g.RowCount()) + " rows");
    Check(ChildCount(t) == inView,
          "children are the rows in view: " + Str(ChildCount(t)) + ", expected " + Str(inView));
    const long topState = State(t);
    Check((topState & STATE_SYSTEM_FOCUSED) && (topState & STATE_SYSTEM_FOCUSABLE) &&
              !(topState & STATE_SYSTEM_UNAVAILABLE),
          "the table is focusable and focused: " + Str(topState));
    RECT winRect;
    GetWindowRect(w.top, &winRect);

    // The pair expected on data cells and ruled out on the heading row and the row number column,
    // which cannot become current.
    const long focusable = STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE;
    struct CellCase {
        int col, row;
        const char* name;
        const char* description;
        long on, off; // states that must be set, and must not be
    };
    // The expected name serves as the value too, and the description is the column's heading. The
    // counts 2 and 1 in rows 1 and 3 follow from the records DataFolder writes. Row 1 is the
    // current row, yet only its New Value cell is focused and selected.
    const CellCase cells[] = {
        {0, 0, " ", " ", STATE_SYSTEM_READONLY, focusable | STATE_SYSTEM_FOCUSED},
        {1, 0, "Source Text", "Source Text", STATE_SYSTEM_READONLY, focusable},
        {3, 0, "New Value", "New Value", STATE_SYSTEM_READONLY, focusable},
        {0, 1, "1", " ", STATE_SYSTEM_READONLY, focusable | STATE_SYSTEM_SELECTED},
        {1, 1, "Src001", "Source Text", STATE_SYSTEM_READONLY | focusable,
         STATE_SYSTEM_FOCUSED | STATE_SYSTEM_SELECTED},
        {2, 1, "2", "Count", STATE_SYSTEM_READONLY | focusable, STATE_SYSTEM_SELECTED},
        {3, 1, "", "New Value", focusable | STATE_SYSTEM_FOCUSED | STATE_SYSTEM_SELECTED,
         STATE_SYSTEM_READONLY},
        {1, 2, "Src002", "Source Text", STATE_SYSTEM_READONLY | focusable, STATE_SYSTEM_SELECTED},
        {2, 3, "1", "Count", STATE_SYSTEM_READONLY, STATE_SYSTEM_SELECTED},
        {3, 2, "", "New Value", focusable,
         STATE_SYSTEM_READONLY | STATE_SYSTEM_FOCUSED | STATE_SYSTEM_SELECTED},
    };
    for (const CellCase& c : cells) {
        const std::string at = "cell " + Str(c.col) + "," + Str(c.row);
        // Row 0 is child 1, so row 2 is child 3. This holds only while the view is at the top,
        // because the children after the heading are the rows in view.
        const Elem row = Child(t, c.row + 1);
        Check(Name(row) == "Row " + Str(c.row) && Role(row) == ROLE_SYSTEM_ROW &&
                  ChildCount(row) == 4,
              "child " + Str(c.row + 1) + " is row '" + Name(row) + "' role " + Str(Role(row)) +
                  " with " + Str(ChildCount(row)) + " cells");
        const Elem cell = Child(row, c.col + 1);
        Check(Role(cell) == ROLE_SYSTEM_CELL, at + ": role " + Str(Role(cell)));
        Check(Name(cell) == c.name && Value(cell) == c.name, at + ": name '" + Name(cell) +
                                                                 "' value '" + Value(cell) +
                                                                 "', expected '" + c.name + "'");
        Check(Description(cell) == c.description, at + ": description '" + Description(cell) + "'");
        const long s = State(cell);
        // All the wanted bits are there and none of the unwanted ones. Bits in neither mask are
        // left open, as for cell 2,3, where only read-only is required.
        Check((s & c.on) == c.on && (s & c.off) == 0, at + ": state " + Str(s));
        // The place must match the grid's own rectangle exactly and lie wholly within the main
        // window: cutting it with the window's rectangle has to leave it unchanged.
        const RECT loc = Location(cell), want = w.CellOnScreen(c.col, c.row);
        RECT inside;
        Check(EqualRect(&loc, &want) && IntersectRect(&inside, &loc, &winRect) &&
                  EqualRect(&inside, &loc),
              at + ": location " + RectText(loc) + ", painted at " + RectText(want));
        // The same cell through the child id that events name it by.
        IDispatch* d = nullptr;
        Elem same;
        // Event child ids are resolved by the table itself, not by a row, and must lead to the
        // same cell as the walk through table and row.
        if (table->get_accChild(Id(win32::GridCellChildId(c.col, c.row)), &d) == S_OK && d) {
            VARIANT v;
            v.vt = VT_DISPATCH;
            v.pdispVal = d;
            same = FromVariant(table, v);
        }
        Check(Name(same) == c.name, at + ": by its event child id, name '" + Name(same) + "'");
    }

    // Navigation as for tables: first and last child, neighbours in a row, rows above and below.
    struct NavCase {
        const char* what;
        // A function, so the starting element is fetched when its case runs.
        std::function<Elem()> from;
        long dir;
        const char* name; // nullptr: nothing there
    };
    const Elem row1 = Child(t, 2);
    // The heading takes one of the places in view and the first data row is TopRow, so the last
    // one is TopRow + inView - 2. With top row 1 and 10 rows in view that is row 9. The string
    // must outlive `navs`, which keeps a pointer into it.
    const std::string lastName = "Row " + Str(g.TopRow() + inView - 2);
    // An empty name and nullptr differ: "" is the New Value cell, found but without text, while
    // nullptr means that navigation must end there.
    const NavCase navs[] = {
        {"table, first child", [&] { return t; }, NAVDIR_FIRSTCHILD, "Row 0"},
        {"table, last child", [&] { return t; }, NAVDIR_LASTCHILD, lastName.c_str()},
        {"row 1, next", [&] { return row1; }, NAVDIR_NEXT, "Row 2"},
        {"row 1, up", [&] { return row1; }, NAVDIR_UP, "Row 0"},
        {"row 0, previous", [&] { return Child(t, 1); }, NAVDIR_PREVIOUS, nullptr},
        {"row 1, first child", [&] { return row1; }, NAVDIR_FIRSTCHILD, "1"},
        {"row 1, last child", [&] { return row1; }, NAVDIR_LASTCHILD, ""},
        {"cell 1,1, right", [&] { return Child(row1, 2); }, NAVDIR_RIGHT, "2"},
        {"cell 1,1, left", [&] { return Child(row1, 2); }, NAVDIR_LEFT, "1"},
        {"cell 1,1, down", [&] { return Child(row1, 2); }, NAVDIR_DOWN, "Src002"},
        {"cell 1,1, up", [&] { return Child(row1, 2); }, NAVDIR_UP, "Source Text"},
        {"cell 3,1, right", [&] { return Child(row1, 4); }, NAVDIR_RIGHT, nullptr},
        {"cell 0,1, previous", [&] { return Child(row1, 1); }, NAVDIR_PREVIOUS, nullptr},
        {"last row shown, down", [&] { return Child(t, inView); }, NAVDIR_DOWN, nullptr},
    };
    for (const NavCase& n : navs) {
        const Elem to = Navigate(n.from(), n.dir);
        if (!n.name)
            Check(!to, std::string(n.what) + ": nothing, got '" + Name(to) + "'");
        else
            Check(Name(to) == n.name,
                  std::string(n.what) + ": '" + Name(to) + "', expected '" + n.name + "'");
    }

    // A point on a cell: the table answers with its row, the row with the cell.
    const RECT c12 = w.CellOnScreen(1, 2);
    const POINT p{(c12.left + c12.right) / 2, (c12.top + c12.bottom) / 2};
    const Elem hitRow = HitTest(t, p);
    Check(Name(hitRow) == "Row 2", "hit test on the table: '" + Name(hitRow) + "'");
    Check(Name(HitTest(hitRow, p)) == "Src002",
          "hit test on the row: '" + Name(HitTest(hitRow, p)) + "'");
    // Up and left of the whole main window, so the point cannot fall on any part of the grid.
    const POINT outside{winRect.left - 5, winRect.top - 5};
    Check(!HitTest(t, outside), "hit test outside the grid: nothing");

    // The focus: the table names the current cell.
    Check(Name(Focus(t)) == "" && Description(Focus(t)) == "New Value",
          "focus is the current cell: '" + Description(Focus(t)) + "'");

    // The same object from another thread (with COM of its own): the calls run on this thread,
    // which keeps pumping meanwhile.
    std::string fromThread;
    bool done = false;
    std::thread other([&] {
        // A thread in the multithreaded apartment reaches the object through COM's marshalling,
        // much as a client outside the program would.
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        IAccessible* a = nullptr;
        if (SUCCEEDED(AccessibleObjectFromWindow(w.grid, static_cast<DWORD>(OBJID_CLIENT),
                                                 IID_IAccessible, reinterpret_cast<void**>(&a))) &&
            a) {
            IDispatch* d = nullptr;
            // Child 3 of the table is row 2, and child 2 of that row is column 1, so "Src002" is
            // expected.
            if (a->get_accChild(Id(3), &d) == S_OK && d) {
                IAccessible* row = nullptr;
                d->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&row));
                // References obtained on this thread are released on it, before CoUninitialize,
                // and do not go into `held`, which belongs to the main thread.
                d->Release();
                BSTR b = nullptr;
                if (row && row->get_accName(Id(2), &b) == S_OK) fromThread = FromBstr(b);
                if (row) row->Release();
            }
            a->Release();
        }
        CoUninitialize();
        done = true;
    });
    // The join has to come after this. The other thread's calls are served by this one, so joining
    // first would leave each thread waiting for the other.
    PumpUntil([&] { return done; });
    other.join();
    Check(fromThread == "Src002", "from a second thread: cell 1,2 '" + fromThread + "'");

    // Taking the focus through the object moves the current cell, as a click would; the grid's
    // handler refuses the Source Text column.
    const Elem r4 = Child(t, 5);
    // Child 5 is row 4 and child 4 is column 3. A move that takes place answers S_OK, and one that
    // the handler refuses answers S_FALSE, which is not a failure code.
    const HRESULT took = Child(r4, 4).acc->accSelect(SELFLAG_TAKEFOCUS, Id(CHILDID_SELF));
    Check(took == S_OK && g.Row() == 4 && g.Col() == 3,
          "accSelect on cell 3,4 makes it current: now " + Str(g.Col()) + "," + Str(g.Row()));
    const HRESULT refused = Child(r4, 2).acc->accSelect(SELFLAG_TAKEFOCUS, Id(CHILDID_SELF));
    Check(refused == S_FALSE && g.Row() == 4 && g.Col() == 3,
          "accSelect on cell 1,4 is refused: still " + Str(g.Col()) + "," + Str(g.Row()));
    Pump();
}

// --- Events ---

std::vector<std::string>* eventLog = nullptr;
HWND eventGrid = nullptr;

void CALLBACK OnWinEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD,
                         DWORD) {
    // Keeps events for single cells of the grid under test. Those for the grid as a whole, for its
    // other parts or for other windows would upset the expected sequences.
    if (!eventLog || hwnd != eventGrid || object != OBJID_CLIENT || child == CHILDID_SELF) return;
    // The hook covers a range of event numbers, so kinds that lie between the wanted ones arrive
    // too and are dropped.
    const char* what = event == EVENT_OBJECT_FOCUS         ? "focus"
                       : event == EVENT_OBJECT_SELECTION   ? "sel"
                       : event == EVENT_OBJECT_VALUECHANGE ? "value"
                                                           : nullptr;
    if (!what) return;
    // Undoes the cell's child id, which is -(row * 64 + column) - 1. Cell 3,5 has the id -324;
    // that gives n = 323, where 323 % 64 = 3 is the column and 323 / 64 = 5 the row.
    const long n = -child - 1;
    eventLog->push_back(std::string(what) + " " + Str(n % 64) + "," + Str(n / 64));
}

// Joins the entries from index `from` on, so one step's events can be compared with its expected
// text. Nothing new gives "".
std::string Join(const std::vector<std::string>& v, std::size_t from) {
    std::string s;
    for (std::size_t i = from; i < v.size(); ++i)
        s += (s.empty() ? "" : " | ") + v[i];
    return s;
}

void CheckEvents(Window& w) {
    TStringGrid& g = w.form.grdGrid;
    std::vector<std::string> log;
    eventLog = &log;
    eventGrid = w.grid;
    // An out-of-context hook delivers its events through this thread's message loop. They arrive
    // only while pumping, and the log needs no lock.
    HWINEVENTHOOK hook =
        SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_VALUECHANGE, nullptr, OnWinEvent,
                        GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    Check(hook != nullptr, "SetWinEventHook");
    // From a known place: row 1, New Value, the grid focused.
    w.Click(3, 1);
    SetFocus(w.grid);
    PumpUntil([&] { return g.Row() == 1 && GetFocus() == w.grid; });
    Pump();
    // Drops the events caused by getting to the starting cell.
    log.clear();

    struct Step {
        const char* what;
        std::function<void()> act;
        std::function<bool()> done;
        const char* events;
    };
    // The End key is expected to land on the first row of the last page, not on the last row. With
    // 201 rows and 20 visible, that would be row 181.
    const int lastTop = g.RowCount() - g.VisibleRowCount();
    const std::string endEvents = "focus 3," + Str(lastTop) + " | sel 3," + Str(lastTop);
    // The steps form one run, each starting where the one before it ended. A commit raises a value
    // event and a focus event but no selection event, since the cell stays the same. A refill
    // repeats focus and selection even without a move.
    const Step steps[] = {
        {"Down", [] { Window::Key(VK_DOWN); }, [&] { return g.Row() == 2; }, "focus 3,2 | sel 3,2"},
        {"Down", [] { Window::Key(VK_DOWN); }, [&] { return g.Row() == 3; }, "focus 3,3 | sel 3,3"},
        {"Up", [] { Window::Key(VK_UP); }, [&] { return g.Row() == 2; }, "focus 3,2 | sel 3,2"},
        {"Left, refused", [] { Window::Key(VK_LEFT); }, [] { return true; }, ""},
        {"a click on cell 3,5", [&] { w.Click(3, 5); }, [&] { return g.Row() == 5; },
         "focus 3,5 | sel 3,5"},
        {"Enter opens the editor", [] { Window::Key(VK_RETURN); },
         [&] { return g.EditorShowing(); }, ""},
        {"typing into the editor", [] { Window::Key('Q'); }, [&] { return g.EditorText() == "q"; },
         ""},
        {"Enter commits: the value changes, the focus comes back to the cell",
         [] { Window::Key(VK_RETURN); }, [&] { return !g.EditorShowing(); },
         "value 3,5 | focus 3,5"},
        {"End (the window's key)", [] { Window::Key(VK_END); }, [&] { return g.Row() == lastTop; },
         endEvents.c_str()},
        {"Home", [] { Window::Key(VK_HOME); }, [&] { return g.Row() == 1; }, "focus 3,1 | sel 3,1"},
        {"a fill on the same cell", [&] { w.form.FillGrid(); }, [] { return true; },
         "focus 3,1 | sel 3,1"},
    };
    for (const Step& s : steps) {
        // The log is never cleared between steps; this index marks where the step's own events
        // begin.
        const std::size_t before = log.size();
        s.act();
        const bool moved = PumpUntil(s.done);
        // The events this step raises: as many as expected, or any that come while pumping on.
        const std::size_t want =
            std::string(s.events).empty()
                ? 0
                : static_cast<std::size_t>(
                      std::count(s.events, s.events + std::strlen(s.events), '|') + 1);
        PumpUntil([&] { return log.size() - before >= want; });
        // A further round lets surplus events arrive, so that a step raising too many fails as
        // well.
        Pump();
        Check(moved, std::string(s.what) + ": the grid did it");
        Check(Join(log, before) == s.events, std::string(s.what) + ": events '" +
                                                 Join(log, before) + "', expected '" + s.events +
                                                 "'");
    }
    // Only the first character is compared, because the stored value is padded with blanks.
    Check(w.Stored(5).substr(0, 1) == "q", "the committed value is stored: '" + w.Stored(5) + "'");
    // The hook goes and the pointer is cleared before `log` leaves scope, so no late event writes
    // to a dead vector.
    UnhookWinEvent(hook);
    eventLog = nullptr;
}

// --- The scroll bar with the editor open ---

void CheckScrollBar(Window& w) {
    TStringGrid& g = w.form.grdGrid;
    SetFocus(w.grid);
    w.Click(3, 8); // a row not yet committed: its editor starts with the source text
    Window::Key(VK_F2);
    PumpUntil([&] { return g.EditorShowing(); });
    Window::Key('Z');
    // The source text "Src008" has 6 characters, so more than 6 means that the typed letter was
    // added to it. Opened with F2 the editor keeps its text, whereas after Enter in CheckEvents
    // the typed letter replaced it.
    PumpUntil([&] { return g.EditorText().size() > 6; });
    const std::string typed = g.EditorText();
    // Taken while the editor is open, so its visibility can still be asked about after the scroll
    // has closed it.
    HWND edit = win32::GridEditorWindow(w.grid);
    const int top = g.TopRow();
    SendMessageA(w.grid, WM_VSCROLL, SB_PAGEDOWN, 0);
    PumpUntil([&] { return g.TopRow() != top; });
    Check(g.TopRow() > top, "the scroll bar moved the view: top " + Str(g.TopRow()));
    Check(!g.EditorShowing() && !IsWindowVisible(edit),
          "the editor closed with the scroll, none left out of view");
    std::string want = typed;
    // Stored values are padded with blanks to 60 characters: 7 typed characters are followed by 53
    // blanks.
    want.resize(60, ' ');
    Check(w.Stored(8) == want, "its text was committed: '" + w.Stored(8) + "'");
    Check(g.Row() == 8 && g.Col() == 3, "the current cell stayed");
    // A scroll that cannot move the view leaves an open editor alone.
    SendMessageA(w.grid, WM_VSCROLL, SB_TOP, 0);
    PumpUntil([&] { return g.TopRow() == 1; });
    Window::Key(VK_F2);
    PumpUntil([&] { return g.EditorShowing(); });
    SendMessageA(w.grid, WM_VSCROLL, SB_LINEUP, 0);
    Pump();
    Check(g.EditorShowing() && IsWindowVisible(edit), "a scroll that moves nothing keeps it");
    // Closes the editor, so the next check does not start with one open.
    Window::Key(VK_RETURN);
    PumpUntil([&] { return !g.EditorShowing(); });
}

// A new colour scheme reaches the grid (only top-level windows hear of it from the system) and
// the grid paints again, reading every colour anew.
void CheckColourChangeRepaints(Window& w) {
    // Without RDW_INVALIDATE this paints only what is already pending. Afterwards no update region
    // is left, and one found later must come from the message under test.
    RedrawWindow(w.top, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT r;
    Check(!GetUpdateRect(w.grid, &r, FALSE), "the grid is painted and up to date");
    SendMessageA(w.top, WM_SYSCOLORCHANGE, 0, 0);
    // Asked before any pumping, since handling the paint message would clear the update region.
    Check(GetUpdateRect(w.grid, &r, FALSE), "after WM_SYSCOLORCHANGE the grid paints again");
    // Clears the region again; otherwise the theme check below would pass on what the colour
    // change left behind.
    RedrawWindow(w.top, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    SendMessageA(w.grid, WM_THEMECHANGED, 0, 0);
    Check(GetUpdateRect(w.grid, &r, FALSE), "after WM_THEMECHANGED the grid paints again");
    Pump();
}

// --- What is read out, and failures inside the accessible objects ---

// The table is named by its purpose, and a stored value reads as it was typed: the blanks that
// pad it to its full length in the list are no part of it, and stay in the list.
void CheckReadOut(Window& w) {
    IAccessible* table = ClientObject(w.grid);
    if (!table) return;
    const Elem t{table, CHILDID_SELF};
    Check(Name(t) == "Sources", "the table's name: '" + Name(t) + "'");
    struct Case {
        int row;
        const char* typed;
        const char* read;
    };
    // In row 7 the two blanks inside the text survive, but those at its end are not read out: once
    // the value is padded, they look the same as the padding.
    const Case cases[] = {
        {6, "Census 1900", "Census 1900"},
        {7, "Parish  register  ", "Parish  register"},
        {9, "x", "x"},
    };
    // Values are stored under the source text of the row, the same key that Stored uses to read
    // them back. FillGrid then brings them into the grid.
    for (const Case& c : cases)
        w.form.StoreNewValue(w.form.grdGrid.Cells(1, c.row), c.typed);
    w.form.FillGrid();
    Pump();
    for (const Case& c : cases) {
        const std::string at = "typed '" + std::string(c.typed) + "'";
        IDispatch* d = nullptr;
        Elem cell;
        if (table->get_accChild(Id(win32::GridCellChildId(3, c.row)), &d) == S_OK && d) {
            VARIANT v;
            v.vt = VT_DISPATCH;
            v.pdispVal = d;
            cell = FromVariant(table, v);
        }
        Check(Name(cell) == c.read && Value(cell) == c.read,
              at + ": name '" + Name(cell) + "' value '" + Value(cell) + "'");
        const std::string stored = w.Stored(c.row);
        // rfind with position 0 tests whether the stored value starts with the typed text, blanks
        // at its end included.
        Check(stored.size() == 60 && stored.rfind(c.typed, 0) == 0,
              at + ": stored as it was, " + Str(stored.size()) + " characters");
    }
}

// An exception inside a method of the accessible objects ends there, as the method's failure:
// the caller may be a screen reader in another process. Here the caller is in this process, so
// one that got through would reach this function.
void CheckFailuresStayInside(Window& w) {
    TStringGrid& g = w.form.grdGrid;
    IAccessible* table = ClientObject(w.grid);
    if (!table) return;
    const Elem t{table, CHILDID_SELF};
    SetFocus(w.grid);
    // Makes row 2 current, so that selecting a cell in row 4 below is a real move.
    w.Click(3, 2);
    // A copy, put back after each case so that the next one starts with the form's own handler.
    const auto selectHandler = g.OnSelectCell;
    struct Case {
        const char* what;
        std::function<void()> throwIt;
        bool select; // through accSelect (the grid's selection request), else get_accName
        HRESULT expected;
    };
    const Case cases[] = {
        {"bad_alloc in the selection request", [] { throw std::bad_alloc(); }, true, E_OUTOFMEMORY},
        {"a refused length in the selection request",
         [] {
             std::vector<char> v;
             // Asking for more than max_size throws std::length_error, not bad_alloc. It is
             // expected to be reported as lack of memory all the same.
             v.reserve(v.max_size() + 1);
         },
         true, E_OUTOFMEMORY},
        {"a runtime error in the selection request",
         [] { throw std::runtime_error("CompareStringA failed"); }, true, E_FAIL},
        {"something that is no exception class in the selection request", [] { throw 42; }, true,
         E_FAIL},
        {"bad_alloc in a cell's text", [] { throw std::bad_alloc(); }, false, E_OUTOFMEMORY},
        {"a runtime error in a cell's text", [] { throw std::runtime_error("no text"); }, false,
         E_FAIL},
    };
    for (const Case& c : cases) {
        // A new value's cell to select (a move the handler is asked about), a source text's
        // cell to name (its text comes from the cell source).
        IDispatch* d = nullptr;
        Elem cell;
        // The cell object is fetched before the throwing function goes in, so the exception can
        // only come from the one call under test.
        if (table->get_accChild(Id(win32::GridCellChildId(c.select ? 3 : 1, 4)), &d) == S_OK && d) {
            VARIANT v;
            v.vt = VT_DISPATCH;
            v.pdispVal = d;
            cell = FromVariant(table, v);
        }
        if (!cell) {
            Check(false, std::string(c.what) + ": no cell object");
            continue;
        }
        // The lambdas refer to the loop's case by reference, so they must be replaced before the
        // next round.
        if (c.select)
            g.OnSelectCell = [&](TControl*, int, int, bool&) { c.throwIt(); };
        else
            g.SetCellSource([&](int, int) -> std::string {
                c.throwIt();
                return {};
            });
        HRESULT hr = S_OK;
        bool escaped = false;
        // Catches everything, a thrown int included, so an exception that gets through becomes a
        // failed check and does not end the run.
        try {
            BSTR b = nullptr;
            hr = c.select ? cell.acc->accSelect(SELFLAG_TAKEFOCUS, Id(CHILDID_SELF))
                          : cell.acc->get_accName(Id(CHILDID_SELF), &b);
            if (b) SysFreeString(b);
        } catch (...) {
            escaped = true;
        }
        // The handler and the fill come before Pump. A paint while the throwing cell source is
        // still in place would ask it for text outside this try block.
        g.OnSelectCell = selectHandler;
        w.form.FillGrid();
        Pump();
        Check(!escaped, std::string(c.what) + ": the exception stayed inside the object");
        Check(hr == c.expected, std::string(c.what) + ": hr " +
                                    Str(static_cast<unsigned long>(hr)) + ", expected " +
                                    Str(static_cast<unsigned long>(c.expected)));
        // Shows that a failed call did no lasting harm: the same cell object answers again, and a
        // fresh walk to the first data row in view gives the text the grid has there.
        Check(Name(cell) != "(error)" && Name(Child(Child(t, 2), 2)) == g.Cells(1, g.TopRow()),
              std::string(c.what) + ": the objects answer again: '" + Name(cell) + "'");
    }
}

// While the window is disabled (a modal dialog works on the list: Similar Sources groups it), a
// client cannot move the current cell, which would commit an open editor's text into the list.
void CheckWindowDisabled(Window& w) {
    TStringGrid& g = w.form.grdGrid;
    IAccessible* table = ClientObject(w.grid);
    if (!table) return;
    SetFocus(w.grid);
    w.Click(3, 2);
    IDispatch* d = nullptr;
    Elem cell;
    if (table->get_accChild(Id(win32::GridCellChildId(3, 4)), &d) == S_OK && d) {
        VARIANT v;
        v.vt = VT_DISPATCH;
        v.pdispVal = d;
        cell = FromVariant(table, v);
    }
    // Disables the main window as a modal dialog would. The cell object was obtained before that,
    // as a client could be holding one already.
    EnableWindow(w.top, FALSE);
    // Without a cell object the result is E_FAIL, which fails the check below instead of passing
    // as a refusal.
    const HRESULT hr = cell ? cell.acc->accSelect(SELFLAG_TAKEFOCUS, Id(CHILDID_SELF)) : E_FAIL;
    EnableWindow(w.top, TRUE);
    Pump();
    Check(hr == S_FALSE && g.Row() == 2 && g.Col() == 3,
          "accSelect while the window is disabled is refused: hr " + Str(hr) + ", now " +
              Str(g.Col()) + "," + Str(g.Row()));
}

// Has to be the last check on its window, because the grid stays locked after the click.
void CheckDisabled(Window& w) {
    IAccessible* table = ClientObject(w.grid);
    if (!table) return;
    w.form.btnSave.Click(); // Apply Changes: the grid is locked from now on
    Pump();
    const Elem t{table, CHILDID_SELF};
    const Elem cell = Child(Child(t, 2), 4);
    Check((State(t) & STATE_SYSTEM_UNAVAILABLE) && (State(cell) & STATE_SYSTEM_UNAVAILABLE),
          "the locked grid and its cells are unavailable: " + Str(State(t)) + ", " +
              Str(State(cell)));
}

// --- Colours ---

// A high-contrast set in which no colour is one the grid could have painted on its own (white,
// black, silver), nor a mix of two that could make one.
struct SysColour {
    int index;
    // The name of the value in the user's colour settings, while `index` is the number GetSysColor
    // takes. Each row must pair the two for the same colour, or ColoursChild stops at its first
    // test.
    const char* name;
    COLORREF rgb;
};
const SysColour kColours[] = {
    {COLOR_WINDOW, "Window", RGB(0, 0, 96)},
    {COLOR_WINDOWTEXT, "WindowText", RGB(255, 255, 0)},
    {COLOR_BTNFACE, "ButtonFace", RGB(96, 0, 96)},
    {COLOR_BTNTEXT, "ButtonText", RGB(0, 255, 255)},
    {COLOR_HIGHLIGHT, "Hilight", RGB(0, 160, 0)},
    {COLOR_HIGHLIGHTTEXT, "HilightText", RGB(255, 128, 0)},
    {COLOR_GRAYTEXT, "GrayText", RGB(255, 96, 96)},
    {COLOR_BTNSHADOW, "ButtonShadow", RGB(128, 64, 0)},
    {COLOR_BTNHIGHLIGHT, "ButtonHilight", RGB(0, 96, 160)},
};
// None of these occurs in kColours, so finding one in a picture of the grid means that it was
// painted without asking the system.
const COLORREF kFixed[] = {RGB(255, 255, 255), RGB(0, 0, 0), RGB(192, 192, 192), RGB(0, 0, 255)};

// The pixels of a window's client area as it shows them.
struct Shot {
    int w = 0, h = 0;
    // Row by row from the top: pixel x, y is at y * w + x.
    std::vector<COLORREF> px;
    // Outside the picture the answer is CLR_INVALID, which equals no colour made with RGB, so a
    // probe that misses fails its comparison.
    COLORREF At(int x, int y) const {
        return x >= 0 && y >= 0 && x < w && y < h ? px[static_cast<std::size_t>(y * w + x)]
                                                  : CLR_INVALID;
    }
    bool Has(const RECT& r, COLORREF c) const {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (At(x, y) == c) return true;
        return false;
    }
};

Shot Take(HWND h) {
    // Forces a full repaint first, so the picture shows the colours and state of this moment.
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Pump();
    Shot s;
    RECT r;
    GetClientRect(h, &r);
    s.w = r.right;
    s.h = r.bottom;
    HDC dc = GetDC(h);
    HDC mem = CreateCompatibleDC(dc);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = s.w;
    // A negative height makes the rows run from the top down, which the index in Shot::At relies
    // on.
    bi.bmiHeader.biHeight = -s.h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, s.w, s.h, dc, 0, 0, SRCCOPY);
    // GDI may hold drawing calls back; the copy has to be finished before the bitmap's memory is
    // read directly.
    GdiFlush();
    const auto* p = static_cast<const std::uint32_t*>(bits);
    s.px.resize(static_cast<std::size_t>(s.w * s.h));
    // A COLORREF has red in the low byte, so the bytes change places: the pixel 0x00FF8000 becomes
    // RGB(255, 128, 0), which is 0x000080FF.
    for (std::size_t i = 0; i < s.px.size(); ++i) // DIB pixels are 0x00RRGGBB
        s.px[i] = RGB((p[i] >> 16) & 0xFF, (p[i] >> 8) & 0xFF, p[i] & 0xFF);
    // The bitmap must be out of the device context before it can be deleted.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(h, dc);
    return s;
}

// Red first, as colours are usually written: RGB(255, 128, 0) gives "ff8000".
std::string Hex(COLORREF c) {
    char b[16];
    std::snprintf(b, sizeof b, "%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
    return b;
}

RECT Inner(HWND grid, int col, int row) {
    RECT r{};
    win32::GridCellRect(grid, col, row, &r);
    // Two pixels less on each side keep lines and borders at the cell's edge out of the probes.
    InflateRect(&r, -2, -2);
    return r;
}

// Compares exact values and counts the hits per colour, so the message tells which fixed colour
// was painted and on how many pixels.
void CheckNoFixed(const Shot& s, const std::string& what) {
    std::map<COLORREF, int> seen;
    for (COLORREF c : s.px)
        for (COLORREF f : kFixed)
            if (c == f) ++seen[c];
    std::string found;
    for (const auto& [c, n] : seen)
        found += " " + Hex(c) + " x" + Str(n);
    Check(seen.empty(), what + ": no fixed colour painted;" + found);
}

// Runs in the process started by Colours, after the settings were written. If the system does not
// report those colours, every later comparison would mean nothing, so it stops with exit code 1.
int ColoursChild() {
    Application.Initialize();
    Application.SetTitle("KNVUtil");
    for (const SysColour& c : kColours)
        if (GetSysColor(c.index) != c.rgb) {
            std::printf("FAIL: the system colour %s is %s, not the set written (%s)\n", c.name,
                        Hex(GetSysColor(c.index)).c_str(), Hex(c.rgb).c_str());
            return 1;
        }
    Window w(40);
    TStringGrid& g = w.form.grdGrid;
    // A value in row 1's New Value, then the focus in the search box: row 1 shows as selected.
    Window::Key(VK_F2);
    PumpUntil([&] { return g.EditorShowing(); });
    // Sent to the editor itself as a character, so the keyboard's state plays no part and a
    // capital W arrives.
    SendMessageA(win32::GridEditorWindow(w.grid), WM_CHAR, 'W', 1);
    Window::Key(VK_RETURN);
    PumpUntil([&] { return !g.EditorShowing(); });
    SetFocus(win32::HandleOf(w.form.edtSearchFor));
    Pump();
    const Shot s = Take(w.grid);
    auto col = [](int index) { return GetSysColor(index); };
    struct Probe {
        const char* what;
        RECT area;
        COLORREF background, text;
    };
    const Probe probes[] = {
        {"a data cell", Inner(w.grid, 1, 2), col(COLOR_WINDOW), col(COLOR_WINDOWTEXT)},
        {"a heading", Inner(w.grid, 1, 0), col(COLOR_BTNFACE), col(COLOR_BTNTEXT)},
        {"a row number", Inner(w.grid, 0, 3), col(COLOR_BTNFACE), col(COLOR_BTNTEXT)},
        {"the selected cell", Inner(w.grid, 3, 1), col(COLOR_HIGHLIGHT), col(COLOR_HIGHLIGHTTEXT)},
    };
    for (const Probe& p : probes) {
        // Right and bottom are exclusive, so this is the last pixel inside the area, a corner
        // taken to show background and not text.
        const COLORREF corner = s.At(p.area.right - 1, p.area.bottom - 1);
        Check(corner == p.background, std::string(p.what) + ": background " + Hex(corner) +
                                          ", expected " + Hex(p.background));
        // One pixel in the exact colour is enough, since smoothed letter edges may be mixes of
        // text and background.
        Check(s.Has(p.area, p.text), std::string(p.what) + ": text in " + Hex(p.text));
    }
    RECT c12{};
    win32::GridCellRect(w.grid, 1, 2, &c12);
    // The right edge is exclusive, so x = c12.right is the first pixel past the cell, where the
    // vertical grid line runs.
    Check(s.At(c12.right, c12.top + 3) == col(COLOR_BTNSHADOW),
          "grid line " + Hex(s.At(c12.right, c12.top + 3)));
    CheckNoFixed(s, "enabled grid");

    // The locked grid is grey (its own colour); under high contrast the system's colours win.
    HWND path = win32::HandleOf(w.form.lblPath);
    const Shot label = Take(path);
    RECT all{0, 0, label.w, label.h};
    Check(label.Has(all, RGB(0, 0, 255)), "the path label is blue");
    // Stands in for the system's answer about high contrast, and is set before the click so that
    // the locked grid is painted under it.
    win32::HighContrastSeam = [] { return true; };
    w.form.btnSave.Click();
    Pump();
    const Shot locked = Take(w.grid);
    const RECT cell = Inner(w.grid, 1, 2);
    Check(locked.At(cell.right - 1, cell.bottom - 1) == col(COLOR_WINDOW),
          "locked grid under high contrast: background " +
              Hex(locked.At(cell.right - 1, cell.bottom - 1)));
    Check(locked.Has(cell, col(COLOR_GRAYTEXT)), "locked grid: text in grey text");
    CheckNoFixed(locked, "locked grid under high contrast");
    const Shot hcLabel = Take(path);
    Check(hcLabel.Has(all, col(COLOR_WINDOWTEXT)) && !hcLabel.Has(all, RGB(0, 0, 255)),
          "the path label under high contrast: window text, no blue");
    win32::HighContrastSeam = [] { return false; };
    // The same locked grid, repainted by Take with the answer now no: its own grey must come back.
    const Shot plain = Take(w.grid);
    Check(plain.At(cell.right - 1, cell.bottom - 1) == RGB(192, 192, 192),
          "locked grid without high contrast: its own grey " +
              Hex(plain.At(cell.right - 1, cell.bottom - 1)));
    win32::HighContrastSeam = nullptr;
    std::printf("%s\n", failures ? "FAILED" : "PASSED");
    return failures ? 1 : 0;
}

// Writes the colour set into the user's colour settings, runs the check in a new process (colours
// are read when a process starts) and puts the settings back as they were.
int Colours(const char* self) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Colors", 0, nullptr, 0,
                        KEY_READ | KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        std::printf("FAIL: cannot open the colour settings\n");
        return 1;
    }
    // Holds only the values that were there before. A colour missing from it is deleted at the end
    // instead of being written back.
    std::map<std::string, std::string> saved;
    for (const SysColour& c : kColours) {
        char buf[64] = "";
        DWORD size = sizeof buf, type = 0;
        if (RegQueryValueExA(key, c.name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) ==
                ERROR_SUCCESS &&
            type == REG_SZ)
            saved[c.name] = buf;
        // The settings hold colours as decimal text, so RGB(0, 0, 96) is written as "0 0 96".
        const std::string v =
            Str(GetRValue(c.rgb)) + " " + Str(GetGValue(c.rgb)) + " " + Str(GetBValue(c.rgb));
        RegSetValueExA(key, c.name, 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                       static_cast<DWORD>(v.size() + 1));
    }
    // The quotes keep a program path with blanks in one piece. The argument makes main run
    // ColoursChild.
    std::string cmd = std::string("\"") + self + "\" colours-child";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    // Starts as a failure, so a process that cannot be started is not taken for a pass.
    DWORD code = 1;
    if (CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                       &pi)) {
        // The settings must keep the test colours until the other process has finished, so there
        // is no time limit here.
        WaitForSingleObject(pi.hProcess, INFINITE);
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    } else {
        std::printf("FAIL: cannot start the check: %lu\n", GetLastError());
    }
    // Reached whether or not the process could be started, so the user's colours are put back in
    // both cases.
    for (const SysColour& c : kColours) {
        const auto it = saved.find(c.name);
        if (it == saved.end())
            RegDeleteValueA(key, c.name);
        else
            RegSetValueExA(key, c.name, 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(it->second.c_str()),
                           static_cast<DWORD>(it->second.size() + 1));
    }
    RegCloseKey(key);
    std::printf("%s\n", code == 0 ? "PASSED" : "FAILED");
    return code == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    // With "colours" this process only prepares the settings and starts itself again with
    // "colours-child"; the second word is meant for that call alone.
    if (argc > 1 && std::string(argv[1]) == "colours") return Colours(argv[0]);
    if (argc > 1 && std::string(argv[1]) == "colours-child") return ColoursChild();
    Application.Initialize();
    Application.SetTitle("KNVUtil");
    {
        // 200 texts give far more rows than fit, which the checks of scrolling, of End and of the
        // rows in view need.
        Window w(200);
        // The checks share one window, so their order counts. CheckTree needs it freshly opened,
        // CheckScrollBar needs row 8 without a value of its own, and CheckDisabled locks the grid
        // for good.
        CheckTree(w);
        CheckEvents(w);
        CheckScrollBar(w);
        CheckColourChangeRepaints(w);
        CheckReadOut(w);
        CheckFailuresStayInside(w);
        CheckWindowDisabled(w);
        CheckDisabled(w);
        // Done inside the block, while the grid behind these objects still exists; the window is
        // destroyed at the closing brace.
        for (IAccessible* a : held)
            a->Release();
        held.clear();
    }
    std::printf("%s\n", failures ? "FAILED" : "PASSED");
    return failures ? 1 : 0;
}
