// Touching the pages of a fresh block on several threads.
#include "toolkit/TouchedMemory.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace knv {

namespace {

constexpr std::size_t Page = 4096;
// Below this, a thread costs more than the faults it would take over.
constexpr std::size_t BytesPerThread = std::size_t{8} << 20;

void TouchRange(volatile char* p, std::size_t bytes) {
    for (std::size_t at = 0; at < bytes; at += Page)
        p[at] = 0;
}

} // namespace

void TouchPages(void* p, std::size_t bytes) {
    const unsigned cpus = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t threads =
        std::clamp<std::size_t>(bytes / BytesPerThread, 1, std::min(cpus, 8u));
    if (threads < 2) return; // a small block: the writes that fill it fault in its pages
    char* const base = static_cast<char*>(p);
    const std::size_t share = (bytes / threads + Page - 1) / Page * Page;
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < threads; ++t) {
        const std::size_t from = std::min(bytes, t * share);
        helpers.emplace_back(TouchRange, base + from, std::min(bytes, from + share) - from);
    }
    TouchRange(base, std::min(bytes, share));
    for (std::thread& h : helpers)
        h.join();
}

} // namespace knv
