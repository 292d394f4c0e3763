// Fetching the cache lines a thread is about to use, all at once (internal).
//
// The state of a log stream moves from core to core with its lock, and each line of it that
// the last holder changed costs a miss of some hundred nanoseconds. Asked for together, those
// misses overlap instead of following each other.
#pragma once

#include <cstddef>
#include <cstdint>

namespace VOR {
namespace platform {

/// The cache line size of the x86-64 processors and of most aarch64 ones; where a line is
/// larger, two requests land in one line, which costs nothing.
constexpr std::size_t kCacheLine = 64;
/// How far apart the starts of data that different cores change must lie: x86-64 processors
/// fetch lines in aligned pairs, so that two lines of one pair still pass from core to core
/// together.
constexpr std::size_t kLinePair = 2 * kCacheLine;

/// Calls `fetch` with the start of every cache line of the `size` bytes at `p` (at least one).
template <class Fetch>
void forEachLine(const void* p, std::size_t size, Fetch fetch) noexcept {
    const auto first = reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t{kCacheLine - 1};
    const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(p) + (size > 0 ? size - 1 : 0);
    for (std::uintptr_t line = first; line <= last; line += kCacheLine)
        fetch(reinterpret_cast<const char*>(line));
}

/// Asks for the cache lines of the `size` bytes at `p` (at least one line); a hint that never
/// faults, whatever the address.
inline void prefetchLines(const void* p, std::size_t size = 1) noexcept {
    forEachLine(p, size, [](const char* line) {
#if defined(__GNUC__)
        // prefetcht0 on x86-64, prfm pldl1keep on aarch64: a read, kept in every cache level.
        __builtin_prefetch(line, 0, 3);
#else
        (void)line;
#endif
    });
}

/// As prefetchLines(), for lines the thread is about to change: they come owned, so that the
/// first store after a read does not ask the last writer's core a second time.
inline void prefetchLinesToWrite(const void* p, std::size_t size = 1) noexcept {
    forEachLine(p, size, [](const char* line) {
#if defined(__GNUC__) && defined(__x86_64__)
        // prefetchw, also without -mprfchw: processors without it take it as a no-op.
        __asm__("prefetchw %0" : : "m"(*line));
#elif defined(__GNUC__)
        __builtin_prefetch(line, 1, 3); // prfm pstl1keep on aarch64
#else
        (void)line;
#endif
    });
}

} // namespace platform
} // namespace VOR
