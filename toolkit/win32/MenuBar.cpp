// Menu bar construction. Shortcuts are only shown here: the message loop runs them.
#include "toolkit/win32/MenuBar.h"

namespace knv::win32 {

std::string ShortCutText(TShortCut s) {
    if (s.IsNone()) return "";
    // Appended piece by piece: GCC 12 warns wrongly (-Wrestrict) on "literal" + string here.
    std::string key;
    if (s.Key >= VK_F1 && s.Key <= VK_F24) {
        key = "F";
        key += std::to_string(s.Key - VK_F1 + 1);
    } else if ((s.Key >= '0' && s.Key <= '9') || (s.Key >= 'A' && s.Key <= 'Z'))
        key = std::string(1, static_cast<char>(s.Key));
    else {
        char name[64] = "";
        UINT scan = MapVirtualKeyA(s.Key, MAPVK_VK_TO_VSC);
        GetKeyNameTextA(static_cast<LONG>(scan << 16), name, sizeof name);
        key = name;
    }
    std::string text = s.Ctrl ? "Ctrl+" : "";
    text += key;
    return text;
}

namespace {
void AddItems(HMENU into, const std::vector<TMenuItem*>& items, int& nextId,
              std::map<int, TMenuItem*>& ids) {
    for (TMenuItem* m : items) {
        if (m->IsSeparator()) {
            AppendMenuA(into, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        UINT grey = m->Enabled ? 0 : MF_GRAYED;
        if (!m->Items.empty()) {
            HMENU sub = CreatePopupMenu();
            AddItems(sub, m->Items, nextId, ids);
            AppendMenuA(into, MF_POPUP | grey, reinterpret_cast<UINT_PTR>(sub), m->Caption.c_str());
            continue;
        }
        std::string text = m->Caption;
        std::string sc = ShortCutText(m->ShortCut);
        if (!sc.empty()) {
            text += '\t';
            text += sc;
        }
        int id = nextId++;
        ids[id] = m;
        AppendMenuA(into, MF_STRING | grey | (m->Checked ? MF_CHECKED : 0),
                    static_cast<UINT_PTR>(id), text.c_str());
        if (m->RadioItem) {
            // Shown with a dot instead of a tick when checked.
            MENUITEMINFOA info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_FTYPE;
            info.fType = MFT_STRING | MFT_RADIOCHECK;
            SetMenuItemInfoA(into, static_cast<UINT>(id), FALSE, &info);
        }
    }
}
} // namespace

namespace {
// By position: a sub-menu has no command id, and separators take a position each as they did
// when the menu was built.
void SyncItems(HMENU menu, const std::vector<TMenuItem*>& items) {
    for (std::size_t k = 0; k < items.size(); ++k) {
        const TMenuItem* m = items[k];
        if (m->IsSeparator()) continue;
        const UINT pos = static_cast<UINT>(k);
        EnableMenuItem(menu, pos, MF_BYPOSITION | (m->Enabled ? MF_ENABLED : MF_GRAYED));
        if (HMENU sub = GetSubMenu(menu, static_cast<int>(k)))
            SyncItems(sub, m->Items);
        else
            CheckMenuItem(menu, pos, MF_BYPOSITION | (m->Checked ? MF_CHECKED : MF_UNCHECKED));
    }
}
} // namespace

void SyncMenuStates(HMENU bar, const TMainMenu& menu) {
    for (std::size_t k = 0; k < menu.Items.size(); ++k)
        if (HMENU sub = GetSubMenu(bar, static_cast<int>(k))) SyncItems(sub, menu.Items[k]->Items);
}

HMENU BuildMenuBar(const TMainMenu& menu, int firstId, std::map<int, TMenuItem*>& ids) {
    HMENU bar = CreateMenu();
    int next = firstId;
    AddItems(bar, menu.Items, next, ids);
    return bar;
}

} // namespace knv::win32
