// The grid's IAccessible objects: the table (the grid's client area), its rows in view and their
// cells. Each object is a small value (which row, which cell) over the link to the grid's view;
// every answer is read from the grid when it is asked, so nothing goes stale as the view moves.
#include "toolkit/win32/GridAccessible.h"
#include "toolkit/win32/WindowText.h"

#include "toolkit/win32/GridView.h"
#include "toolkit/win32/Guard.h"

#include <algorithm>
#include <new>
#include <oleacc.h>
#include <string>

namespace knv::win32 {

namespace {

// Cells are numbered row by row in steps of this many, so GridCellChildId and Resolve must share
// it. A cell further right has no such id but is still reached as a child of its row.
constexpr int kCellIdCols = 64; // columns a cell's child id can tell apart

enum class Kind { Table, Row, Cell };

// One element of the tree: the table, a row or a cell.
struct Element {
    Kind kind = Kind::Table;
    // The grid's own indexes, fixed rows and columns included, not places in view. Those a kind
    // has no use for stay -1, since Give compares them too when it looks for the object itself.
    int row = -1, col = -1;
};

// A cell's text as it is read out: a padded cell's without the blanks that pad it, which are no
// part of what the user typed. The cell itself keeps them.
std::string ReadOut(const TStringGrid& g, int col, int row) {
    std::string s = g.Cells(col, row);
    if (g.CellPadded && g.CellPadded(col, row)) {
        // The string is a copy, so only what is read out is trimmed. "ab  " gives end 1 and is cut
        // to 2 characters; a cell of nothing but blanks gives npos and is cut to none.
        const std::size_t end = s.find_last_not_of(' ');
        s.resize(end == std::string::npos ? 0 : end + 1);
    }
    return s;
}

// The client that receives the string frees it. Empty text still gives a string, of length 0, so
// null means that memory ran out, and the callers read it so.
BSTR ToBstr(std::string_view text) {
    const std::wstring w = Widen(text);
    return SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
}

// Counted by its clients: it starts with one reference, which belongs to whoever made it, and
// Release deletes it at none. It shares ownership of the link, not of the view, so it can outlive
// the window, and a method must test View() before it reads the grid.
class Accessible final : public IAccessible {
  public:
    Accessible(std::shared_ptr<GridAccessLink> link, Element e) : link_(std::move(link)), e_(e) {}

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
            IsEqualIID(iid, IID_IAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The new count is kept in a local because refs_ is gone once the object is deleted.
        const LONG n = InterlockedDecrement(&refs_);
        if (n == 0) delete this;
        return static_cast<ULONG>(n);
    }

    // IDispatch: clients use the IAccessible methods directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
        if (!n) return E_POINTER;
        *n = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info) *info = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return E_NOTIMPL;
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override;
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override;
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override;
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override;
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override;
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override;
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* text) override { return None(text); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
        if (topic) *topic = 0;
        return None(file);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* text) override {
        return None(text);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override;
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override;
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT, BSTR* text) override {
        return None(text);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accLocation(long* x, long* y, long* w, long* h,
                                          VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accNavigate(long dir, VARIANT start, VARIANT* end) override;
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT) override { return DISP_E_MEMBERNOTFOUND; }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

  private:
    ~Accessible() = default;

    static HRESULT None(BSTR* text) {
        if (!text) return E_POINTER;
        *text = nullptr;
        return DISP_E_MEMBERNOTFOUND;
    }
    GridView* View() const { return link_->view; }
    // The element a child argument names, seen from this object.
    HRESULT Resolve(const VARIANT& child, Element* e) const;
    bool Valid(const Element& e) const;
    IDispatch* New(Element e) const { return new (std::nothrow) Accessible(link_, e); }
    // Hands an element back in a VARIANT: this object itself as CHILDID_SELF, any other as an
    // object of its own.
    HRESULT Give(const Element& e, VARIANT* out) const;
    RECT ClientRectOf(const Element& e) const;

    LONG refs_ = 1;
    std::shared_ptr<GridAccessLink> link_;
    Element e_;
};

// Elements hold indexes, so a client may keep one while the grid shrinks: row 9 is refused once
// RowCount is 5. Being scrolled out of view does not make an element invalid. View() must have
// been tested before the call.
bool Accessible::Valid(const Element& e) const {
    const TStringGrid& g = View()->grid_;
    switch (e.kind) {
    case Kind::Table:
        return true;
    case Kind::Row:
        return e.row >= 0 && e.row < g.RowCount();
    case Kind::Cell:
        return e.row >= 0 && e.row < g.RowCount() && e.col >= 0 && e.col < g.ColCount();
    }
    return false;
}

// Reads the id by what this object is. 0 is the object itself; under the table 1..n are the rows
// in view from the top and negative numbers are cells; under a row 1..ColCount are its cells. A
// cell has no children, so any other id is refused there. After a scroll the same positive id
// under the table names another row.
HRESULT Accessible::Resolve(const VARIANT& child, Element* e) const {
    if (!View()) return CO_E_OBJNOTCONNECTED;
    if (child.vt != VT_I4) return E_INVALIDARG;
    const long id = child.lVal;
    if (id == CHILDID_SELF) {
        *e = e_;
        return Valid(e_) ? S_OK : E_INVALIDARG;
    }
    const GridView& v = *View();
    if (e_.kind == Kind::Table && id > 0) {
        // With one fixed row and TopRow 10, id 3 is place 2 and so row 10 + 2 - 1 = 11; a place
        // past the last row in view gives -1.
        const int row = v.ShownRow(static_cast<int>(id - 1));
        if (row < 0) return E_INVALIDARG;
        *e = {Kind::Row, row, -1};
        return S_OK;
    }
    if (e_.kind == Kind::Table && id < 0) {
        // Undoes GridCellChildId: -132 gives n = 131, which is row 131 / 64 = 2 and column 131 %
        // 64 = 3.
        const long n = -id - 1;
        *e = {Kind::Cell, static_cast<int>(n / kCellIdCols), static_cast<int>(n % kCellIdCols)};
        // A column the grid lacks is caught here: with 5 columns, -10 gives n = 9 and so column 9.
        // Unlike a row's id, a cell's may name one that is out of view.
        return Valid(*e) ? S_OK : E_INVALIDARG;
    }
    if (e_.kind == Kind::Row && id > 0 && id <= v.grid_.ColCount()) {
        *e = {Kind::Cell, e_.row, static_cast<int>(id - 1)};
        return S_OK;
    }
    return E_INVALIDARG;
}

// Callers have run VariantInit on out, so a failure leaves it empty. The new object's one
// reference goes to the client with the variant.
HRESULT Accessible::Give(const Element& e, VARIANT* out) const {
    if (e.kind == e_.kind && e.row == e_.row && e.col == e_.col) {
        out->vt = VT_I4;
        out->lVal = CHILDID_SELF;
        return S_OK;
    }
    IDispatch* d = New(e);
    if (!d) return E_OUTOFMEMORY;
    out->vt = VT_DISPATCH;
    out->pdispVal = d;
    return S_OK;
}

HRESULT Accessible::get_accParent(IDispatch** parent) {
    return ComGuarded([&]() -> HRESULT {
        if (!parent) return E_POINTER;
        *parent = nullptr;
        if (!View()) return CO_E_OBJNOTCONNECTED;
        // No object keeps a pointer to its parent: row and table are made anew from the indexes,
        // so two calls give two objects for the same row. Above the table comes the system's
        // object for the window.
        switch (e_.kind) {
        case Kind::Table:
            return AccessibleObjectFromWindow(View()->hwnd_, static_cast<DWORD>(OBJID_WINDOW),
                                              IID_IDispatch, reinterpret_cast<void**>(parent));
        case Kind::Row:
            *parent = New({Kind::Table, -1, -1});
            break;
        case Kind::Cell:
            *parent = New({Kind::Row, e_.row, -1});
            break;
        }
        return *parent ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT Accessible::get_accChildCount(long* count) {
    return ComGuarded([&]() -> HRESULT {
        if (!count) return E_POINTER;
        *count = 0;
        if (!View()) return CO_E_OBJNOTCONNECTED;
        // The table counts the rows in view, not RowCount, to match the ids 1..n that Resolve
        // takes. A cell keeps the 0 set above.
        if (e_.kind == Kind::Table) *count = View()->ShownRowCount();
        if (e_.kind == Kind::Row) *count = View()->grid_.ColCount();
        return S_OK;
    });
}

HRESULT Accessible::get_accChild(VARIANT child, IDispatch** out) {
    return ComGuarded([&]() -> HRESULT {
        if (!out) return E_POINTER;
        *out = nullptr;
        Element e;
        if (HRESULT hr = Resolve(child, &e); FAILED(hr)) return hr;
        // Resolve accepts the object's own id, but an object is not its own child. Negative ids do
        // pass, which is how a client gets from an event's child id to the cell.
        if (child.lVal == CHILDID_SELF) return E_INVALIDARG;
        *out = New(e);
        return *out ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT Accessible::get_accName(VARIANT child, BSTR* name) {
    return ComGuarded([&]() -> HRESULT {
        if (!name) return E_POINTER;
        *name = nullptr;
        Element e;
        if (HRESULT hr = Resolve(child, &e); FAILED(hr)) return hr;
        const GridView& v = *View();
        switch (e.kind) {
        case Kind::Table: {
            // A caption longer than 255 characters is cut to fit. Without a caption the table has
            // no name: S_FALSE and a null string.
            char text[256] = "";
            GetWindowTextA(v.hwnd_, text, sizeof text);
            if (!text[0]) return S_FALSE;
            *name = ToBstr(text);
            break;
        }
        // The number is the grid's own index, so it stays with the row as the view scrolls; with
        // one fixed row, the first row under the heading is "Row 1".
        case Kind::Row:
            *name = ToBstr("Row " + std::to_string(e.row));
            break;
        case Kind::Cell:
            *name = ToBstr(ReadOut(v.grid_, e.col, e.row));
            break;
        }
        return *name ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT Accessible::get_accValue(VARIANT child, BSTR* value) {
    return ComGuarded([&]() -> HRESULT {
        if (!value) return E_POINTER;
        *value = nullptr;
        Element e;
        if (HRESULT hr = Resolve(child, &e); FAILED(hr)) return hr;
        if (e.kind != Kind::Cell) return DISP_E_MEMBERNOTFOUND;
        *value = ToBstr(ReadOut(View()->grid_, e.col, e.row));
        return *value ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT Accessible::get_accDescription(VARIANT child, BSTR* text) {
    return ComGuarded([&]() -> HRESULT {
        if (!text) return E_POINTER;
        *text = nullptr;
        Element e;
        if (HRESULT hr = Resolve(child, &e); FAILED(hr)) return hr;
        const TStringGrid& g = View()->grid_;
        // Without fixed rows there is no heading, and row 0 is a plain row. With several, row 0
        // alone is read.
        if (e.kind != Kind::Cell || g.FixedRows() == 0) return DISP_E_MEMBERNOTFOUND;
        *text = ToBstr(g.Cells(e.col, 0)); // the column's title
        return *text ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT Accessible::get_accRole(VARIANT child, VARIANT* role) {
    return ComGuarded([&]() -> HRESULT {
        if (!role) return E_POINTER;
        VariantInit(role);
        Element e;
        if (HRESULT hr = Resolve(child, &e); FAILED(hr)) return hr;
        role->vt = VT_I4;
        role->lVal = e.kind == Kind::Table ? ROLE_SYSTEM_TABLE
                     : e.kind == Kind::Row ? ROLE_SYSTEM_ROW
                                           : ROLE_SYSTEM_CELL;
        return S_OK;
    });
}

HRESULT Accessible::get_accState(VARIANT child, VARIANT* state) {
    return ComGuarded([&]() -> HRESULT {
        if (!state) return E_POINTER;
        VariantInit(state);
        Element e;
        if (HRESULT hr = Resolve(child, &e); FAILED(hr)) return hr;
        const GridView& v = *View();
        const TStringGrid& g = v.grid_;
        long s = 0;
        if (!IsWindowEnabled(v.hwnd_)) s |= STATE_SYSTEM_UNAVAILABLE;
        if (!IsWindowVisible(v.hwnd_)) s |= STATE_SYSTEM_INVISIBLE;
        switch (e.kind) {
        case Kind::Table:
            s |= STATE_SYSTEM_FOCUSABLE;
            if (v.HasFocus()) s |= STATE_SYSTEM_FOCUSED;
            break;
        case Kind::Row:
            // A client may still hold a row that has scrolled away: it stays valid and is reported
            // as out of view.
            if (v.ShownIndexOf(e.row) < 0) s |= STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN;
            break;
        case Kind::Cell: {
            const bool fixed = e.col < g.FixedCols() || e.row < g.FixedRows();
            if (!fixed) s |= STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE;
            const bool current = e.col == g.Col() && e.row == g.Row();
            if (current && v.HasFocus()) s |= STATE_SYSTEM_FOCUSED;
            const TGridRect sel = g.Selection();
            // The edges are inclusive: Top 2 and Bottom 4 take in three rows. Unlike the focused
            // state, this one does not depend on the window having the focus.
            if (!fixed && e.col >= sel.Left && e.col <= sel.Right && e.row >= sel.Top &&
                e.row <= sel.Bottom)
                s |= STATE_SYSTEM_SELECTED;
            if (!g.IsCellEditable(e.col, e.row)) s |= STATE_SYSTEM_READONLY;
            RECT r;
            if (!v.CellRect(e.col, e.row, &r)) s |= STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN;
            break;
        }
        }
        state->vt = VT_I4;
        state->lVal = s;
        return S_OK;
    });
}

HRESULT Accessible::get_accFocus(VARIANT* focus) {
    return ComGuarded([&]() -> HRESULT {
        if (!focus) return E_POINTER;
        VariantInit(focus);
        if (!View()) return CO_E_OBJNOTCONNECTED;
        const GridView& v = *View();
        const TStringGrid& g = v.grid_;
        if (v.edit_ && GetFocus() == v.edit_ && e_.kind == Kind::Table) {
            // The cell's editor is a window of its own, with the system's object.
            IDispatch* d = nullptr;
            if (FAILED(AccessibleObjectFromWindow(v.edit_, static_cast<DWORD>(OBJID_WINDOW),
                                                  IID_IDispatch, reinterpret_cast<void**>(&d))))
                return S_FALSE;
            focus->vt = VT_DISPATCH;
            focus->pdispVal = d;
            return S_OK;
        }
        if (!v.HasFocus()) return S_FALSE;
        const Element cell{Kind::Cell, g.Row(), g.Col()};
        // Each object answers for its own part of the tree: the table for any cell, a row if the
        // current cell is in it, a cell if it is that cell, which Give turns into CHILDID_SELF.
        // Otherwise focus stays empty.
        if (e_.kind == Kind::Table || (e_.kind == Kind::Row && e_.row == g.Row()) ||
            (e_.kind == Kind::Cell && e_.row == cell.row && e_.col == cell.col))
            return Give(cell, focus);
        return S_FALSE;
    });
}

// Gives the current cell alone, even where Selection() spans more; the other cells of the range
// show that they are selected through get_accState. A cell object answers S_FALSE.
HRESULT Accessible::get_accSelection(VARIANT* selection) {
    return ComGuarded([&]() -> HRESULT {
        if (!selection) return E_POINTER;
        VariantInit(selection);
        if (!View()) return CO_E_OBJNOTCONNECTED;
        const TStringGrid& g = View()->grid_;
        const Element cell{Kind::Cell, g.Row(), g.Col()};
        if (e_.kind == Kind::Table || (e_.kind == Kind::Row && e_.row == g.Row()))
            return Give(cell, selection);
        return S_FALSE;
    });
}

// Moves the grid to a cell. Flags that only add to, extend or remove from a selection are refused,
// as are rows and the table. The root window is tested along with the grid's because a disabled
// parent leaves IsWindowEnabled true for its children.
HRESULT Accessible::accSelect(long flags, VARIANT child) {
    return ComGuarded([&]() -> HRESULT {
        Element e;
        if (HRESULT hr = Resolve(child, &e); FAILED(hr)) return hr;
        if (e.kind != Kind::Cell || !(flags & (SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION)))
            return E_INVALIDARG;
        GridView& v = *View();
        TStringGrid& g = v.grid_;
        // Nor while the window is disabled (a modal dialog is working on what the grid shows):
        // the move would commit an open editor's text.
        if (!IsWindowEnabled(v.hwnd_) || !IsWindowEnabled(GetAncestor(v.hwnd_, GA_ROOT)) ||
            e.col < g.FixedCols() || e.row < g.FixedRows())
            return S_FALSE;
        if (flags & SELFLAG_TAKEFOCUS) SetFocus(v.hwnd_);
        // As a click on the cell: the grid asks whether it may move there and may refuse.
        if (e.col != g.Col() || e.row != g.Row()) g.MouseDown(e.col, e.row);
        // The outcome is read back from the grid, since the click may have been refused.
        return e.col == g.Col() && e.row == g.Row() ? S_OK : S_FALSE;
    });
}

// The result is in client coordinates. A cell or row that has scrolled away still gets a
// rectangle, one beyond the part of the window it would show in. View() must have been tested
// before the call.
RECT Accessible::ClientRectOf(const Element& e) const {
    const GridView& v = *View();
    RECT client;
    GetClientRect(v.hwnd_, &client);
    if (e.kind == Kind::Table) return client;
    if (e.kind == Kind::Cell) return v.CellRectAnywhere(e.col, e.row);
    // A row spans the columns in view.
    const int last = v.grid_.ColCount() - 1;
    RECT r = v.CellRectAnywhere(0, e.row);
    RECT end;
    // In a client area 300 wide, a last column ending at 240 ends the row at 240; one ending at
    // 340, or out of view altogether, ends it at 300.
    r.right = v.CellRect(last, e.row, &end) ? std::min(end.right, client.right) : client.right;
    return r;
}

HRESULT Accessible::accLocation(long* x, long* y, long* w, long* h, VARIANT child) {
    return ComGuarded([&]() -> HRESULT {
        if (!x || !y || !w || !h) return E_POINTER;
        *x = *y = *w = *h = 0;
        Element e;
        if (HRESULT hr = Resolve(child, &e); FAILED(hr)) return hr;
        RECT r = ClientRectOf(e);
        MapWindowPoints(View()->hwnd_, nullptr, reinterpret_cast<POINT*>(&r), 2);
        *x = r.left;
        *y = r.top;
        *w = r.right - r.left;
        *h = r.bottom - r.top;
        return S_OK;
    });
}

HRESULT Accessible::accNavigate(long dir, VARIANT start, VARIANT* end) {
    return ComGuarded([&]() -> HRESULT {
        if (!end) return E_POINTER;
        VariantInit(end);
        Element e;
        if (HRESULT hr = Resolve(start, &e); FAILED(hr)) return hr;
        const GridView& v = *View();
        const TStringGrid& g = v.grid_;
        const int shown = v.ShownRowCount();
        // Starting from a copy keeps what the move does not change: up from column 3 lands in
        // column 3.
        Element to = e;
        bool found = false;
        if (dir == NAVDIR_FIRSTCHILD || dir == NAVDIR_LASTCHILD) {
            const bool first = dir == NAVDIR_FIRSTCHILD;
            if (e.kind == Kind::Table && shown > 0) {
                to = {Kind::Row, v.ShownRow(first ? 0 : shown - 1), -1};
                found = true;
            } else if (e.kind == Kind::Row) {
                to = {Kind::Cell, e.row, first ? 0 : g.ColCount() - 1};
                found = true;
            }
        } else if (e.kind != Kind::Table) {
            // Up and down go to the row shown above or below; in a row, left and right (and
            // previous and next) go to the neighbouring cell.
            const int index = v.ShownIndexOf(e.row);
            // Steps by row and by column. Previous and next step by row from a row and by column
            // from a cell; left and right from a row step nowhere and end in S_FALSE.
            int dr = 0, dc = 0;
            switch (dir) {
            case NAVDIR_UP:
                dr = -1;
                break;
            case NAVDIR_DOWN:
                dr = 1;
                break;
            case NAVDIR_PREVIOUS:
                (e.kind == Kind::Row ? dr : dc) = -1;
                break;
            case NAVDIR_NEXT:
                (e.kind == Kind::Row ? dr : dc) = 1;
                break;
            case NAVDIR_LEFT:
                dc = e.kind == Kind::Cell ? -1 : 0;
                break;
            case NAVDIR_RIGHT:
                dc = e.kind == Kind::Cell ? 1 : 0;
                break;
            default:
                return E_INVALIDARG;
            }
            // Vertical steps count places in view: with one fixed row and TopRow 10, down from row
            // 0 goes to place 1, which is row 10, not row 1. A row out of view has place -1 and
            // goes nowhere.
            if (dr != 0 && index >= 0 && index + dr >= 0 && index + dr < shown) {
                to.row = v.ShownRow(index + dr);
                found = true;
            }
            // Sideways steps go by column number, so they can reach a column scrolled out of view.
            if (dc != 0 && e.col + dc >= 0 && e.col + dc < g.ColCount()) {
                to.col = e.col + dc;
                found = true;
            }
        }
        if (!found) return S_FALSE;
        return Give(to, end);
    });
}

// Goes one level at a time: the table answers with a row, a row with a cell, and the client can
// ask that object in turn. Where no child lies under the point, as below the last row, the object
// answers with itself; for a point outside it, S_FALSE.
HRESULT Accessible::accHitTest(long x, long y, VARIANT* child) {
    return ComGuarded([&]() -> HRESULT {
        if (!child) return E_POINTER;
        VariantInit(child);
        if (!View()) return CO_E_OBJNOTCONNECTED;
        const GridView& v = *View();
        if (!Valid(e_)) return E_INVALIDARG;
        POINT p{x, y};
        ScreenToClient(v.hwnd_, &p);
        RECT mine = ClientRectOf(e_), client;
        GetClientRect(v.hwnd_, &client);
        // The second test is needed because the element's own rectangle may reach past the
        // window's edge or lie wholly outside it.
        if (!PtInRect(&mine, p) || !PtInRect(&client, p)) return S_FALSE;
        int col = -1, row = -1;
        const bool onCell = v.HitTest(p.x, p.y, &col, &row);
        if (e_.kind == Kind::Table && onCell) return Give({Kind::Row, row, -1}, child);
        if (e_.kind == Kind::Row && onCell && row == e_.row)
            return Give({Kind::Cell, row, col}, child);
        return Give(e_, child);
    });
}

} // namespace

LRESULT GridAccessibleResult(const std::shared_ptr<GridAccessLink>& link, WPARAM wp) {
    auto* table = new (std::nothrow) Accessible(link, {Kind::Table, -1, -1});
    if (!table) return 0;
    const LRESULT r = LresultFromObject(IID_IAccessible, wp, table);
    // LresultFromObject takes what references it needs, so the constructor's is dropped whether
    // the call succeeded or not; after a failure this deletes the table.
    table->Release();
    return r;
}

LONG GridCellChildId(int col, int row) {
    // Rows stop short of 33554430 so that the product fits a LONG: the last one, 33554429, gives
    // with column 63 the id -2147483520.
    if (col < 0 || col >= kCellIdCols || row < 0 || row >= (0x7FFFFFFF / kCellIdCols) - 1) return 0;
    // The 1 keeps cell (0, 0) off 0, which is CHILDID_SELF: it gets -1, and column 3 of row 2 gets
    // -(128 + 3 + 1) = -132.
    return -(static_cast<LONG>(row) * kCellIdCols + col + 1);
}

} // namespace knv::win32
