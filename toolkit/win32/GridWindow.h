// The string grid's real window: paints the visible rows, hosts the in-place EDIT and turns
// window messages into the grid's inputs. The grid's behaviour lives in toolkit/StringGrid.
#pragma once

#include "toolkit/StringGrid.h"

#include <functional>
#include <windows.h>

namespace knv::win32 {

// Creates the grid's window as a child of `parent` and installs it as the grid's peer.
HWND CreateGridWindow(knv::TStringGrid& grid, HWND parent, int id);

// The cell's rectangle in the grid window's client coordinates; false when it is not in view.
bool GridCellRect(HWND gridWindow, int col, int row, RECT* r);

// The in-place editor's window (created on first use; nullptr before).
HWND GridEditorWindow(HWND gridWindow);

// Called for every cell a paint draws; lets tests see that only the visible rows are painted.
extern std::function<void(int col, int row)> GridCellPaintHook;

} // namespace knv::win32
