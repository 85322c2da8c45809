// The document launcher: hands a document, folder or program to the Windows shell and turns the
// shell's failure codes into readable texts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace knv {

// What is asked of the shell: the verb, the file it acts on and the parameters.
struct TShellRequest {
    std::string Verb;
    std::string File;
    std::string Parameters; // empty: none
};

// Program "EXPLORE" (any letter case): explore the folder named by fileName. Another program:
// open it with fileName as its parameters. No program: open fileName with its registered
// application.
TShellRequest ShellRequestFor(const std::string& fileName, const std::string& program);

// The text for a shell result of 32 or less; fileName is the file-name argument as passed.
std::string ShellErrorText(std::int32_t code, const std::string& fileName);

// Runs a request and gives the shell's result (above 32 is success).
using TShellExecutor = std::function<std::intptr_t(const TShellRequest&)>;
using TMessageShower = std::function<void(const std::string&)>;

// "OK" when the shell accepted the request, otherwise the error text, which is also shown
// through showMessage when showMessageFlag is set.
std::string ShellOpenWith(const TShellExecutor& execute, const TMessageShower& showMessage,
                          const std::string& fileName, const std::string& program,
                          bool showMessageFlag);

#ifdef _WIN32
// The real launcher: ShellExecuteA with no owner, no working directory and SW_SHOWNORMAL, and
// the application's plain message box.
std::string ShellOpen(const std::string& fileName, const std::string& program,
                      bool showMessageFlag);
#endif

} // namespace knv
