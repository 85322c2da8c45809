// The recording harness around the main window's grid handlers used by the grid's tests.
#include "grid_harness.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

namespace knv::test {

namespace fs = std::filesystem;

std::string Q(const std::string& s) {
    if (s.size() > 20) return "#" + std::to_string(s.size());
    return "'" + s + "'";
}

static std::string Cell(int c, int r) {
    return std::to_string(c) + "," + std::to_string(r);
}

void HarnessModal::ShowMessage(const std::string& text) {
    if (event)
        *event += " msg \"" + text + "\"";
    else if (log)
        log->push_back("message \"" + text + "\"");
}

TModalResult HarnessModal::Confirm(const std::string&) {
    if (log) log->push_back("question");
    return TModalResult::mrNo;
}

bool HarnessModal::BrowseForFolder(TfrmMain&, const std::string&, const std::string&,
                                   std::string& result) {
    result = folder;
    return true;
}

GridHarness::GridHarness() {
    std::random_device rd;
    for (int i = 0;; ++i) {
        dir_ = fs::temp_directory_path() /
               ("knv_grid_" + std::to_string(rd()) + "_" + std::to_string(i));
        if (fs::create_directory(dir_)) break;
    }
    modal.folder = dir_.string() + static_cast<char>(fs::path::preferred_separator);
    modal.log = &log;

    // The window's own handlers, each called inside a recorder.
    auto select = grid.OnSelectCell;
    grid.OnSelectCell = [this, select](TControl* s, int c, int r, bool& canSelect) {
        std::string e = Record("sel " + Cell(c, r), r, [&] { select(s, c, r, canSelect); });
        log.push_back(e + (canSelect ? " ok" : " no"));
    };
    auto mask = grid.OnGetEditMask;
    grid.OnGetEditMask = [this, mask](TControl* s, int c, int r, std::string& m) {
        m = "preset"; // so that a handler that leaves the mask alone shows in the log
        std::string e = Record("mask " + Cell(c, r), r, [&] { mask(s, c, r, m); });
        log.push_back(e + (m.empty() ? "" : " " + Q(m)));
    };
    auto getText = grid.OnGetEditText;
    grid.OnGetEditText = [this, getText](TControl* s, int c, int r, std::string& t) {
        std::string e = Record("get " + Cell(c, r), r, [&] { getText(s, c, r, t); });
        log.push_back(e + " " + Q(t));
    };
    auto setText = grid.OnSetEditText;
    grid.OnSetEditText = [this, setText](TControl* s, int c, int r, const std::string& t) {
        const std::string head =
            "set " + Cell(c, r) + " " + Q(t) + (grid.EditorMode() ? " on" : " off");
        log.push_back(Record(head, r, [&] { setText(s, c, r, t); }));
    };
    for (TMenuItem* item : {&form.mniFileOpen, &form.mniFileClose}) {
        auto click = item->OnClick;
        item->OnClick = [this, click, item](TMenuItem* s) {
            log.push_back("menu " + item->Name);
            click(s);
        };
    }

    form.DoCreate();
    log.clear();
}

GridHarness::~GridHarness() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

// A store can repeat the value already there, so the entries of the pending row and of the
// event's row are marked first; any other entry that changes shows up against the copy.
template <class F> std::string GridHarness::Record(std::string event, int row, F&& call) {
    TStringListEx& list = form.SourceList;
    const int n = list.Count();
    std::vector<std::string> before(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        before[static_cast<std::size_t>(i)] = list.Strings(i);
    static const std::string kMark = "\x01";
    std::vector<int> marked;
    for (int r : {form.LastRow, grid.Row(), row}) {
        if (r < 1 || r > form.RowsShown || list.Sorted()) continue;
        const int i = list.FindName(grid.Cells(1, r));
        if (i < 0 || list.EntryValue(i) == kMark) continue;
        list.StoreValue(list.EntryName(i), kMark);
        marked.push_back(i);
    }
    std::string* outer = modal.event;
    modal.event = &event;
    call();
    modal.event = outer;
    for (int i = 0; i < list.Count() && i < n; ++i) {
        const std::string& was = before[static_cast<std::size_t>(i)];
        const bool isMarked = std::find(marked.begin(), marked.end(), i) != marked.end();
        if (isMarked ? list.EntryValue(i) == kMark : list.Strings(i) == was) {
            if (isMarked) list.SetEntryText(i, was);
            continue;
        }
        const std::string name = list.EntryName(i), value = list.EntryValue(i);
        int at = 0;
        for (int r = 1; r <= form.RowsShown && at == 0; ++r)
            if (grid.Cells(1, r) == name) at = r;
        // A store is shown by the cell text it took; anything but that text cut or padded to 60
        // characters is shown as it is.
        const std::string cell = grid.Cells(3, at);
        std::string padded = cell.substr(0, 60);
        padded.resize(60, ' ');
        event += " store(" + std::to_string(at) + "," +
                 (value == padded ? Q(cell) : "!" + Q(value)) + ")";
    }
    return event;
}

void GridHarness::Open(int entries) {
    // 70-byte records: marks that mean nothing (not deleted, not cemetery), the source text's
    // length at offset 8 and its characters from offset 9.
    std::string bytes;
    auto add = [&](const std::string& text) {
        std::string r(70, '\0');
        r[0] = 5;
        r[4] = 7;
        r[8] = static_cast<char>(text.size());
        r.replace(9, text.size(), text);
        bytes += r;
    };
    for (int i = 1; i <= entries; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Src%06d", i);
        add(i == 1 ? std::string(" \t") + name + "  " : name);
    }
    add("");
    std::ofstream(dir_ / "DEATHS.DTA", std::ios::binary | std::ios::trunc) << bytes;
    form.mniFileOpen.Click();
}

static bool ParseKey(std::string s, TKey& key, TShiftState& shift) {
    static const std::map<std::string, TKey> keys = {
        {"Back", 8}, {"Tab", 9},   {"Enter", 13}, {"Esc", 27}, {"PgUp", 33},  {"PgDn", 34},
        {"End", 35}, {"Home", 36}, {"Left", 37},  {"Up", 38},  {"Right", 39}, {"Down", 40},
        {"Del", 46}, {"F2", 113},  {"W", 'W'},    {"O", 'O'}};
    shift = {};
    while (!s.empty() && (s[0] == '^' || s[0] == '+')) {
        (s[0] == '^' ? shift.Ctrl : shift.Shift) = true;
        s.erase(0, 1);
    }
    auto it = keys.find(s);
    if (it == keys.end()) return false;
    key = it->second;
    return true;
}

// Commands: open N, fit N (client height for N rows), key K (to the grid), fkey K (through the
// window: menu shortcuts, key preview, then the focused control), char C, edit TEXT (x*N = N
// times x), click C R, sclick C R, focus (to the Search button), grid (focus back), row N, col N,
// rowcount N, top N, scroll N (the scroll bar moves the view to top row N), cells C R TEXT, fill,
// menu (File/Close clicked), disable, search EXPR (typed into the search box, then the Search
// button focused and clicked), clear (Clear Results likewise). K is a key name with ^ for Ctrl and
// + for Shift.
bool GridHarness::Run(const std::string& script, std::string* error) {
    std::stringstream all(script);
    std::string cmd;
    while (std::getline(all, cmd, ';')) {
        std::stringstream in(cmd);
        std::string op, a;
        int x = 0, y = 0;
        if (!(in >> op)) continue;
        TKey key = 0;
        TShiftState shift;
        bool ok = true;
        if (op == "open" && (in >> x))
            Open(x);
        else if (op == "fit" && (in >> x))
            grid.SetClientHeight((x + 1) * (grid.RowHeightPx() + TStringGrid::GridLineWidth));
        else if (op == "key" && (in >> a) && ParseKey(a, key, shift))
            grid.KeyDown(key, shift);
        else if (op == "fkey" && (in >> a) && ParseKey(a, key, shift))
            form.DispatchKey(key, shift);
        else if (op == "char" && (in >> a) && a.size() == 1)
            grid.KeyChar(a[0]);
        else if (op == "edit") {
            in >> a;
            if (auto star = a.find('*'); star != std::string::npos)
                a = std::string(std::stoi(a.substr(star + 1)), a[0]);
            grid.EditorTextChanged(a);
        } else if ((op == "click" || op == "sclick") && (in >> x >> y)) {
            TShiftState s;
            s.Shift = op == "sclick";
            grid.MouseDown(x, y, s);
        } else if (op == "focus")
            form.btnSearch.SetFocus();
        else if (op == "grid")
            grid.SetFocus();
        else if (op == "row" && (in >> x))
            grid.SetRow(x);
        else if (op == "col" && (in >> x))
            grid.SetCol(x);
        else if (op == "rowcount" && (in >> x))
            grid.SetRowCount(x);
        else if (op == "top" && (in >> x))
            grid.SetTopRow(x);
        else if (op == "scroll" && (in >> x)) {
            grid.ViewScrolled(); // as the grid window does for a move of its scroll bar
            grid.SetTopRow(x);
        } else if (op == "cells" && (in >> x >> y >> a))
            grid.SetCells(x, y, a);
        else if (op == "fill")
            form.FillGrid();
        else if (op == "menu")
            form.mniFileClose.Click();
        else if (op == "disable")
            grid.SetEnabled(false);
        else if (op == "search" && (in >> a)) {
            form.edtSearchFor.SetText(a);
            form.btnSearch.SetFocus();
            form.btnSearch.Click();
        } else if (op == "clear") {
            form.btnClearResults.SetFocus();
            form.btnClearResults.Click();
        } else
            ok = false;
        if (!ok) {
            if (error) *error = "bad command: " + cmd;
            return false;
        }
    }
    return true;
}

std::string GridHarness::State() const {
    std::ostringstream s;
    TGridRect sel = grid.Selection();
    s << "cur=" << Cell(grid.Col(), grid.Row()) << " top=" << grid.TopRow()
      << " mode=" << (grid.EditorMode() ? "on" : "off") << " editor=";
    if (grid.EditorShowing())
        s << Q(grid.EditorText()) << "@" << grid.EditorSelStart() << "+" << grid.EditorSelLength();
    else
        s << "closed";
    s << " pending=" << Cell(form.LastCol, form.LastRow);
    if (sel.Top != sel.Bottom || sel.Left != sel.Right)
        s << " range=" << Cell(sel.Left, sel.Top) << "-" << Cell(sel.Right, sel.Bottom);
    return s.str();
}

std::string GridHarness::Log() const {
    std::string out;
    for (const std::string& e : log)
        out += (out.empty() ? "" : " | ") + e;
    return out;
}

} // namespace knv::test
