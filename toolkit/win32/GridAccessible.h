// The grid as screen readers and magnifiers see it: an IAccessible table whose children are the
// rows in view, each with its cells. The objects are made when a client asks for them, so a grid
// of a million rows holds nothing per row for them.
#pragma once

#include <memory>
#include <windows.h>

namespace knv::win32 {

class GridView;

// What the accessible objects reach the grid through. The view clears it when its window goes;
// a client still holding an object is then told that the object is gone.
struct GridAccessLink {
    GridView* view = nullptr;
};

// The answer to WM_GETOBJECT for OBJID_CLIENT: a new table object handed to the system.
LRESULT GridAccessibleResult(const std::shared_ptr<GridAccessLink>& link, WPARAM wp);

// The child id under which events of the client object name cell (col, row): negative, so that
// it never meets the row children 1..n; 0 where a cell has none (a grid too big to number).
LONG GridCellChildId(int col, int row);

} // namespace knv::win32
