// The Similar Sources dialog on Windows: built from an in-memory template, it shows the model.
// The groups are a standard virtual list view (report view, owner data): the control asks for
// the texts of the rows it paints and for each row's check box state, so nothing is made per
// group up front and screen readers read it as any list with check boxes. The members of the
// current group are a second such list below it. Grouping runs here, with the hourglass and its
// progress under the list; Esc stops it. The dialog can be made larger than it opens; the two
// lists share what it grows by.
#include "ui/SimilarDialog_win.h"

#include "data/SourceEdits.h"
#include "toolkit/win32/DialogDpi.h"
#include "toolkit/win32/MessageLoop.h"
#include "toolkit/win32/WindowText.h"
#include "ui/ModelDialog_win.h"
#include "ui/SimilarModel.h"

#include <commctrl.h>
#include <windows.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace knv {

namespace {

// Close has no entry here: it uses IDCANCEL, which the dialog manager also sends for Esc, so one
// case in OnCommand serves both.
enum : int {
    IdMethodLabel = kFirstItemId,
    IdMethod,
    IdSizeLabel,
    IdSize,
    IdSizeSpin,
    IdGroupsLabel,
    IdGroups,
    IdMembersLabel,
    IdMembers,
    IdSummary,
    IdTargetLabel,
    IdTarget,
    IdSelectAll,
    IdSelectNone,
    IdMerge,
};

constexpr UINT kRegroupMessage = WM_APP + 1;
// After a list has handled a Space: the tick, unless the control's own toggle came already.
constexpr UINT kAfterGroupSpace = WM_APP + 2, kAfterMemberSpace = WM_APP + 3;
// Column numbers of the groups list. They have to match the order in which OnInit adds its
// columns, since DisplayInfo picks the text by them.
constexpr int kTargetCol = 0, kRecordsCol = 1, kSourcesCol = 2, kMembersCol = 3;

// How a control follows the dialog's size: its left, top, width and height grow by these halves
// of what the dialog's width (left, width) and height (top, height) grew by.
struct TAnchor {
    int id;
    int left, top, width, height;
};
// Controls without an entry keep their place at the top. Example: the dialog grows by 40 in width
// and 21 in height. The groups get 40 wider and 10 higher, the members move down 10 and get 40
// wider and 11 higher, and everything below moves down 21.
constexpr TAnchor kAnchors[] = {
    {IdGroups, 0, 0, 2, 1},    {IdMembersLabel, 0, 1, 0, 0}, {IdMembers, 0, 1, 2, 1},
    {IdSummary, 0, 2, 2, 0},   {IdTargetLabel, 0, 2, 0, 0},  {IdTarget, 0, 2, 0, 0},
    {IdSelectAll, 0, 2, 0, 0}, {IdSelectNone, 0, 2, 0, 0},   {IdMerge, 0, 2, 0, 0},
    {IDCANCEL, 2, 2, 0, 0},
};

// OnInit prepares the controls and posts the first grouping. Every later change that remakes the
// groups also goes through Regroup, which ends in Refresh. The lists hold no texts or ticks of
// their own but ask the model through OnNotify. The target box and the member list both follow
// current_, so a change of current_ has to be followed by ShowTarget and ShowMembers.
class TSimilarDialog : public TModelDialog<TSimilarDialog, TSimilarModel> {
  public:
    explicit TSimilarDialog(TSimilarModel& model) : TModelDialog(model) {}

    static win32::TDialogTemplate Template() {
        // Its first size is its smallest.
        win32::TDialogTemplate t("Similar Sources", 420, 262,
                                 DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU |
                                     WS_THICKFRAME);
        const DWORD tab = WS_TABSTOP;
        // The order of the items matters. A label's access key moves the focus to the next control
        // that can take it, so each label comes right before its control. UDS_AUTOBUDDY makes the
        // spin control adopt the window before it, so the size's edit must directly precede it.
        t.Add({"STATIC", "&Method:", SS_LEFT, 7, 9, 30, 9, IdMethodLabel})
            .Add({"COMBOBOX", "", tab | CBS_DROPDOWNLIST | WS_VSCROLL, 40, 7, 100, 80, IdMethod})
            .Add({"STATIC", "&Size:", SS_LEFT, 152, 9, 20, 9, IdSizeLabel})
            .Add({"EDIT", "", tab | WS_BORDER | ES_NUMBER | ES_AUTOHSCROLL, 174, 7, 24, 12, IdSize})
            .Add(
                {UPDOWN_CLASSA, "",
                 UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_NOTHOUSANDS,
                 0, 0, 0, 0, IdSizeSpin})
            .Add({"STATIC", "&Groups:", SS_LEFT, 7, 25, 60, 9, IdGroupsLabel})
            .Add(win32::ReportListItem(7, 35, 406, 92, IdGroups))
            .Add({"STATIC", "M&embers:", SS_LEFT, 7, 131, 60, 9, IdMembersLabel})
            .Add(win32::ReportListItem(7, 141, 406, 54, IdMembers))
            .Add({"STATIC", "", SS_LEFT | SS_NOPREFIX, 7, 198, 406, 9, IdSummary})
            .Add({"STATIC", "&Target:", SS_LEFT, 7, 214, 30, 9, IdTargetLabel})
            .Add({"COMBOBOX", "", tab | CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL, 40, 212, 260,
                  90, IdTarget})
            .Add({"BUTTON", "Select &All", tab | BS_PUSHBUTTON, 7, 240, 60, 14, IdSelectAll})
            .Add({"BUTTON", "Select &None", tab | BS_PUSHBUTTON, 72, 240, 60, 14, IdSelectNone})
            .Add({"BUTTON", "Me&rge Selected", tab | BS_PUSHBUTTON, 137, 240, 70, 14, IdMerge})
            .Add({"BUTTON", "Close", tab | BS_PUSHBUTTON, 353, 240, 60, 14, IDCANCEL});
        return t;
    }

    INT_PTR OnMessage(UINT msg, WPARAM w, LPARAM l) {
        switch (msg) {
        case kRegroupMessage:
            Regroup([this] { return model_.Regroup(Progress()); });
            return TRUE;
        case kAfterGroupSpace:
        case kAfterMemberSpace:
            // The message carries the value imageChanges_ had when Space was pressed. If it was 4
            // and the control has toggled the box since, the count is now 5 and nothing is done;
            // if it is still 4, the tick is changed here. Without the comparison one key press
            // could toggle twice.
            if (imageChanges_ == static_cast<unsigned>(l) && !busy_)
                Tick(msg == kAfterGroupSpace ? IdGroups : IdMembers, static_cast<int>(w));
            return TRUE;
        case WM_SETCURSOR:
            // While idle the default cursor handling applies. While busy, the dialog procedure's
            // answer has to go through DWLP_MSGRESULT; TRUE there ends the handling, so the
            // hourglass is not replaced when the mouse moves.
            if (!busy_) return FALSE;
            SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
            SetWindowLongPtrA(dlg_, DWLP_MSGRESULT, TRUE);
            return TRUE;
        case WM_GETMINMAXINFO:
            reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize = smallest_;
            return TRUE;
        case WM_DPICHANGED:
            // Has to come before the dialog resizes for the new scaling: the WM_SIZE that follows
            // is laid out from the scaled values.
            ScaleLayout(win32::DialogDpi(dlg_), LOWORD(w));
            return FALSE; // the dialog then follows the new scaling, laid out from these

        case WM_SIZE:
            // A minimized window reports an empty client area, which is no size to lay out for.
            if (w != SIZE_MINIMIZED) Layout(LOWORD(l), HIWORD(l));
            return TRUE;
        case WM_COMMAND:
            return OnCommand(LOWORD(w), HIWORD(w));
        case WM_NOTIFY:
            return OnNotify(reinterpret_cast<NMHDR*>(l));
        default:
            return FALSE;
        }
    }

    INT_PTR OnInit() {
        // Comes first, while the controls are still where the template put them.
        KeepLayout();
        for (const std::string& name : TSimilarModel::MethodNames())
            SendMessageA(Item(IdMethod), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        // The position in the box is used as the method's enum value, here and in OnCommand, so
        // MethodNames must list the names in enum order and the box must stay unsorted.
        SendMessageA(Item(IdMethod), CB_SETCURSEL, static_cast<WPARAM>(model_.Method()), 0);
        // The same limits are checked again in OnCommand, because the edit also accepts typed
        // numbers outside them.
        SendMessageA(Item(IdSizeSpin), UDM_SETRANGE32, 1, 3);
        SendMessageA(Item(IdTarget), CB_LIMITTEXT, NewValueLength, 0);

        HWND list = Item(IdGroups);
        ListView_SetExtendedListViewStyle(list, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
        // The check boxes' state lives in the model; the control asks for it.
        SendMessageA(list, LVM_SETCALLBACKMASK, LVIS_STATEIMAGEMASK, 0);
        win32::AddListColumns(list, {{"Target", 170, LVCFMT_LEFT},
                                     {"Records", 60, LVCFMT_RIGHT},
                                     {"Sources", 60, LVCFMT_RIGHT},
                                     {"Members", 500, LVCFMT_LEFT}});
        HWND members = Item(IdMembers);
        ListView_SetExtendedListViewStyle(members, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
        SendMessageA(members, LVM_SETCALLBACKMASK, LVIS_STATEIMAGEMASK, 0);
        // One width per member column; the array's size comes from the model, so a column added
        // there needs a width here. Column 1 is the one aligned right.
        const int widths[TSimilarModel::MemberColumns] = {300, 60, 250};
        std::vector<win32::TListColumn> cols;
        for (int c = 0; c < TSimilarModel::MemberColumns; ++c)
            cols.push_back({TSimilarModel::MemberColumnTitle(c), widths[c],
                            c == 1 ? LVCFMT_RIGHT : LVCFMT_LEFT});
        win32::AddListColumns(members, cols);
        EnableWindow(Item(IdMerge), model_.CanMerge());
        ShowControls();
        // Posted and not called, so that initialization returns first and the grouping runs from
        // the message loop.
        PostMessageA(dlg_, kRegroupMessage, 0, 0);
        return TRUE;
    }

  private:
    // The dialog's first size is its smallest, and the places of its controls at that size
    // are where the anchors start from.
    void KeepLayout() {
        RECT r{};
        GetWindowRect(dlg_, &r);
        // The outer size, frame included, because WM_GETMINMAXINFO expects that. Layout compares
        // against the client size taken below.
        smallest_ = {r.right - r.left, r.bottom - r.top};
        GetClientRect(dlg_, &r);
        client_ = {r.right, r.bottom};
        for (std::size_t k = 0; k < std::size(kAnchors); ++k) {
            GetWindowRect(Item(kAnchors[k].id), &placed_[k]);
            // Window rectangles come in screen coordinates, while DeferWindowPos places child
            // windows in the dialog's client coordinates. The rectangle is converted as its two
            // corner points.
            MapWindowPoints(nullptr, dlg_, reinterpret_cast<POINT*>(&placed_[k]), 2);
        }
    }

    // The dialog is about to follow a new scaling: its smallest size and the places the anchors
    // start from scale with it.
    void ScaleLayout(int from, int to) {
        // Equal values need no work, and MulDiv cannot divide by zero. Going from 96 to 144, a
        // width of 406 becomes 609.
        if (from <= 0 || to <= 0 || from == to) return;
        const auto scale = [&](LONG& v) { v = MulDiv(v, to, from); };
        for (LONG* v : {&smallest_.x, &smallest_.y, &client_.x, &client_.y})
            scale(*v);
        for (RECT& p : placed_)
            for (LONG* v : {&p.left, &p.top, &p.right, &p.bottom})
                scale(*v);
    }

    void Layout(int width, int height) {
        // WM_SIZE can arrive before KeepLayout has measured anything; the controls would then be
        // placed from empty rectangles.
        if (client_.x == 0) return;
        // Growth is measured from the first size, not from the last one, so repeated resizing adds
        // up no rounding errors. A smaller size counts as no growth.
        const int dx = std::max(0, width - static_cast<int>(client_.x));
        const int dy = std::max(0, height - static_cast<int>(client_.y));
        // All moves are collected and carried out together. Each DeferWindowPos returns the handle
        // to go on with, or null on failure; the loop then stops and there is nothing left to end.
        HDWP moves = BeginDeferWindowPos(static_cast<int>(std::size(kAnchors)));
        for (std::size_t k = 0; k < std::size(kAnchors) && moves; ++k) {
            const TAnchor& a = kAnchors[k];
            const RECT& p = placed_[k];
            // Halves of dy that add up: the groups take dy / 2, the members the rest.
            const auto share = [](int delta, int halves, bool rest) {
                // With a delta of 21, a plain half is 10 and the rest is 11, so groups and members
                // together take exactly 21 and the members' lower edge keeps its distance to the
                // summary.
                return halves == 2 ? delta : halves == 0 ? 0 : rest ? delta - delta / 2 : delta / 2;
            };
            const bool members = a.id == IdMembers;
            moves = DeferWindowPos(
                moves, Item(a.id), nullptr, p.left + share(dx, a.left, false),
                p.top + share(dy, a.top, false), p.right - p.left + share(dx, a.width, false),
                p.bottom - p.top + share(dy, a.height, members), SWP_NOZORDER | SWP_NOACTIVATE);
        }
        if (moves) EndDeferWindowPos(moves);
        InvalidateRect(dlg_, nullptr, TRUE);
    }

    // The size's number is shown only for the methods that have one.
    void ShowControls() {
        // Setting the number makes the edit report EN_CHANGE during these calls. The flag keeps
        // OnCommand from taking that for typing and starting another grouping.
        updating_ = true;
        const int show = model_.SizeShown() ? SW_SHOW : SW_HIDE;
        for (int id : {IdSizeLabel, IdSize, IdSizeSpin})
            ShowWindow(Item(id), show);
        SendMessageA(Item(IdSizeSpin), UDM_SETPOS32, 0, model_.Size());
        SetWindowTextA(Item(IdSize), std::to_string(model_.Size()).c_str());
        updating_ = false;
    }

    // Makes the callback that the model calls during long work; a false result asks it to stop. It
    // holds this dialog's pointer, so it must not be kept beyond the dialog.
    TSimilarProgress Progress() {
        return [this](int percent) {
            const DWORD now = GetTickCount();
            // Between the first and the last report, the text and the message pump run at most
            // once every 50 ms; other calls only return the stop flag. The unsigned subtraction
            // stays right when the tick count wraps: 10 minus 0xFFFFFFFA is 16.
            if (percent != 0 && percent != 100 && now - lastPump_ < 50) return !cancelled_;
            lastPump_ = now;
            SetWindowTextA(Item(IdSummary),
                           ("Grouping... " + std::to_string(percent) + "%  (Esc stops)").c_str());
            // Paints the line at once, since the normal message loop does not run during the work.
            UpdateWindow(Item(IdSummary));
            // Once set, the flag stays set until the next Regroup clears it, so every later call
            // also says stop.
            if (!win32::PumpWhileBusy()) cancelled_ = true;
            return !cancelled_;
        };
    }

    // The main window stays disabled for as long as the groups are remade, whatever the dialog's
    // loop left it as: nothing reaches the list from there while the grouping holds positions in
    // it (a menu command, a close, an accessibility client moving the current cell).
    class TOwnerDisabled {
      public:
        // Remembers whether the window was enabled, so that the destructor enables only what this
        // object disabled. An owner that was already disabled stays so.
        explicit TOwnerDisabled(HWND owner)
            : owner_(owner), wasEnabled_(owner && IsWindowEnabled(owner)) {
            if (wasEnabled_) EnableWindow(owner_, FALSE);
        }
        ~TOwnerDisabled() {
            if (wasEnabled_) EnableWindow(owner_, TRUE);
        }
        // A copy would enable the window in its own destructor, while the first object still needs
        // it disabled.
        TOwnerDisabled(const TOwnerDisabled&) = delete;
        TOwnerDisabled& operator=(const TOwnerDisabled&) = delete;

      private:
        HWND owner_;
        bool wasEnabled_;
    };

    // Runs one model operation that remakes the groups. Its result is not looked at: Refresh reads
    // the model anew whether the work finished, was stopped or changed nothing.
    template <class F> void Regroup(F work) {
        busy_ = true;
        cancelled_ = false;
        lastPump_ = GetTickCount();
        HCURSOR before = SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
        // Nothing to click while the groups are remade.
        ListView_SetItemCountEx(Item(IdGroups), 0, 0);
        // With a count of zero the lists ask for no rows, so painting during the work does not
        // reach into groups that are being remade.
        ListView_SetItemCountEx(Item(IdMembers), 0, 0);
        {
            // The inner block ends the disabling as soon as the work returns, before the lists are
            // filled again.
            const TOwnerDisabled disabled(GetWindow(dlg_, GW_OWNER));
            work();
        }
        busy_ = false;
        SetCursor(before);
        Refresh();
    }

    void Refresh() {
        HWND list = Item(IdGroups);
        ListView_SetItemCountEx(list, model_.GroupCount(), 0);
        InvalidateRect(list, nullptr, TRUE);
        SetWindowTextA(Item(IdSummary), model_.Summary().c_str());
        if (model_.GroupCount() > 0) {
            // Keeps the focused row if it still exists, and otherwise takes the first.
            int focus = ListView_GetNextItem(list, -1, LVNI_FOCUSED);
            if (focus < 0 || focus >= model_.GroupCount()) focus = 0;
            ListView_SetItemState(list, focus, LVIS_FOCUSED | LVIS_SELECTED,
                                  LVIS_FOCUSED | LVIS_SELECTED);
            // Set directly, because the list reports only changes of state: a row that already had
            // the focus would bring no notification.
            current_ = focus;
        } else {
            current_ = -1;
        }
        // Both read current_, so they come after it is settled, also when it is -1 and they have
        // to empty their controls.
        ShowTarget();
        ShowMembers();
    }

    // The member view shows the current group's members.
    void ShowMembers() {
        HWND list = Item(IdMembers);
        // A current_ of -1 or beyond the groups gives an empty list, and the model is not asked.
        const bool any = current_ >= 0 && current_ < model_.GroupCount();
        ListView_SetItemCountEx(list, any ? model_.MemberCount(current_) : 0, 0);
        if (any)
            ListView_SetItemState(list, 0, LVIS_FOCUSED | LVIS_SELECTED,
                                  LVIS_FOCUSED | LVIS_SELECTED);
        InvalidateRect(list, nullptr, TRUE);
    }

    // The target box holds the current group's target and offers its members' texts.
    void ShowTarget() {
        // Filling the box must not count as typing: while the flag is set, TargetTyped writes
        // nothing back to the model.
        updating_ = true;
        HWND box = Item(IdTarget);
        SendMessageA(box, CB_RESETCONTENT, 0, 0);
        const bool any = current_ >= 0 && current_ < model_.GroupCount();
        EnableWindow(box, any);
        if (any) {
            for (const std::string& s : model_.TargetChoices(current_))
                SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
            // Set as text and not as a selection, since a typed target need not be among the
            // choices.
            SetWindowTextA(box, model_.Target(current_).c_str());
        } else {
            SetWindowTextA(box, "");
        }
        updating_ = false;
    }

    // Stores each edit at once. Only the current group's row is redrawn, and only when the model
    // reports true.
    void TargetTyped(const std::string& text) {
        if (updating_ || current_ < 0 || current_ >= model_.GroupCount()) return;
        if (model_.SetTarget(current_, text))
            ListView_RedrawItems(Item(IdGroups), current_, current_);
    }

    INT_PTR OnCommand(int id, int code) {
        // The progress callback pumps messages, so a command can arrive in the middle of the work.
        // It is swallowed here: a second Regroup would otherwise start inside the first, or the
        // dialog would end under it.
        if (busy_) return TRUE;
        switch (id) {
        case IdMethod:
            if (code == CBN_SELCHANGE) {
                const auto sel = SendMessageA(Item(IdMethod), CB_GETCURSEL, 0, 0);
                // CB_GETCURSEL gives -1 when nothing is selected. Picking the method already in
                // use does not group again.
                if (sel >= 0 && sel != static_cast<LRESULT>(model_.Method())) {
                    const auto m = static_cast<TSimilarMethod>(sel);
                    Regroup([&] { return model_.SetMethod(m, Progress()); });
                    // Whether the size is shown depends on the method, so the controls are updated
                    // after the model has taken it.
                    ShowControls();
                }
            }
            return TRUE;
        case IdSize:
            // The spin control writes into the edit, so its steps arrive here just like typing.
            if (code == EN_CHANGE && !updating_) {
                const std::string text = win32::WindowText(Item(IdSize));
                // An empty field counts as 0 and is ignored, so the old size stays in force while
                // the user retypes it. Typing 12 over a 2 groups by 1 after the first digit and
                // leaves it at 1 after the second.
                const int n = text.empty() ? 0 : std::atoi(text.c_str());
                if (n >= 1 && n <= 3 && n != model_.Size())
                    Regroup([&] { return model_.SetSize(n, Progress()); });
            }
            return TRUE;
        case IdTarget:
            if (code == CBN_EDITCHANGE) {
                TargetTyped(win32::WindowText(Item(IdTarget)));
            } else if (code == CBN_SELCHANGE) {
                // At CBN_SELCHANGE the edit part still holds the old text, so the new one is read
                // from the list entry.
                const auto sel = SendMessageA(Item(IdTarget), CB_GETCURSEL, 0, 0);
                if (sel >= 0) {
                    char text[256] = "";
                    // CB_GETLBTEXT takes no buffer size, so the length is checked beforehand. It
                    // does not count the ending zero: 255 characters still fit into the 256 bytes.
                    if (SendMessageA(Item(IdTarget), CB_GETLBTEXTLEN, static_cast<WPARAM>(sel), 0) <
                        static_cast<LRESULT>(sizeof text))
                        SendMessageA(Item(IdTarget), CB_GETLBTEXT, static_cast<WPARAM>(sel),
                                     reinterpret_cast<LPARAM>(text));
                    TargetTyped(text);
                }
            }
            return TRUE;
        case IdSelectAll:
        case IdSelectNone:
            if (id == IdSelectAll)
                model_.SelectAll();
            else
                model_.SelectNone();
            // A repaint is enough for the groups, because the list asks the model for each check
            // box again.
            InvalidateRect(Item(IdGroups), nullptr, FALSE);
            return TRUE;
        case IdMerge:
            // Merging takes the same path as grouping, and so gets the hourglass, the progress
            // with Esc and the refilled lists.
            Regroup([&] { return model_.MergeSelected(Progress()); });
            return TRUE;
        case IDCANCEL:
            EndDialog(dlg_, IDCANCEL);
            return TRUE;
        default:
            return FALSE;
        }
    }

    INT_PTR OnNotify(NMHDR* n) {
        const int list = static_cast<int>(n->idFrom);
        if (list != IdGroups && list != IdMembers) return FALSE;
        switch (n->code) {
        case LVN_GETDISPINFOA:
            if (list == IdGroups)
                DisplayInfo(reinterpret_cast<NMLVDISPINFOA*>(n)->item);
            else
                MemberInfo(reinterpret_cast<NMLVDISPINFOA*>(n)->item);
            return TRUE;
        case LVN_ITEMCHANGED:
            ItemChanged(list, *reinterpret_cast<const NMLISTVIEW*>(n));
            return TRUE;
        case LVN_KEYDOWN:
            // This notification comes before the control acts on the key, so it cannot be known
            // yet whether the control will toggle the box itself. The row and the present count
            // are posted, and the decision falls when that message arrives.
            if (reinterpret_cast<NMLVKEYDOWN*>(n)->wVKey == VK_SPACE) {
                const int at = list == IdGroups
                                   ? current_
                                   : ListView_GetNextItem(Item(list), -1, LVNI_FOCUSED);
                if (at >= 0)
                    PostMessageA(dlg_, list == IdGroups ? kAfterGroupSpace : kAfterMemberSpace,
                                 static_cast<WPARAM>(at), static_cast<LPARAM>(imageChanges_));
            }
            return TRUE;
        default:
            return FALSE;
        }
    }

    // The bounds check for both lists. Without a current group the member list has no rows, so a
    // row that passes also proves that current_ is valid.
    int RowCount(int list) const {
        if (list == IdGroups) return model_.GroupCount();
        return current_ >= 0 && current_ < model_.GroupCount() ? model_.MemberCount(current_) : 0;
    }
    bool TickedAt(int list, int row) const {
        return list == IdGroups ? model_.Ticked(row) : model_.MemberTicked(current_, row);
    }
    // Checks no bounds, and neither does TickedAt; callers compare the row with RowCount first.
    void SetTickAt(int list, int row, bool on) {
        if (list == IdGroups)
            model_.SetTicked(row, on);
        else
            model_.SetMemberTicked(current_, row, on);
        ListView_RedrawItems(Item(list), row, row);
    }

    void ItemChanged(int list, const NMLISTVIEW& c) {
        // A virtual list reports a change to all its rows as row -1, which is dropped here, as are
        // changes made while Regroup empties the lists.
        if (busy_ || c.iItem < 0 || c.iItem >= RowCount(list)) return;
        if ((c.uChanged & LVIF_STATE) && ((c.uNewState ^ c.uOldState) & LVIS_STATEIMAGEMASK) &&
            (c.uNewState & LVIS_STATEIMAGEMASK)) {
            // The control's own Space and click on the check box; the model keeps the state.
            ++imageChanges_;
            // The number of the state image is in bits 12 to 15: 0x2000 gives 2, ticked, and
            // 0x1000 gives 1, not ticked.
            SetTickAt(list, c.iItem, ((c.uNewState & LVIS_STATEIMAGEMASK) >> 12) == 2);
        }
        // The focus decides the current group, not the selection. A row that is already current is
        // skipped, so the target box is not refilled without need.
        if (list == IdGroups && (c.uChanged & LVIF_STATE) && (c.uNewState & LVIS_FOCUSED) &&
            c.iItem != current_) {
            current_ = c.iItem;
            ShowTarget();
            ShowMembers();
        }
    }

    void Tick(int list, int row) {
        // The row was posted earlier and may be gone by now, so it is checked again.
        if (row >= 0 && row < RowCount(list)) SetTickAt(list, row, !TickedAt(list, row));
    }

    static void SetStateImage(LVITEMA& item, bool ticked) {
        if (!(item.mask & LVIF_STATE)) return;
        // Replaces only the image bits and leaves the other state bits as the control passed them.
        item.state = (item.state & ~LVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(ticked ? 2 : 1);
        item.stateMask |= LVIS_STATEIMAGEMASK;
    }

    void MemberInfo(LVITEMA& item) {
        // Also covers the case without a current group, where RowCount is 0, so the model is asked
        // only about existing members.
        if (item.iItem < 0 || item.iItem >= RowCount(IdMembers)) return;
        SetStateImage(item, model_.MemberTicked(current_, item.iItem));
        // The control may ask for the state alone, so the text is made only on request. lstrcpynA
        // counts the ending zero: a buffer of 260 takes up to 259 characters and longer texts are
        // cut.
        if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0)
            lstrcpynA(item.pszText, model_.MemberCell(current_, item.iItem, item.iSubItem).c_str(),
                      item.cchTextMax);
    }

    void DisplayInfo(LVITEMA& item) {
        if (item.iItem < 0 || item.iItem >= model_.GroupCount()) return;
        SetStateImage(item, model_.Ticked(item.iItem));
        if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
            const TSimilarGroup& g = model_.Group(item.iItem);
            // Only needed until the copy below: the text goes into the control's own buffer, so
            // nothing has to outlive this call.
            std::string text;
            switch (item.iSubItem) {
            case kTargetCol:
                text = model_.Target(item.iItem);
                break;
            case kRecordsCol:
                text = std::to_string(g.Records);
                break;
            case kSourcesCol:
                text = std::to_string(g.Entries.size());
                break;
            case kMembersCol:
                text = model_.MembersText(item.iItem);
                break;
            default:
                break;
            }
            lstrcpynA(item.pszText, text.c_str(), item.cchTextMax);
        }
    }

    // The group whose target and members are shown, or -1 when there is none.
    int current_ = -1;
    // busy_ holds while Regroup works, cancelled_ from a stop until the next Regroup, and
    // updating_ while the code itself fills the size or target controls.
    bool busy_ = false, cancelled_ = false, updating_ = false;
    DWORD lastPump_ = 0;
    unsigned imageChanges_ = 0; // check box changes the lists reported
    // Both are zero until KeepLayout has run; Layout takes a zero client width as not measured
    // yet.
    POINT smallest_{}, client_{};
    // Runs parallel to kAnchors: entry k is the first place of the control in row k there.
    RECT placed_[std::size(kAnchors)]{};
};

} // namespace

void ShowSimilarDialog(TfrmMain& owner, TSimilarModel& model) {
    TSimilarDialog::Show(owner, model);
}

} // namespace knv
