// Reporting an exception caught at a window procedure or callback.
#include "toolkit/win32/Guard.h"

#include "toolkit/Dialogs.h"
#include "system/FileAccess.h"
#include "system/Memory.h"

#include <new>
#include <stdexcept>

namespace knv::win32 {

std::string ExceptionText(std::exception_ptr e) {
    if (IsOutOfMemory(e)) return SysErrorMessage(NotEnoughMemoryError()) + ".";
    try {
        std::rethrow_exception(e);
    } catch (const std::logic_error&) {
        // The standard library's own wording for a fault of the program means nothing to a user.
        return "An unexpected error occurred.";
    } catch (const std::exception& x) {
        const std::string what = x.what();
        return what.empty() ? "An unexpected error occurred." : what;
    } catch (...) {
        return "An unexpected error occurred.";
    }
}

void ReportException(std::exception_ptr e) noexcept {
    static bool showing = false;
    if (showing) return;
    showing = true;
    try {
        ShowMessage(ExceptionText(e));
    } catch (...) {
        // Not even the box could be shown (out of memory): the window still goes on.
    }
    showing = false;
}

} // namespace knv::win32
