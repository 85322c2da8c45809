// Any sequence of keys, clicks, typed text, focus changes, scroll bar moves and refills on the
// main window's grid with the window's own handlers: the current cell is always one the window
// allows, an open editor is always on the current cell and no scroll leaves one open, every event
// names a cell of the grid, and user input while the grid holds no data (disabled) raises no
// event outside the window's own rebuilds. Input goes where Windows sends it: keys and typed text
// to the focused control, a click to an enabled grid, which takes the focus.
#include "grid_harness.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace knv;

namespace {

void Require(bool ok, const char* what, const knv::test::GridHarness& h) {
    if (ok) return;
    std::fprintf(stderr, "fuzz_grid: %s\nstate: %s\nlog: %s\n", what, h.State().c_str(),
                 h.Log().c_str());
    std::abort();
}

// Reads the input a byte at a time; 0 once it is used up.
struct TBytes {
    const std::uint8_t* p;
    std::size_t n;
    std::uint8_t Next() {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
};

bool InGrid(const TStringGrid& g, int c, int r) {
    return c >= g.FixedCols() && c < g.ColCount() && r >= g.FixedRows() && r < g.RowCount();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    knv::test::GridHarness h;
    TStringGrid& g = h.grid;
    const char* badEvent = nullptr;
    // Events outside a rebuild: a menu shortcut may rebuild the grid without data, which asks for
    // cells itself.
    std::size_t gridEvents = 0;
    // Every event must name a cell of the grid outside the fixed row and column; the editor's
    // events name the editor's cell.
    auto select = g.OnSelectCell;
    g.OnSelectCell = [&](TControl* s, int c, int r, bool& can) {
        if (!h.form.GridFilling) ++gridEvents;
        if (!InGrid(g, c, r)) badEvent = "selection request outside the grid";
        select(s, c, r, can);
    };
    auto getText = g.OnGetEditText;
    g.OnGetEditText = [&](TControl* s, int c, int r, std::string& t) {
        ++gridEvents;
        if (!InGrid(g, c, r) || c != g.Col() || r != g.Row())
            badEvent = "editor load for a cell that is not the current one";
        getText(s, c, r, t);
    };
    auto setText = g.OnSetEditText;
    g.OnSetEditText = [&](TControl* s, int c, int r, const std::string& t) {
        ++gridEvents;
        if (!InGrid(g, c, r)) badEvent = "edit notification outside the grid";
        setText(s, c, r, t);
    };

    static const TKey keys[] = {8, 9, 13, 27, 33, 34, 35, 36, 37, 38, 39, 40, 46, 113, 'W', 'A'};
    TBytes in{data, size};
    while (in.n > 0) {
        const std::uint8_t op = in.Next();
        const std::size_t eventsBefore = gridEvents;
        const bool noData = !g.Enabled();
        const bool gridFocused = h.form.ActiveControl() == &g;
        bool userInput = true;
        switch (op % 12) {
        case 0:
            h.Open(in.Next() % 30);
            userInput = false;
            break;
        case 1:
        case 2: {
            const std::uint8_t k = in.Next();
            TKey key = keys[k % (sizeof keys / sizeof keys[0])];
            TShiftState shift;
            shift.Shift = k & 0x40;
            shift.Ctrl = k & 0x80;
            if (op % 12 == 2)
                h.form.DispatchKey(key, shift); // the window's key preview, then the focus
            else if (gridFocused)
                g.KeyDown(key, shift);
            break;
        }
        case 3: {
            const char ch = static_cast<char>(32 + in.Next() % 95);
            if (gridFocused) g.KeyChar(ch);
            break;
        }
        case 4: {
            const int length = in.Next() % 70;
            if (op & 0x80) {
                // A paste of any bytes: one line, as long as what was pasted or shorter (a CR LF
                // is one blank), with no control character left.
                std::string pasted;
                for (int k = 0; k < length && in.n > 0; ++k)
                    pasted += static_cast<char>(in.Next());
                const std::string line = PastedLine(pasted);
                Require(line.size() <= pasted.size(), "a paste grew", h);
                for (char c : line)
                    Require(static_cast<unsigned char>(c) >= 32, "a control character pasted", h);
                if (gridFocused) g.EditorTextChanged(line);
                break;
            }
            const char ch = static_cast<char>('a' + in.Next() % 26);
            if (gridFocused) g.EditorTextChanged(std::string(static_cast<std::size_t>(length), ch));
            break;
        }
        case 5:
        case 6: {
            const int c = in.Next() % g.ColCount();
            const int r = in.Next() % g.RowCount();
            TShiftState shift;
            shift.Shift = op % 12 == 6;
            if (g.CanFocus() && !gridFocused) g.SetFocus();
            g.MouseDown(c, r, shift);
            break;
        }
        case 7:
            if (h.form.btnSearch.CanFocus()) h.form.btnSearch.SetFocus();
            break;
        case 8:
            if (g.CanFocus()) g.SetFocus();
            break;
        case 9:
            h.form.FillGrid();
            userInput = false;
            break;
        case 10:
            // Apply Changes as the user presses it: the button takes the focus, then it runs and
            // leaves the grid disabled.
            if (h.form.btnSave.CanFocus()) {
                h.form.btnSave.SetFocus();
                h.form.btnSave.Click();
            }
            break;
        case 11:
            if (op & 0x80) {
                // The scroll bar moves the view, as the grid window passes it on: an open editor
                // is closed (and committed) first, so none is left behind.
                g.ViewScrolled();
                g.SetTopRow(in.Next() % g.RowCount());
                Require(!g.EditorShowing(), "an editor stayed open through a scroll", h);
                break;
            }
            g.SetClientHeight((1 + in.Next() % 40) *
                              (g.RowHeightPx() + TStringGrid::GridLineWidth));
            userInput = false;
            break;
        }
        Require(badEvent == nullptr, badEvent ? badEvent : "", h);
        if (userInput && noData)
            Require(gridEvents == eventsBefore, "input to a grid without data raised an event", h);
        Require(InGrid(g, g.Col(), g.Row()), "the current cell is outside the grid", h);
        const bool untouched = g.Col() == 1 && g.Row() == 1;
        Require(untouched || (g.Col() == 3 && g.Row() <= std::max(h.form.RowsShown, 1)),
                "the current cell is one the window refuses", h);
        if (g.EditorShowing())
            Require(g.EditorCol() == g.Col() && g.EditorRow() == g.Row(),
                    "the editor is open on another cell than the current one", h);
    }
    return 0;
}
