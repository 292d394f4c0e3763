// Waiting that spins before it blocks, for writes that end within microseconds
// (internal).
#pragma once

#include <algorithm>
#include <thread>

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#endif

namespace VOR {
namespace platform {

/// How long a waiter waits before it blocks, in pauses (see spinUntil()): some tens of
/// microseconds, longer than a batch of lines takes to write, and shorter than a thread takes
/// to be woken from a block on these machines.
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

/// How many pauses a waiter spins before it hands its processor to other threads instead, once
/// per as many pauses: a microsecond or so. With more threads than processors, the thread
/// awaited may be among those waiting for a processor, and the threads that run meanwhile add
/// their text to the next write (measured: 16 writers on 2 processors, spinning 2000 pauses,
/// wrote about one line per system call).
constexpr int kPausesPerYield = 30;

/// Checks `done()` until it holds, for about `limit` pauses; returns whether it held. The first
/// kPausesPerYield are pauses, the rest yields of the processor, one per kPausesPerYield.
template <class Done>
bool spinUntil(Done done, int limit = kSpinLimit) noexcept {
    const int pauses = std::min(limit, kPausesPerYield);
    for (int spin = 0; spin < pauses; ++spin) {
        if (done())
            return true;
        spinPause();
    }
    for (int turn = pauses; turn < limit; turn += kPausesPerYield) {
        if (done())
            return true;
        std::this_thread::yield();
    }
    return done();
}

} // namespace platform
} // namespace VOR
