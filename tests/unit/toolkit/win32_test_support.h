// Helpers for the in-process window tests: real keyboard input through SendInput, and pumping
// the event loop until something has happened.
#pragma once

#include "toolkit/win32/MessageLoop.h"

#include <initializer_list>
#include <vector>
#include <windows.h>

namespace knv::test {

// Pumps messages until `done` holds; false when it never did (after a generous bound).
template <class F> bool PumpUntil(F done) {
    for (int i = 0; i < 1000; ++i) {
        win32::PumpMessages();
        if (done()) return true;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return false;
}

// Presses `key` with the modifiers held, as the user would.
inline void PressKey(WORD key, std::initializer_list<WORD> mods = {}) {
    std::vector<INPUT> in;
    auto add = [&](WORD vk, bool up) {
        INPUT i{};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = vk;
        i.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC));
        i.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        in.push_back(i);
    };
    for (WORD m : mods)
        add(m, false);
    add(key, false);
    add(key, true);
    for (auto it = std::rbegin(mods); it != std::rend(mods); ++it)
        add(*it, true);
    SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
}

} // namespace knv::test
