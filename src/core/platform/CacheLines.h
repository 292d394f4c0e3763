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

/// Asks for the cache lines of the `size` bytes at `p` (at least one line); a hint that never
/// faults, whatever the address.
inline void prefetchLines(const void* p, std::size_t size = 1) noexcept {
    const auto first = reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t{kCacheLine - 1};
    const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(p) + (size > 0 ? size - 1 : 0);
    for (std::uintptr_t line = first; line <= last; line += kCacheLine) {
#if defined(__GNUC__)
        // prefetcht0 on x86-64, prfm pldl1keep on aarch64: a read, kept in every cache level.
        __builtin_prefetch(reinterpret_cast<const char*>(line), 0, 3);
#endif
    }
}

} // namespace platform
} // namespace VOR
