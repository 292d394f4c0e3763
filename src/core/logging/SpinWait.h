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

/// Takes `lock`, trying without blocking first, with one pause between tries: backing off
/// for longer (up to 4, 16 or 64 pauses) gave fewer lines per second from 8 and 16 threads.
template <class Lockable>
void lockSpinning(Lockable& lock) {
    if (!spinUntil([&] { return lock.try_lock(); }))
        lock.lock();
}

} // namespace Logging
} // namespace VOR
