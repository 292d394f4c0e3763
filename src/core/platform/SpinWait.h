// Waiting that spins before it blocks, for locks and writes that end within microseconds
// (internal).
#pragma once

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#endif

namespace VOR {
namespace platform {

/// How often a waiter checks before it gives up spinning: some tens of microseconds, longer
/// than a log stream's lock is held or a batch of lines takes to write, and shorter than a
/// thread takes to be woken from a block on these machines.
constexpr int kSpinLimit = 2000;

/// Tells the processor that this thread is spinning, so that it saves power and lets the
/// other hardware thread of its core run (x86-64: pause; aarch64: yield).
inline void spinPause() noexcept {
#if defined(__x86_64__) || defined(_M_X64)
    _mm_pause();
#elif defined(__aarch64__)
    __asm__ __volatile__("yield" ::: "memory");
#endif
}

/// Checks `done()` until it holds, at most `limit` times; returns whether it held.
template <class Done>
bool spinUntil(Done done, int limit = kSpinLimit) noexcept {
    for (int spin = 0; spin < limit; ++spin) {
        if (done())
            return true;
        spinPause();
    }
    return done();
}

/// Takes `lock`, trying without blocking first, with one pause between tries: backing off
/// for longer (up to 4, 16 or 64 pauses) gave fewer lines per second from 8 and 16 threads.
template <class Lockable>
void lockSpinning(Lockable& lock) {
    if (!spinUntil([&] { return lock.try_lock(); }))
        lock.lock();
}

} // namespace platform
} // namespace VOR
