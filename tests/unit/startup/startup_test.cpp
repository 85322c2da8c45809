// Start-up on Windows: Initialize enters a single-threaded COM apartment (the shell's folder
// picker and launcher need one), and a form window whose creation is refused late (WM_CREATE)
// leaves the form without a window and can be created again.
#include "toolkit/Application.h"
#include "toolkit/Controls.h"
#include "toolkit/win32/FormWindow.h"
#include "toolkit/win32/Handles.h"

#include <gtest/gtest.h>

#include <objbase.h>
#include <windows.h>

using namespace knv;

namespace {

TEST(Startup, InitializeEntersASingleThreadedApartment) {
    Application.Initialize();
    // The thread is already in an apartment, and not a multi-threaded one.
    const HRESULT mta = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    EXPECT_EQ(mta, RPC_E_CHANGED_MODE);
    const HRESULT sta = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    EXPECT_EQ(sta, S_FALSE);
    if (SUCCEEDED(sta)) CoUninitialize();
}

// Refuses WM_CREATE of the next window of the form class, after the form has seen WM_NCCREATE.
thread_local WNDPROC formProc = nullptr;
thread_local HHOOK hook = nullptr;

LRESULT CALLBACK RefuseCreate(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_CREATE) return -1;
    return CallWindowProcA(formProc, h, msg, w, l);
}

LRESULT CALLBACK OnCreateWindow(int code, WPARAM w, LPARAM l) {
    if (code == HCBT_CREATEWND) {
        HWND h = reinterpret_cast<HWND>(w);
        char cls[32] = "";
        GetClassNameA(h, cls, sizeof cls);
        if (lstrcmpA(cls, "KnvForm") == 0) {
            formProc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RefuseCreate)));
            UnhookWindowsHookEx(hook);
            hook = nullptr;
        }
    }
    return CallNextHookEx(nullptr, code, w, l);
}

TEST(Startup, AFormWindowRefusedAtCreationIsReleasedOnce) {
    TForm form("frmTest");
    form.ClientWidth = 200;
    form.ClientHeight = 100;
    TButton button(&form, "btnOk");
    button.Width = 75, button.Height = 25, button.TabOrder = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        hook = SetWindowsHookExA(WH_CBT, OnCreateWindow, nullptr, GetCurrentThreadId());
        ASSERT_NE(hook, nullptr);
        EXPECT_EQ(win32::FormWindow::Create(form), nullptr);
        EXPECT_EQ(hook, nullptr) << "the form class was never created";
        EXPECT_EQ(form.Peer, nullptr);
        EXPECT_EQ(win32::HandleOf(form), nullptr);
    }
    // Nothing of the refused attempts is left behind: a normal creation works.
    HWND h = win32::FormWindow::Create(form);
    ASSERT_NE(h, nullptr);
    EXPECT_NE(win32::HandleOf(button), nullptr);
    DestroyWindow(h);
    EXPECT_EQ(form.Peer, nullptr);
}

} // namespace
