// Waiting that spins before it blocks, for locks and writes that end within microseconds
// (internal).
#pragma once

#include <immintrin.h>

namespace VOR {
namespace Logging {

/// How often a waiter checks before it gives up spinning: some tens of microseconds, longer
/// than a log stream's lock is held or a batch of lines takes to write, and shorter than a
/// thread takes to be woken from a block on these machines.
constexpr int kSpinLimit = 2000;

/// Checks `done()` until it holds, at most `limit` times; returns whether it held.
template <class Done>
bool spinUntil(Done done, int limit = kSpinLimit) noexcept {
    for (int spin = 0; spin < limit; ++spin) {
        if (done())
            return true;
        _mm_pause();
    }
    return done();
}

/// Takes `lock`, trying without blocking first. The tries back off, so that waiting threads
/// leave the lock's cache line to the thread that holds it.
template <class Lockable>
void lockSpinning(Lockable& lock) {
    constexpr int kLongestPause = 4;
    int pause = 1;
    for (int spin = 0; spin < kSpinLimit; spin += pause) {
        if (lock.try_lock())
            return;
        for (int i = 0; i < pause; ++i)
            _mm_pause();
        if (pause < kLongestPause)
            pause *= 2;
    }
    lock.lock();
}

} // namespace Logging
} // namespace VOR
