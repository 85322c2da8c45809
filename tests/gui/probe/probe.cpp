// Reports, for the GUI tests, what a running program shows: its window and every child window
// (class, id, text, enabled, visible, screen rectangle, focus, and a list view's row count) and
// any message box of the same process, one JSON object per line. Usage: knv-probe "<window
// caption>" For benchmarks it also times an open from inside one process: knv-probe --time-open
// "<window caption>" "<status suffix>" waits for the program's dialog box (the folder picker),
// says "ready", and measures from the moment the box goes away to the moment the status bar
// shows a text that ends in the suffix (and is not a count of 0), polling every millisecond.
#include <cstdio>
#include <cstring>
#include <string>
#include <windows.h>

#include <commctrl.h>

namespace {

std::string Json(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string TextOf(HWND h) {
    char buf[1024] = "";
    DWORD_PTR got = 0;
    SendMessageTimeoutA(h, WM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(buf), SMTO_ABORTIFHUNG,
                        2000, &got);
    buf[sizeof buf - 1] = 0;
    return buf;
}

std::string ClassOf(HWND h) {
    char buf[128] = "";
    GetClassNameA(h, buf, sizeof buf);
    return buf;
}

HWND focused = nullptr;

void Print(const char* kind, HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    // A list view's row count needs no buffer in the other process: it reads across bitness.
    const long rows = ClassOf(h) == WC_LISTVIEWA
                          ? static_cast<long>(SendMessageA(h, LVM_GETITEMCOUNT, 0, 0))
                          : -1;
    std::printf("{\"kind\": \"%s\", \"hwnd\": %llu, \"parent\": %llu, \"class\": %s, \"id\": %d, "
                "\"text\": %s, \"enabled\": %s, \"visible\": %s, \"focused\": %s, "
                "\"rect\": [%ld, %ld, %ld, %ld], \"rows\": %ld}\n",
                kind, static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(h)),
                static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(GetParent(h))),
                Json(ClassOf(h)).c_str(), GetDlgCtrlID(h), Json(TextOf(h)).c_str(),
                IsWindowEnabled(h) ? "true" : "false", IsWindowVisible(h) ? "true" : "false",
                h == focused ? "true" : "false", r.left, r.top, r.right, r.bottom, rows);
}

BOOL CALLBACK PrintChild(HWND h, LPARAM kind) {
    Print(reinterpret_cast<const char*>(kind), h);
    return TRUE;
}

// The process's next visible dialog box after `after` (its first for none), or none.
HWND NextBox(DWORD pid, HWND after = nullptr) {
    HWND box = after;
    while ((box = FindWindowExA(nullptr, box, "#32770", nullptr)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(box, &owner);
        if (owner == pid && IsWindowVisible(box)) return box;
    }
    return nullptr;
}

// Polls cond every millisecond for up to `seconds`; false on timeout.
template <class F> bool PollFor(F cond, double seconds) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
    while (!cond()) {
        if (GetTickCount64() > end) return false;
        Sleep(1);
    }
    return true;
}

int TimeOpen(const char* caption, const std::string& suffix) {
    HWND main = nullptr;
    if (!PollFor([&] { return (main = FindWindowA(nullptr, caption)) != nullptr; }, 60)) {
        std::printf("{\"kind\": \"none\"}\n");
        return 1;
    }
    DWORD pid = 0;
    GetWindowThreadProcessId(main, &pid);
    HWND box = nullptr;
    HWND status = nullptr;
    EnumChildWindows(
        main,
        [](HWND h, LPARAM found) {
            if (ClassOf(h) != "msctls_statusbar32") return TRUE;
            *reinterpret_cast<HWND*>(found) = h;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&status));
    if (!status || !PollFor([&] { return (box = NextBox(pid)) != nullptr; }, 60)) {
        std::printf("{\"kind\": \"error\", \"text\": \"no status bar or no box\"}\n");
        return 1;
    }
    std::printf("{\"kind\": \"ready\"}\n");
    std::fflush(stdout);
    LARGE_INTEGER freq, t0, t1;
    QueryPerformanceFrequency(&freq);
    if (!PollFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 600)) return 1;
    QueryPerformanceCounter(&t0);
    std::string text;
    // The status bar answers once the program is back in its message loop; a text set during
    // the open is read at once after it.
    auto shown = [&] {
        text = TextOf(status);
        return text.size() > suffix.size() &&
               text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0 &&
               text != "0" + suffix;
    };
    if (!PollFor(shown, 600)) return 1;
    QueryPerformanceCounter(&t1);
    std::printf("{\"kind\": \"timing\", \"ms\": %.1f, \"text\": %s}\n",
                1000.0 * static_cast<double>(t1.QuadPart - t0.QuadPart) /
                    static_cast<double>(freq.QuadPart),
                Json(text).c_str());
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--time-open") == 0) return TimeOpen(argv[2], argv[3]);
    if (argc < 2) {
        std::fprintf(stderr, "usage: knv-probe \"<window caption>\"\n");
        return 2;
    }
    HWND main = FindWindowA(nullptr, argv[1]);
    if (!main) {
        std::printf("{\"kind\": \"none\"}\n");
        return 1;
    }
    DWORD pid = 0;
    DWORD thread = GetWindowThreadProcessId(main, &pid);
    GUITHREADINFO gti{};
    gti.cbSize = sizeof gti;
    if (GetGUIThreadInfo(thread, &gti)) focused = gti.hwndFocus;
    Print("window", main);
    // Which windows of the program's thread have the activation, the focus and the capture, and
    // which window is in the foreground: where keys would go.
    std::printf("{\"kind\": \"thread\", \"active\": %llu, \"focus\": %llu, \"capture\": %llu, "
                "\"foreground\": %llu, \"flags\": %lu}\n",
                static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(gti.hwndActive)),
                static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(gti.hwndFocus)),
                static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(gti.hwndCapture)),
                static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(GetForegroundWindow())),
                static_cast<unsigned long>(gti.flags));
    EnumChildWindows(main, PrintChild, reinterpret_cast<LPARAM>("child"));
    // Message boxes of the same program, with their texts and buttons.
    for (HWND box = NextBox(pid); box; box = NextBox(pid, box)) {
        Print("box", box);
        EnumChildWindows(box, PrintChild, reinterpret_cast<LPARAM>("boxchild"));
    }
    std::fflush(stdout);
    return 0;
}
