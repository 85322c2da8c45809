// The launcher's decisions and texts; the shell call itself is injected.
#include "shell/ShellOpen.h"

namespace knv {

// Turns a file name and an optional program into a shell request, runs it through the caller's
// executor and maps the numeric result to text. ShellOpenWith drives the sequence: ShellRequestFor
// chooses verb, file and parameters, and ShellErrorText is reached only for results of 32 or less.
// Nothing is kept between calls.
static std::string UpperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

TShellRequest ShellRequestFor(const std::string& fileName, const std::string& program) {
    // The whole name must match: "explore" and "Explore" browse the folder, while "explorer.exe"
    // falls through and is opened as a program.
    if (UpperAscii(program) == "EXPLORE") return {"explore", fileName, ""};
    // The document moves to the parameters: "a.txt" with "notepad.exe" gives File "notepad.exe",
    // Parameters "a.txt".
    if (!program.empty()) return {"open", program, fileName};
    return {"open", fileName, ""};
}

std::string ShellErrorText(std::int32_t code, const std::string& fileName) {
    const std::string crlf = "\r\n";
    switch (code) {
    case 0:
        return "System out of memory";
    case 2:
        return "File Not Found: " + crlf + fileName;
    case 3:
        return "Path Not Found " + crlf + fileName;
    case 5:
        return "Access Denied: " + crlf + fileName;
    case 8:
        return "Not enough memory";
    case 11:
        return "EXE File is corrupted " + crlf + fileName;
    case 26:
        return "Sharing violation";
    case 27:
        return "File Association Incomplete or Invalid for file: " + crlf + fileName;
    case 28:
        return "DDE Request Timed Out";
    case 29:
        return "DDE transaction failed";
    case 30:
        return "DDE is busy";
    case 31:
        return "No known application for this file: " + crlf + fileName;
    case 32:
        return "DLL Not Found";
    default:
        // Unlisted codes keep their number, so 1 ends in ". RC=1".
        return "Error opening file: " + crlf + fileName + ". RC=" + std::to_string(code);
    }
}

std::string ShellOpenWith(const TShellExecutor& execute, const TMessageShower& showMessage,
                          const std::string& fileName, const std::string& program,
                          bool showMessageFlag) {
    const std::intptr_t raw = execute(ShellRequestFor(fileName, program));
    // The shell's result is read as a signed 32-bit number, as its 16-bit ancestry defines it.
    const auto code = static_cast<std::int32_t>(raw);
    if (code > 32) return "OK";
    std::string text = ShellErrorText(code, fileName);
    // Calling an empty std::function would throw, hence the second test; the caller gets the text
    // either way.
    if (showMessageFlag && showMessage) showMessage(text);
    return text;
}

} // namespace knv
