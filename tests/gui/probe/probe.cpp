// Reports, for the GUI tests, what a running program shows: its window and every child window
// (class, id, text, enabled, visible, screen rectangle, focus) and any message box of the same
// process, one JSON object per line. Usage: knv-probe "<window caption>"
#include <cstdio>
#include <string>
#include <windows.h>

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
    std::printf("{\"kind\": \"%s\", \"hwnd\": %llu, \"parent\": %llu, \"class\": %s, \"id\": %d, "
                "\"text\": %s, \"enabled\": %s, \"visible\": %s, \"focused\": %s, "
                "\"rect\": [%ld, %ld, %ld, %ld]}\n",
                kind, static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(h)),
                static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(GetParent(h))),
                Json(ClassOf(h)).c_str(), GetDlgCtrlID(h), Json(TextOf(h)).c_str(),
                IsWindowEnabled(h) ? "true" : "false", IsWindowVisible(h) ? "true" : "false",
                h == focused ? "true" : "false", r.left, r.top, r.right, r.bottom);
}

BOOL CALLBACK PrintChild(HWND h, LPARAM kind) {
    Print(reinterpret_cast<const char*>(kind), h);
    return TRUE;
}

} // namespace

int main(int argc, char** argv) {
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
    HWND box = nullptr;
    while ((box = FindWindowExA(nullptr, box, "#32770", nullptr)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(box, &owner);
        if (owner != pid || !IsWindowVisible(box)) continue;
        Print("box", box);
        EnumChildWindows(box, PrintChild, reinterpret_cast<LPARAM>("boxchild"));
    }
    std::fflush(stdout);
    return 0;
}
