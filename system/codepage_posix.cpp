// UTF-8 to Windows-1252, the code page the native build works in (as its collation does).
#include "system/CodePage.h"
#include "system/Cp1252.h"

namespace knv {

namespace {

bool ToByte(char32_t cp, char& byte) {
    // Windows-1252 agrees with Unicode outside 0x80 to 0x9F, so these code points are their own
    // byte. The rest are searched for in the table of those 32 bytes: the euro sign U+20AC stands
    // at index 0 and becomes 0x80.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        byte = static_cast<char>(cp);
        return true;
    }
    for (int k = 0; k < 32; ++k)
        if (Cp1252High[k] == cp) {
            byte = static_cast<char>(0x80 + k);
            return true;
        }
    return false;
}

// One code point from s at i; false for a malformed, overlong or surrogate sequence.
bool NextCodePoint(std::string_view s, std::size_t& i, char32_t& cp) {
    // The caller guarantees i < s.size(); i moves on only when the whole sequence is accepted.
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int extra;
    char32_t min;
    if (c < 0x80) {
        cp = c;
        ++i;
        return true;
    } else if ((c & 0xE0) == 0xC0) {
        // min is the smallest code point that needs this length. The overlong pair C0 80 decodes
        // to 0, below 0x80, and is refused further down.
        extra = 1, min = 0x80, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2, min = 0x800, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3, min = 0x10000, cp = c & 0x07;
    } else {
        return false;
    }
    // i + extra is the index of the last byte needed, so a sequence cut off by the end of the text
    // is refused before it is read.
    if (i + static_cast<std::size_t>(extra) >= s.size()) return false;
    for (int k = 1; k <= extra; ++k) {
        const unsigned char t = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((t & 0xC0) != 0x80) return false;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (t & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += static_cast<std::size_t>(extra) + 1;
    return true;
}

} // namespace

// On false, out holds the characters converted before the one that failed.
bool Utf8ToAnsi(std::string_view utf8, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp;
        char byte;
        if (!NextCodePoint(utf8, i, cp) || !ToByte(cp, byte)) return false;
        out += byte;
    }
    return true;
}

std::string AnsiToUtf8(std::string_view ansi) {
    std::string out;
    out.reserve(ansi.size());
    for (const char c : ansi) {
        const unsigned char b = static_cast<unsigned char>(c);
        const char32_t cp = Cp1252Char(b);
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            // Byte 0xE9 is U+00E9 and becomes C3 A9.
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            // Three bytes are the longest form needed, as Windows-1252 has no character above
            // U+FFFF.
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

} // namespace knv
