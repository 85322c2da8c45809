// The grid's geometry (visible rows at a given height and dpi, top row limits) and its cell store.
#include "toolkit/StringGrid.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace knv;

namespace {

struct GeometryCase {
    int rows, rowHeight, dpi, clientHeight, askTop;
    int fit, top, visible, rowPx;
};

// Row pitch is the scaled row height plus one pixel of grid line; the heading row takes one.
const GeometryCase kGeometry[] = {
    {22, 17, 96, 198, 1, 10, 1, 10, 17},       // 11 pitches of 18: heading plus 10 rows
    {22, 17, 96, 197, 1, 9, 1, 9, 17},         // one pixel short: the tenth row is partial
    {22, 17, 144, 198, 1, 6, 1, 6, 26},        // 1.5x: pitch 27
    {22, 17, 96, 198, 50, 10, 12, 10, 17},     // top clamps to the last full page
    {22, 17, 96, 198, 0, 10, 1, 10, 17},       // top never enters the fixed row
    {22, 17, 96, 2000, 5, 110, 1, 21, 17},     // everything fits: top stays 1
    {22, 17, 96, 0, 7, 21, 1, 21, 17},         // no height reported: all rows count as visible
    {502, 17, 96, 378, 9999, 20, 482, 20, 17}, // long list: last page starts at 482
};

void PrintTo(const GeometryCase& c, std::ostream* os) {
    *os << c.rows << " rows of " << c.rowHeight << " at " << c.dpi << " dpi, height "
        << c.clientHeight << ", top asked " << c.askTop;
}

class GridGeometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(GridGeometry, VisibleRowsAndTopRow) {
    const GeometryCase& c = GetParam();
    TStringGrid g(nullptr, "g");
    g.SetRowCount(c.rows);
    g.SetDefaultRowHeight(c.rowHeight);
    g.SetDpi(c.dpi);
    g.SetClientHeight(c.clientHeight);
    g.SetTopRow(c.askTop);
    EXPECT_EQ(g.RowHeightPx(), c.rowPx);
    EXPECT_EQ(g.FitRowCount(), c.fit);
    EXPECT_EQ(g.TopRow(), c.top);
    EXPECT_EQ(g.VisibleRowCount(), c.visible);
}

INSTANTIATE_TEST_SUITE_P(All, GridGeometry, ::testing::ValuesIn(kGeometry));

TEST(GridCells, ResizeKeepsSurvivingTextsAndOutOfRangeReadsEmpty) {
    TStringGrid g(nullptr, "g");
    g.SetColCount(4);
    g.SetRowCount(10);
    g.SetCells(3, 2, "keep");
    g.SetCells(3, 9, "drop");
    g.SetRowCount(5);
    g.SetRowCount(10);
    EXPECT_EQ(g.Cells(3, 2), "keep");
    EXPECT_EQ(g.Cells(3, 9), "");
    EXPECT_EQ(g.Cells(4, 2), "");
    EXPECT_EQ(g.Cells(-1, 0), "");
    g.SetCells(7, 7, "ignored");
    EXPECT_EQ(g.Cells(7, 7), "");
}

// A cell that was given a text (SetCells, the editor) shows it, even an empty one; the others
// show the source's text while their row and column exist, the editor included.
TEST(GridCells, SourceFillsTheCellsThatHaveNoTextOfTheirOwn) {
    TStringGrid g(nullptr, "g");
    g.SetColCount(4);
    g.SetRowCount(10);
    g.SetCellSource([](int c, int r) { return std::to_string(c) + "," + std::to_string(r); });
    EXPECT_EQ(g.Cells(1, 2), "1,2");
    EXPECT_EQ(g.Cells(4, 2), "");
    g.SetCells(3, 2, "typed");
    g.SetCells(3, 3, "");
    EXPECT_EQ(g.Cells(3, 2), "typed");
    EXPECT_EQ(g.Cells(3, 3), "");
    g.SetColCount(3);
    g.SetColCount(4);
    EXPECT_EQ(g.Cells(3, 2), "3,2");
    g.SetCells(1, 8, "given");
    g.SetRowCount(5);
    EXPECT_EQ(g.Cells(1, 8), "");
    g.SetRowCount(10);
    EXPECT_EQ(g.Cells(1, 8), "1,8");

    g.SetCol(3);
    g.SetRow(4);
    TKey f2 = 113;
    ASSERT_TRUE(g.KeyDown(f2, {}));
    ASSERT_TRUE(g.EditorShowing());
    EXPECT_EQ(g.EditorText(), "3,4");
    g.ClearCells();
    EXPECT_EQ(g.EditorText(), "");
    EXPECT_EQ(g.Cells(1, 2), "");
    g.SetCellSource([](int, int) { return std::string("again"); });
    EXPECT_EQ(g.EditorText(), "again");
    EXPECT_EQ(g.Cells(0, 0), "again");
}

TEST(GridCells, ColumnWidthsScaleWithDpi) {
    TStringGrid g(nullptr, "g");
    g.SetColCount(4);
    g.SetColWidths(1, 400);
    g.SetColWidths(2, 35);
    g.SetDpi(144);
    EXPECT_EQ(g.ColWidthPx(1), 600);
    EXPECT_EQ(g.ColWidthPx(2), 53); // 52.5 rounds up
    EXPECT_EQ(g.ColWidths(2), 35);
}

// Columns 40, 400, 50 and 400 wide at 96 dpi (894 pixels with their grid lines), columns 1 and 3
// giving way in that order down to GiveWayMinWidth; the shown widths of all four.
TEST(GridCells, ColumnsGiveWayInOrderWhenWiderThanTheClientArea) {
    struct Case {
        int dpi, client;
        int shown[4];
    };
    const Case cases[] = {
        {96, 0, {40, 400, 50, 400}},      // no window yet: every column keeps its width
        {96, 1000, {40, 400, 50, 400}},   // all fit
        {96, 894, {40, 400, 50, 400}},    // exactly
        {96, 893, {40, 399, 50, 400}},    // one pixel short: Source Text gives it
        {96, 600, {40, 106, 50, 400}},    // Source Text alone gives way
        {96, 400, {40, 80, 50, 226}},     // Source Text at its least, then New Value
        {96, 200, {40, 80, 50, 80}},      // both at their least: the rest scrolls
        {144, 1250, {60, 511, 75, 600}},  // 150 %: 1339 wide
        {144, 900, {60, 161, 75, 600}},   // 439 too wide, all of it from Source Text
        {192, 1250, {80, 266, 100, 800}}, // 200 %: 1784 wide
        {120, 1250, {50, 500, 63, 500}},  // 125 %: 1117 wide, fits
    };
    for (const Case& c : cases) {
        TStringGrid g(nullptr, "g");
        g.SetColCount(4);
        const int widths[] = {40, 400, 50, 400};
        for (int col = 0; col < 4; ++col)
            g.SetColWidths(col, widths[col]);
        g.SetGiveWayCols({1, 3});
        g.SetDpi(c.dpi);
        g.SetClientWidth(c.client);
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(g.ColWidthPx(col), c.shown[col])
                << c.dpi << " dpi, " << c.client << " px, column " << col;
        EXPECT_EQ(g.ColWidths(1), 400) << "the width set stays";
    }
}

// A column the user sizes has the width chosen and gives way no more; the next one does.
TEST(GridCells, AColumnTheUserSizesKeepsItsWidth) {
    TStringGrid g(nullptr, "g");
    g.SetColCount(4);
    const int widths[] = {40, 400, 50, 400};
    for (int col = 0; col < 4; ++col)
        g.SetColWidths(col, widths[col]);
    g.SetGiveWayCols({1, 3});
    g.SetClientWidth(600);
    ASSERT_EQ(g.ColWidthPx(1), 106);
    g.SizeColumn(1, 500);
    EXPECT_EQ(g.ColWidthPx(1), 500);
    EXPECT_EQ(g.ColWidthPx(3), 80); // 994 - 600 = 394 too wide: New Value gives what it can
}

TEST(GridCells, PlatformIsToldWhenTheEditorOrViewChanges) {
    TStringGrid g(nullptr, "g");
    int editor = 0, view = 0;
    g.OnEditorChanged = [&] { ++editor; };
    g.OnViewChanged = [&] { ++view; };
    TKey enter = 13;
    g.KeyDown(enter, {});
    EXPECT_EQ(editor, 1);
    EXPECT_TRUE(g.EditorShowing());
    g.EditorTextChanged("x");
    EXPECT_EQ(editor, 1) << "the platform's own change needs no reload";
    EXPECT_EQ(g.Cells(1, 1), "x");
    view = 0;
    g.KeyDown(enter, {});
    EXPECT_EQ(editor, 2);
    EXPECT_FALSE(g.EditorShowing());
    EXPECT_GT(view, 0);
}

// What assistive technology is told: a commit that changed the cell, a refill, editable cells.
// A cell holds one line: the control characters of a text put into the editor become blanks.
TEST(GridCells, EditorTextTakesNoControlCharacter) {
    TStringGrid g(nullptr, "g");
    std::string stored;
    g.OnSetEditText = [&](TControl*, int, int, const std::string& text) { stored = text; };
    int editor = 0;
    g.OnEditorChanged = [&] { ++editor; };
    TKey enter = 13;
    g.KeyDown(enter, {});
    editor = 0;
    g.EditorTextChanged(std::string("Standesamt\tBonn\a\r\n\0x", 20), 20);
    EXPECT_EQ(editor, 1) << "the platform shows the blanks";
    const std::string expected = "Standesamt Bonn    x";
    EXPECT_EQ(g.EditorText(), expected);
    EXPECT_EQ(g.Cells(1, 1), expected);
    EXPECT_EQ(stored, expected);
}

TEST(GridCells, CommitNoticeOnlyForAChangedText) {
    struct Case {
        const char* what;
        const char* typed; // nullptr: the editor is closed as it opened
        bool notice;
    };
    const Case cases[] = {{"typed text", "new", true},
                          {"text typed back to what it was", "old", false},
                          {"nothing typed", nullptr, false}};
    for (const Case& c : cases) {
        TStringGrid g(nullptr, "g");
        g.SetCells(1, 1, "old");
        std::vector<std::pair<int, int>> notices;
        g.OnCellCommitted = [&](int col, int row) { notices.emplace_back(col, row); };
        TKey key = 13;
        g.KeyDown(key, {});
        if (c.typed) g.EditorTextChanged(c.typed);
        EXPECT_TRUE(notices.empty()) << c.what << ": nothing is committed while typing";
        key = 40; // Down: the move closes the editor
        g.KeyDown(key, {});
        std::vector<std::pair<int, int>> want;
        if (c.notice) want.emplace_back(1, 1);
        EXPECT_EQ(notices, want) << c.what;
    }
}

TEST(GridCells, ScrollClosesTheEditorWithItsText) {
    TStringGrid g(nullptr, "g");
    g.SetRowCount(40);
    g.SetClientHeight(100);
    std::vector<std::string> set;
    g.OnSetEditText = [&](TControl*, int, int, const std::string& t) {
        set.push_back(t + (g.EditorMode() ? " on" : " off"));
    };
    TKey f2 = 113;
    g.KeyDown(f2, {});
    g.EditorTextChanged("typed");
    set.clear();
    g.ViewScrolled();
    EXPECT_FALSE(g.EditorShowing());
    EXPECT_FALSE(g.EditorMode());
    EXPECT_EQ(set, std::vector<std::string>{"typed off"});
    EXPECT_EQ(g.Cells(1, 1), "typed");
    g.ViewScrolled(); // nothing open: nothing to say
    EXPECT_EQ(set.size(), 1u);
}

TEST(GridCells, FillCountGrowsWithEveryReplacementOfTheCells) {
    TStringGrid g(nullptr, "g");
    const unsigned start = g.FillCount();
    g.SetCells(1, 1, "a"); // one cell is not a fill
    EXPECT_EQ(g.FillCount(), start);
    g.ClearCells();
    EXPECT_EQ(g.FillCount(), start + 1);
    g.SetCellSource([](int, int) { return std::string("s"); });
    EXPECT_EQ(g.FillCount(), start + 2);
}

TEST(GridCells, EditableCells) {
    TStringGrid g(nullptr, "g");
    g.SetColCount(4);
    struct Case {
        int col, row;
        bool plain, onlyCol3, editingOff;
    };
    const Case cases[] = {{0, 1, false, false, false}, {1, 0, false, false, false},
                          {1, 1, true, false, false},  {3, 2, true, true, false},
                          {4, 1, false, false, false}, {3, 9, false, false, false}};
    for (const Case& c : cases) {
        g.CellEditable = nullptr;
        g.Options.Editing = true;
        EXPECT_EQ(g.IsCellEditable(c.col, c.row), c.plain) << c.col << "," << c.row;
        g.CellEditable = [](int col, int) { return col == 3; };
        EXPECT_EQ(g.IsCellEditable(c.col, c.row), c.onlyCol3) << c.col << "," << c.row;
        g.Options.Editing = false;
        EXPECT_EQ(g.IsCellEditable(c.col, c.row), c.editingOff) << c.col << "," << c.row;
    }
}

} // namespace

TEST(GridHeadings, AClickOnAHeadingIsReportedAfterTheEditorEnds) {
    TStringGrid g(nullptr, "g");
    g.SetColCount(4);
    g.SetRowCount(5);
    std::vector<std::string> events;
    g.OnHeadingClick = [&](TControl*, int col) {
        events.push_back("heading " + std::to_string(col));
    };
    g.OnSetEditText = [&](TControl*, int, int, const std::string& t) {
        events.push_back("set " + t + (g.EditorMode() ? " (mode on)" : ""));
    };
    g.SetCol(3);
    g.KeyChar('x'); // the editor opens on (3, 1)
    ASSERT_TRUE(g.EditorShowing());
    const struct {
        int col, row;
        std::vector<std::string> expected;
    } clicks[] = {
        {2, 0, {"set x (mode on)", "heading 2"}}, // the editor ends first
        {1, 0, {"heading 1"}},
        {0, 0, {}}, // the row-number column's heading is no heading of a column
        {0, 2, {}}, // a row number
        {4, 0, {}}, // outside the grid
    };
    for (const auto& c : clicks) {
        events.clear();
        g.MouseDown(c.col, c.row);
        EXPECT_EQ(events, c.expected) << c.col << "," << c.row;
    }
    // Starting to size a column ends the editor too, but is no click on a heading.
    g.KeyChar('y');
    events.clear();
    g.ColumnSizingStarted();
    EXPECT_EQ(events, (std::vector<std::string>{"set y (mode on)"}));
    EXPECT_FALSE(g.EditorShowing());
    // A disabled grid takes no clicks.
    g.SetEnabled(false);
    events.clear();
    g.MouseDown(2, 0);
    EXPECT_TRUE(events.empty());
}

TEST(GridHeadings, OneColumnShowsTheSortArrowAndTheViewIsToldOfEachChange) {
    TStringGrid g(nullptr, "g");
    g.SetColCount(4);
    int views = 0;
    g.OnViewChanged = [&] { ++views; };
    EXPECT_EQ(g.SortCol(), -1);
    struct Step {
        int col;
        TSortMark mark;
        int sortCol;  // the column that shows an arrow afterwards
        bool changed; // the view is told
    };
    const Step steps[] = {
        {1, TSortMark::Ascending, 1, true},  {1, TSortMark::Ascending, 1, false},
        {2, TSortMark::Descending, 2, true}, {2, TSortMark::Ascending, 2, true},
        {3, TSortMark::None, -1, true},      {-1, TSortMark::Descending, -1, false},
        {0, TSortMark::Descending, 0, true},
    };
    for (const Step& s : steps) {
        const int before = views;
        g.SetSortMark(s.col, s.mark);
        EXPECT_EQ(g.SortCol(), s.sortCol) << s.col;
        EXPECT_EQ(views - before, s.changed ? 1 : 0) << s.col;
        for (int c = -1; c <= 4; ++c)
            EXPECT_EQ(g.SortMark(c), s.sortCol >= 0 && c == s.sortCol ? s.mark : TSortMark::None)
                << "column " << c << " after " << s.col;
    }
}

// What a paste into the cell editor leaves: one line, each line break one blank.
TEST(PastedLine, OneLineOfText) {
    const std::pair<std::string, std::string> cases[] = {
        {"Find a Grave\r\nMemorial 123", "Find a Grave Memorial 123"},
        {"Find a Grave\nMemorial 123", "Find a Grave Memorial 123"},
        {"Find a Grave\rMemorial 123", "Find a Grave Memorial 123"},
        {"a\r\n\r\nb", "a  b"},
        {"a\n\rb", "a  b"},
        {"tab\there", "tab here"},
        {std::string("nul\0bell\a", 9), "nul bell "},
        {"\r\n", " "},
        {"Pfarramt M\xFCnchen", "Pfarramt M\xFCnchen"},
        {"", ""},
    };
    for (const auto& [pasted, line] : cases)
        EXPECT_EQ(PastedLine(pasted), line) << pasted;
}
