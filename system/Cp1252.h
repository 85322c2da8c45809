// The characters of Windows-1252, the code page the native build's texts are in: what its
// collation, its conversions and its character table read each byte as.
#pragma once

namespace knv {

// Bytes 0x80 to 0x9F; the five unassigned ones stand for the C1 control of that code, as Windows
// maps them.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The character of a byte.
constexpr char16_t Cp1252Char(unsigned char c) {
    return (c >= 0x80 && c < 0xA0) ? Cp1252High[c - 0x80] : static_cast<char16_t>(c);
}

} // namespace knv
