// The launcher on the real Windows shell.
#include "shell/ShellOpen.h"

#include "toolkit/Dialogs.h"

#include <windows.h>

#include <shellapi.h>

namespace knv {

// Binds ShellOpenWith to ShellExecuteA and the message box, leaving the choice of request and the
// error texts to it.
std::string ShellOpen(const std::string& fileName, const std::string& program,
                      bool showMessageFlag) {
    auto execute = [](const TShellRequest& r) -> std::intptr_t {
        HINSTANCE h = ShellExecuteA(nullptr, r.Verb.c_str(), r.File.c_str(),
                                    r.Parameters.empty() ? nullptr : r.Parameters.c_str(), nullptr,
                                    SW_SHOWNORMAL);
        // The returned HINSTANCE is no real module handle, only a number to compare with 32, so
        // nothing is released.
        return reinterpret_cast<std::intptr_t>(h);
    };
    return ShellOpenWith(
        execute, [](const std::string& t) { ShowMessage(t); }, fileName, program, showMessageFlag);
}

} // namespace knv
