// Layout sizes are pixels at 96 dots per inch; a window shows them scaled to its own scaling.
// This is the one scaling of a size, for the portable grid and the Win32 peers alike.
#pragma once

namespace knv {

constexpr int kDesignDpi = 96;

// A design size at 96 dpi in pixels at `dpi`, rounded to the nearest as MulDiv rounds.
constexpr int Scale(int v, int dpi) {
    const long long p = static_cast<long long>(v) * dpi;
    return static_cast<int>(p >= 0 ? (p + kDesignDpi / 2) / kDesignDpi
                                   : -((-p + kDesignDpi / 2) / kDesignDpi));
}

// Pixels at `dpi` as a design size at 96 dpi (the reverse of Scale, rounded).
constexpr int Unscale(int px, int dpi) {
    if (dpi <= 0) return px;
    const long long p = static_cast<long long>(px) * kDesignDpi;
    return static_cast<int>(p >= 0 ? (p + dpi / 2) / dpi : -((-p + dpi / 2) / dpi));
}

} // namespace knv
