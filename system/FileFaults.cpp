// The process-wide test seam of file access; without installed faults every call goes through.
#include "system/FileAccess.h"

namespace knv {

namespace {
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

} // namespace knv
