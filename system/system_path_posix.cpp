// System paths on POSIX systems: the bytes as they are, the program's texts too.
#include "system/SystemPath.h"

namespace knv {

TSystemPath TSystemPath::operator+(std::string_view ansi) const {
    return TSystemPath(native_ + std::string(ansi));
}

std::string TSystemPath::Text() const {
    return native_;
}

TSystemPath TSystemPath::Folder() const {
    const std::size_t slash = native_.find_last_of("\\/");
    return slash == TNative::npos ? TSystemPath() : TSystemPath(native_.substr(0, slash + 1));
}

} // namespace knv
