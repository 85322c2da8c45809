// The recording stand-in for the main window used by the grid's tests.
#include "grid_harness.h"

#include <algorithm>
#include <map>
#include <sstream>

namespace knv::test {

std::string Q(const std::string& s) {
    if (s.size() > 20) return "#" + std::to_string(s.size());
    return "'" + s + "'";
}

static std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 32)
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32)
        --e;
    return s.substr(b, e - b);
}

static std::string Cell(int c, int r) {
    return std::to_string(c) + "," + std::to_string(r);
}

GridHarness::GridHarness() {
    grid.SetColCount(4);
    grid.SetRowCount(22);
    grid.SetDefaultRowHeight(17);
    form.KeyPreview = true;
    form.Menu = &menu;
    menu.Items.push_back(&fileClose);
    fileClose.OnClick = [this](TMenuItem*) { log.push_back("menu"); };

    grid.OnSelectCell = [this](TControl*, int c, int r, bool& canSelect) {
        std::string e = "sel " + Cell(c, r);
        if (LastRow > 0 && !GridFilling) e += CommitCell(LastCol, LastRow);
        canSelect = c >= 3 && r <= RowsShown;
        if (canSelect) {
            LastRow = r;
            LastCol = c;
        }
        log.push_back(e + (canSelect ? " ok" : " no"));
    };
    grid.OnGetEditMask = [this](TControl*, int c, int r, std::string& mask) {
        mask.clear();
        log.push_back("mask " + Cell(c, r));
    };
    grid.OnGetEditText = [this](TControl*, int c, int r, std::string& text) {
        if (text.empty()) text = Trim(grid.Cells(1, r));
        log.push_back("get " + Cell(c, r) + " " + Q(text));
    };
    grid.OnSetEditText = [this](TControl*, int c, int r, const std::string& text) {
        std::string e = "set " + Cell(c, r) + " " + Q(text) + (grid.EditorMode() ? " on" : " off");
        status = std::to_string(60 - static_cast<int>(text.size())) + " characters remaining.";
        if (text.size() > 60)
            e += " msg";
        else if (!grid.EditorMode() && !GridFilling)
            e += CommitCell(c, r);
        log.push_back(e);
    };
    form.OnKeyDown = [this](TControl*, TKey& key, TShiftState) {
        if (!grid.Enabled() || grid.EditorMode()) return;
        if (key == 36) {
            grid.SetTopRow(1);
            grid.SetRow(1);
            grid.SetCol(3);
        } else if (key == 35) {
            const int top = grid.RowCount() - grid.VisibleRowCount();
            grid.SetTopRow(top);
            grid.SetRow(grid.TopRow());
            grid.SetCol(3);
        }
    };

    // The window as created: reset grid, no pending cell, grid disabled until data is opened.
    ResetGrid();
    LastRow = LastCol = 0;
    grid.SetEnabled(false);
}

// Stores nothing for a cell that is not editable; the log shows what would be stored.
std::string GridHarness::CommitCell(int c, int r) {
    if (c != 3 || r < 1 || r > RowsShown) return "";
    return " store(" + std::to_string(r) + "," + Q(grid.Cells(c, r)) + ")";
}

void GridHarness::ResetGrid() {
    GridFilling = true;
    for (int c = 0; c < grid.ColCount(); ++c)
        for (int r = 0; r < grid.RowCount(); ++r)
            grid.SetCells(c, r, "");
    grid.SetFixedCols(1);
    grid.SetFixedRows(1);
    const int widths[] = {40, 400, 35, 400};
    const char* heads[] = {" ", "Source Text", "Count", "New Value"};
    for (int c = 0; c < 4; ++c) {
        grid.SetColWidths(c, widths[c]);
        grid.SetCells(c, 0, heads[c]);
    }
    grid.SetRowCount(std::max(static_cast<int>(names.size()) + 2, 22));
    grid.SetRow(1);
    grid.SetCol(3);
    RowsShown = 0;
    GridFilling = false;
}

void GridHarness::FillGrid() {
    ResetGrid();
    GridFilling = true;
    int n = 0;
    for (const std::string& name : names) {
        ++n;
        grid.SetCells(0, n, std::to_string(n));
        grid.SetCells(1, n, name);
        grid.SetCells(2, n, "1");
        grid.SetCells(3, n, "");
    }
    grid.SetRowCount(std::max(n + 2, 22));
    grid.SetRow(1);
    grid.SetCol(3);
    GridFilling = false;
    RowsShown = n;
}

void GridHarness::Open(int entries) {
    names.clear();
    for (int i = 1; i <= entries; ++i)
        names.push_back(i == 1 ? " \tSrc1  " : "Src" + std::to_string(i));
    ResetGrid();
    FillGrid();
    grid.SetEnabled(true);
    grid.SetRow(1);
    grid.SetCol(3);
}

static bool ParseKey(std::string s, TKey& key, TShiftState& shift) {
    static const std::map<std::string, TKey> keys = {
        {"Back", 8},   {"Tab", 9},   {"Enter", 13}, {"Esc", 27},  {"PgUp", 33},
        {"PgDn", 34},  {"End", 35},  {"Home", 36},  {"Left", 37}, {"Up", 38},
        {"Right", 39}, {"Down", 40}, {"Del", 46},   {"F2", 113},  {"W", 'W'}};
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

// Commands: open N, fit N (client height for N rows), key K, fkey K (through the form: menu,
// key preview, then the grid), char C, edit TEXT (x*N = N times x), click C R, sclick C R,
// focus (to the button), grid (focus back), row N, col N, rowcount N, top N, cells C R TEXT,
// fill, disable. K is a key name with ^ for Ctrl and + for Shift.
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
            button.SetFocus();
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
        else if (op == "cells" && (in >> x >> y >> a))
            grid.SetCells(x, y, a);
        else if (op == "fill")
            FillGrid();
        else if (op == "disable")
            grid.SetEnabled(false);
        else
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
    s << " pending=" << Cell(LastCol, LastRow);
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
