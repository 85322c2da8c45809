// UTF-8 to the system's ANSI code page through the wide-character functions; a character the
// code page lacks is refused rather than replaced by a look-alike or a question mark.
#include "system/CodePage.h"

#include <windows.h>

#include <vector>

namespace knv {

bool Utf8ToAnsi(std::string_view utf8, std::string& out) {
    out.clear();
    // MultiByteToWideChar fails on a length of zero, which would make the empty text look
    // malformed below.
    if (utf8.empty()) return true;
    const int n = static_cast<int>(utf8.size());
    // The first call only measures. With MB_ERR_INVALID_CHARS malformed UTF-8 gives 0 here, so the
    // second call converts text already accepted.
    const int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), n, nullptr, 0);
    if (wide <= 0) return false;
    std::vector<wchar_t> w(static_cast<std::size_t>(wide));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), n, w.data(), wide);
    BOOL usedDefault = FALSE;
    const int bytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.data(), wide, nullptr, 0,
                                          nullptr, &usedDefault);
    // out is resized only after this check, so a refusal here leaves it empty.
    if (bytes <= 0 || usedDefault) return false;
    out.resize(static_cast<std::size_t>(bytes));
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.data(), wide, out.data(), bytes, nullptr,
                        &usedDefault);
    return !usedDefault;
}

// Without MB_ERR_INVALID_CHARS a byte that has no character does not make the conversion fail, and
// the caller is told of no error. Lengths are passed explicitly, so zero bytes inside the text are
// carried over and no terminator is counted.
std::string AnsiToUtf8(std::string_view ansi) {
    if (ansi.empty()) return {};
    const int n = static_cast<int>(ansi.size());
    const int wide = MultiByteToWideChar(CP_ACP, 0, ansi.data(), n, nullptr, 0);
    std::vector<wchar_t> w(static_cast<std::size_t>(wide));
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), n, w.data(), wide);
    // For CP_UTF8 the last two arguments must be null, or the call fails.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, out.data(), bytes, nullptr, nullptr);
    return out;
}

} // namespace knv
