// The Similar Sources dialog on Windows: built from an in-memory template, it shows the model.
// The groups are a standard virtual list view (report view, owner data): the control asks for
// the texts of the rows it paints and for each row's check box state, so nothing is made per
// group up front and screen readers read it as any list with check boxes. Grouping runs here,
// with the hourglass and its progress under the list; Esc stops it.
#include "ui/SimilarDialog_win.h"
#include "toolkit/win32/WindowText.h"

#include "data/SourceEdits.h"
#include "toolkit/win32/DialogTemplate.h"
#include "toolkit/win32/Handles.h"
#include "toolkit/win32/MessageLoop.h"
#include "ui/MainForm.h"
#include "ui/SimilarModel.h"

#include <commctrl.h>
#include <windows.h>

#include <string>

namespace knv {

namespace {

enum : int {
    IdMethodLabel = 100,
    IdMethod,
    IdSizeLabel,
    IdSize,
    IdSizeSpin,
    IdGroupsLabel,
    IdGroups,
    IdSummary,
    IdTargetLabel,
    IdTarget,
    IdSelectAll,
    IdSelectNone,
    IdMerge,
};

constexpr UINT kRegroupMessage = WM_APP + 1;
// After the list has handled a Space: the tick, unless the control's own toggle came already.
constexpr UINT kAfterSpaceMessage = WM_APP + 2;
constexpr int kTargetCol = 0, kRecordsCol = 1, kSourcesCol = 2, kMembersCol = 3;

win32::TDialogTemplate Template() {
    using win32::TDialogItem;
    win32::TDialogTemplate t("Similar Sources", 420, 262);
    const DWORD tab = WS_TABSTOP;
    t.Add({"STATIC", "&Method:", SS_LEFT, 7, 9, 30, 9, IdMethodLabel})
        .Add({"COMBOBOX", "", tab | CBS_DROPDOWNLIST | WS_VSCROLL, 40, 7, 100, 80, IdMethod})
        .Add({"STATIC", "&Size:", SS_LEFT, 152, 9, 20, 9, IdSizeLabel})
        .Add({"EDIT", "", tab | WS_BORDER | ES_NUMBER | ES_AUTOHSCROLL, 174, 7, 24, 12, IdSize})
        .Add({UPDOWN_CLASSA, "",
              UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 0,
              0, 0, 0, IdSizeSpin})
        .Add({"STATIC", "&Groups:", SS_LEFT, 7, 25, 60, 9, IdGroupsLabel})
        .Add(win32::ReportListItem(7, 35, 406, 160, IdGroups))
        .Add({"STATIC", "", SS_LEFT | SS_NOPREFIX, 7, 198, 406, 9, IdSummary})
        .Add({"STATIC", "&Target:", SS_LEFT, 7, 214, 30, 9, IdTargetLabel})
        .Add({"COMBOBOX", "", tab | CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL, 40, 212, 260, 90,
              IdTarget})
        .Add({"BUTTON", "Select &All", tab | BS_PUSHBUTTON, 7, 240, 60, 14, IdSelectAll})
        .Add({"BUTTON", "Select &None", tab | BS_PUSHBUTTON, 72, 240, 60, 14, IdSelectNone})
        .Add({"BUTTON", "Me&rge Selected", tab | BS_PUSHBUTTON, 137, 240, 70, 14, IdMerge})
        .Add({"BUTTON", "Close", tab | BS_PUSHBUTTON, 353, 240, 60, 14, IDCANCEL});
    return t;
}

class TSimilarDialog {
  public:
    explicit TSimilarDialog(TSimilarModel& model) : model_(model) {}

    INT_PTR Handle(HWND dlg, UINT msg, WPARAM w, LPARAM l) {
        switch (msg) {
        case WM_INITDIALOG:
            dlg_ = dlg;
            OnInit();
            PostMessageA(dlg, kRegroupMessage, 0, 0);
            return TRUE;
        case kRegroupMessage:
            Regroup([this] { return model_.Regroup(Progress()); });
            return TRUE;
        case kAfterSpaceMessage:
            if (imageChanges_ == static_cast<unsigned>(l) && !busy_) Tick(static_cast<int>(w));
            return TRUE;
        case WM_SETCURSOR:
            if (!busy_) return FALSE;
            SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
            SetWindowLongPtrA(dlg, DWLP_MSGRESULT, TRUE);
            return TRUE;
        case WM_COMMAND:
            return OnCommand(LOWORD(w), HIWORD(w));
        case WM_NOTIFY:
            return OnNotify(reinterpret_cast<NMHDR*>(l));
        default:
            return FALSE;
        }
    }

  private:
    HWND Item(int id) const { return GetDlgItem(dlg_, id); }

    void OnInit() {
        win32::CentreOverOwner(dlg_);
        for (const std::string& name : TSimilarModel::MethodNames())
            SendMessageA(Item(IdMethod), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        SendMessageA(Item(IdMethod), CB_SETCURSEL, static_cast<WPARAM>(model_.Method()), 0);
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
        EnableWindow(Item(IdMerge), model_.CanMerge());
        ShowControls();
    }

    // The size's number is shown only for the methods that have one.
    void ShowControls() {
        updating_ = true;
        const int show = model_.SizeShown() ? SW_SHOW : SW_HIDE;
        for (int id : {IdSizeLabel, IdSize, IdSizeSpin})
            ShowWindow(Item(id), show);
        SendMessageA(Item(IdSizeSpin), UDM_SETPOS32, 0, model_.Size());
        SetWindowTextA(Item(IdSize), std::to_string(model_.Size()).c_str());
        updating_ = false;
    }

    TSimilarProgress Progress() {
        return [this](int percent) {
            const DWORD now = GetTickCount();
            if (percent != 0 && percent != 100 && now - lastPump_ < 50) return !cancelled_;
            lastPump_ = now;
            SetWindowTextA(Item(IdSummary),
                           ("Grouping... " + std::to_string(percent) + "%  (Esc stops)").c_str());
            UpdateWindow(Item(IdSummary));
            if (!win32::PumpWhileBusy()) cancelled_ = true;
            return !cancelled_;
        };
    }

    // The main window stays disabled for as long as the groups are remade, whatever the dialog's
    // loop left it as: nothing reaches the list from there while the grouping holds positions in
    // it (a menu command, a close, an accessibility client moving the current cell).
    class TOwnerDisabled {
      public:
        explicit TOwnerDisabled(HWND owner)
            : owner_(owner), wasEnabled_(owner && IsWindowEnabled(owner)) {
            if (wasEnabled_) EnableWindow(owner_, FALSE);
        }
        ~TOwnerDisabled() {
            if (wasEnabled_) EnableWindow(owner_, TRUE);
        }
        TOwnerDisabled(const TOwnerDisabled&) = delete;
        TOwnerDisabled& operator=(const TOwnerDisabled&) = delete;

      private:
        HWND owner_;
        bool wasEnabled_;
    };

    template <class F> void Regroup(F work) {
        busy_ = true;
        cancelled_ = false;
        lastPump_ = GetTickCount();
        HCURSOR before = SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
        // Nothing to click while the groups are remade.
        ListView_SetItemCountEx(Item(IdGroups), 0, 0);
        {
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
            int focus = ListView_GetNextItem(list, -1, LVNI_FOCUSED);
            if (focus < 0 || focus >= model_.GroupCount()) focus = 0;
            ListView_SetItemState(list, focus, LVIS_FOCUSED | LVIS_SELECTED,
                                  LVIS_FOCUSED | LVIS_SELECTED);
            current_ = focus;
        } else {
            current_ = -1;
        }
        ShowTarget();
    }

    // The target box holds the current group's target and offers its members' texts.
    void ShowTarget() {
        updating_ = true;
        HWND box = Item(IdTarget);
        SendMessageA(box, CB_RESETCONTENT, 0, 0);
        const bool any = current_ >= 0 && current_ < model_.GroupCount();
        EnableWindow(box, any);
        if (any) {
            for (const std::string& s : model_.TargetChoices(current_))
                SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
            SetWindowTextA(box, model_.Target(current_).c_str());
        } else {
            SetWindowTextA(box, "");
        }
        updating_ = false;
    }

    void TargetTyped(const std::string& text) {
        if (updating_ || current_ < 0 || current_ >= model_.GroupCount()) return;
        if (model_.SetTarget(current_, text))
            ListView_RedrawItems(Item(IdGroups), current_, current_);
    }

    INT_PTR OnCommand(int id, int code) {
        if (busy_) return TRUE;
        switch (id) {
        case IdMethod:
            if (code == CBN_SELCHANGE) {
                const auto sel = SendMessageA(Item(IdMethod), CB_GETCURSEL, 0, 0);
                if (sel >= 0 && sel != static_cast<LRESULT>(model_.Method())) {
                    const auto m = static_cast<TSimilarMethod>(sel);
                    Regroup([&] { return model_.SetMethod(m, Progress()); });
                    ShowControls();
                }
            }
            return TRUE;
        case IdSize:
            if (code == EN_CHANGE && !updating_) {
                const std::string text = win32::WindowText(Item(IdSize));
                const int n = text.empty() ? 0 : std::atoi(text.c_str());
                if (n >= 1 && n <= 3 && n != model_.Size())
                    Regroup([&] { return model_.SetSize(n, Progress()); });
            }
            return TRUE;
        case IdTarget:
            if (code == CBN_EDITCHANGE) {
                TargetTyped(win32::WindowText(Item(IdTarget)));
            } else if (code == CBN_SELCHANGE) {
                const auto sel = SendMessageA(Item(IdTarget), CB_GETCURSEL, 0, 0);
                if (sel >= 0) {
                    char text[256] = "";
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
            InvalidateRect(Item(IdGroups), nullptr, FALSE);
            return TRUE;
        case IdMerge:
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
        if (n->idFrom != IdGroups) return FALSE;
        switch (n->code) {
        case LVN_GETDISPINFOA:
            DisplayInfo(reinterpret_cast<NMLVDISPINFOA*>(n)->item);
            return TRUE;
        case LVN_ITEMCHANGED: {
            const auto* c = reinterpret_cast<NMLISTVIEW*>(n);
            if (busy_ || c->iItem < 0 || c->iItem >= model_.GroupCount()) return TRUE;
            if ((c->uChanged & LVIF_STATE) &&
                ((c->uNewState ^ c->uOldState) & LVIS_STATEIMAGEMASK) &&
                (c->uNewState & LVIS_STATEIMAGEMASK)) {
                // The control's own Space and click on the check box; the model keeps the state.
                ++imageChanges_;
                model_.SetTicked(c->iItem, ((c->uNewState & LVIS_STATEIMAGEMASK) >> 12) == 2);
                ListView_RedrawItems(Item(IdGroups), c->iItem, c->iItem);
            }
            if ((c->uChanged & LVIF_STATE) && (c->uNewState & LVIS_FOCUSED) &&
                c->iItem != current_) {
                current_ = c->iItem;
                ShowTarget();
            }
            return TRUE;
        }
        case LVN_KEYDOWN:
            if (reinterpret_cast<NMLVKEYDOWN*>(n)->wVKey == VK_SPACE && current_ >= 0)
                PostMessageA(dlg_, kAfterSpaceMessage, static_cast<WPARAM>(current_),
                             static_cast<LPARAM>(imageChanges_));
            return TRUE;
        default:
            return FALSE;
        }
    }

    void Tick(int g) {
        if (g < 0 || g >= model_.GroupCount()) return;
        model_.Toggle(g);
        ListView_RedrawItems(Item(IdGroups), g, g);
    }

    void DisplayInfo(LVITEMA& item) {
        if (item.iItem < 0 || item.iItem >= model_.GroupCount()) return;
        if (item.mask & LVIF_STATE) {
            item.state = (item.state & ~LVIS_STATEIMAGEMASK) |
                         INDEXTOSTATEIMAGEMASK(model_.Ticked(item.iItem) ? 2 : 1);
            item.stateMask |= LVIS_STATEIMAGEMASK;
        }
        if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
            const TSimilarGroup& g = model_.Group(item.iItem);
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

    TSimilarModel& model_;
    HWND dlg_ = nullptr;
    int current_ = -1;
    bool busy_ = false, cancelled_ = false, updating_ = false;
    DWORD lastPump_ = 0;
    unsigned imageChanges_ = 0; // check box changes the control reported
};

} // namespace

void ShowSimilarDialog(TfrmMain& owner, TSimilarModel& model) {
    TSimilarDialog dialog(model);
    win32::RunModalDialog(
        win32::HandleOf(owner), Template(),
        [&](HWND dlg, UINT msg, WPARAM w, LPARAM l) { return dialog.Handle(dlg, msg, w, l); });
}

} // namespace knv
