// A path as the system names it, kept whole in the system's own form: UTF-16 on Windows, the
// bytes on POSIX. A folder the system gives (the user's local application data) may hold letters
// that the ANSI code page of the program's texts lacks; such a path reaches the file calls as it
// is. A narrow path (the data folder's, a file dialog's) is in the ANSI code page and becomes
// the same wide path as the system's own ANSI file calls make of it.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace knv {

class TSystemPath {
  public:
#ifdef _WIN32
    using TNative = std::wstring;
#else
    using TNative = std::string;
#endif
    TSystemPath() = default;
    // Not explicit: the system's own form is taken as it is, and the program's narrow paths (the
    // data folder's) pass wherever a path goes.
    TSystemPath(TNative native) : native_(std::move(native)) {}
#ifdef _WIN32
    TSystemPath(const std::string& ansi);
#endif
    TSystemPath(const char* ansi) : TSystemPath(std::string(ansi)) {}

    const TNative& Native() const {
        return native_;
    }
    bool Empty() const {
        return native_.empty();
    }
    // The path with an ANSI text (a file name, an ending) added.
    TSystemPath operator+(std::string_view ansi) const;
    // The path as the program's texts hold it, for messages and the file-access test seam: in
    // the ANSI code page, a letter it lacks given by the system's nearest one.
    std::string Text() const;
    // The folder the path names a file in: up to its last separator, which stays; empty when
    // there is none.
    TSystemPath Folder() const;

    bool operator==(const TSystemPath&) const = default;

  private:
    TNative native_;
};

#ifdef _WIN32
// A text of the ANSI code page in UTF-16, as the wide calls take it.
std::wstring WideText(std::string_view ansi);
#endif

} // namespace knv
