// The pump that runs while a long piece of work shows its progress: it paints, takes Esc as the
// request to stop and lets nothing else reach a window (a command, a close, a message of the
// program's own) while the work holds positions in the program's lists. Those wait in the queue
// and arrive once the work is done.
#include <gtest/gtest.h>

#include "toolkit/win32/MessageLoop.h"

#include <map>
#include <windows.h>

namespace knv {
namespace {

std::map<UINT, int>* seen = nullptr;

LRESULT CALLBACK CountingProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (seen) ++(*seen)[msg];
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        return 0;
    }
    if (msg == WM_CLOSE || msg == WM_COMMAND) return 0; // counted, nothing else
    return DefWindowProcA(h, msg, w, l);
}

class BusyPump : public ::testing::Test {
  protected:
    void SetUp() override {
        WNDCLASSA wc{};
        wc.lpfnWndProc = CountingProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "KnvBusyPumpTest";
        RegisterClassA(&wc);
        window = CreateWindowExA(0, "KnvBusyPumpTest", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                 200, 100, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(window, nullptr);
        win32::PumpMessages();
        seen = &counts;
    }
    void TearDown() override {
        seen = nullptr;
        DestroyWindow(window);
        win32::PumpMessages();
    }
    HWND window = nullptr;
    std::map<UINT, int> counts;
};

TEST_F(BusyPump, PaintsButKeepsEveryOtherMessageQueuedUntilTheWorkIsDone) {
    constexpr UINT kOwn = WM_APP + 0x101;
    const UINT held[] = {WM_COMMAND, WM_CLOSE, kOwn};
    for (UINT m : held)
        PostMessageA(window, m, 40001, 0);
    InvalidateRect(window, nullptr, FALSE);
    EXPECT_TRUE(win32::PumpWhileBusy());
    EXPECT_EQ(counts[WM_PAINT], 1);
    for (UINT m : held)
        EXPECT_EQ(counts[m], 0) << "message " << m << " reached the window during the work";
    // The work done, the event loop hands them over as they came.
    win32::PumpMessages();
    for (UINT m : held)
        EXPECT_EQ(counts[m], 1) << "message " << m << " after the work";
}

TEST_F(BusyPump, EscStopsTheWorkAndOtherInputIsDropped) {
    struct Case {
        const char* what;
        UINT msg;
        WPARAM key;
        bool goOn;
    };
    const Case cases[] = {
        {"a letter", WM_KEYDOWN, 'A', true},
        {"a click", WM_LBUTTONDOWN, 0, true},
        {"Esc", WM_KEYDOWN, VK_ESCAPE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        counts.clear();
        PostMessageA(window, c.msg, c.key, 0);
        EXPECT_EQ(win32::PumpWhileBusy(), c.goOn);
        EXPECT_EQ(counts[c.msg], 0);
        win32::PumpMessages();
        EXPECT_EQ(counts[c.msg], 0) << "input given during the work comes to nothing";
    }
}

TEST_F(BusyPump, TheEndOfTheProgramStopsTheWorkAndStaysForTheEventLoop) {
    PostQuitMessage(3);
    EXPECT_FALSE(win32::PumpWhileBusy());
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
}

} // namespace
} // namespace knv
