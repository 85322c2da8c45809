// Window procedures and callbacks run their work through Guarded: an exception stops there, is
// shown in a plain box and the window goes on working, since none may unwind through the
// system's frames (the 32-bit build cannot, and the typed values would be lost).
#pragma once

#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <windows.h>

#include "system/Memory.h"

namespace knv::win32 {

// The text shown for an exception: its message, or a plain wording where it has none.
std::string ExceptionText(std::exception_ptr e);
// Shows the exception in a plain message box; one at a time (a second one met while the box
// is up, from a message its loop dispatches, is dropped rather than stacked).
void ReportException(std::exception_ptr e) noexcept;

template <class R, class F> R Guarded(R onError, F&& work) noexcept {
    try {
        return work();
    } catch (...) {
        ReportException(std::current_exception());
        return onError;
    }
}

// The same for the methods of COM objects handed to the system, whose callers may be in
// another process (a screen reader): nothing is shown there, the failure is the answer.
// E_OUTOFMEMORY where memory ran out (an allocation failed or a container refused a length),
// E_FAIL for anything else.
template <class F> HRESULT ComGuarded(F&& work) noexcept {
    try {
        return work();
    } catch (...) {
        return IsOutOfMemory(std::current_exception()) ? E_OUTOFMEMORY : E_FAIL;
    }
}

} // namespace knv::win32
