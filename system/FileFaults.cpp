// The process-wide test seam of file access; without installed faults every call goes through.
#include "system/FileAccess.h"

namespace knv {

namespace {
// Not owned: whoever installs the object keeps it alive until another, or nullptr, takes its
// place.
TFileFaults* installed = nullptr;
} // namespace

TFileFaults* SetFileFaults(TFileFaults* faults) {
    TFileFaults* previous = installed;
    installed = faults;
    return previous;
}

int FileFault(TFileOp op, const std::string& path, std::size_t& n) {
    return installed ? installed->Before(op, path, n) : 0;
}

std::string ErrorNumberText(int code) {
    return std::to_string(code) + ":" + SysErrorMessage(code);
}

std::string FileMessage(TFileStep step, std::string_view why, std::string_view file) {
    // Indexed by the enum's value, so the order must follow TFileStep's: Read is 2 and picks
    // "Cannot read file: ". A new step needs its text at the same place.
    static const char* const steps[] = {"Cannot open file for Input: ", "Cannot open file for Output: ",
                                        "Cannot read file: ", "Cannot write file: "};
    std::string m = steps[static_cast<int>(step)];
    m.append(why).append("\r\n").append(file);
    return m;
}

} // namespace knv
