// Waiting that spins before it blocks, for locks and writes that end within microseconds
// (internal).
#pragma once

#include "core/platform/Platform.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <thread>

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#endif

namespace VOR {
namespace platform {

/// How long a waiter waits before it blocks, in pauses (see spinUntil()): some tens of
/// microseconds, longer than a log stream's lock is held or a batch of lines takes to write, and
/// shorter than a thread takes to be woken from a block on these machines.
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

namespace detail {
/// The threads of the process spinning in spinUntil() now.
inline std::atomic<int> nSpinning{0};
} // namespace detail

/// How many threads of the process may spin at once: one fewer than the processors it may run
/// on, so that the thread they wait for finds one. Without a count (Windows), any number.
inline int spinnersAllowed() noexcept {
    static const int allowed = [] {
        const int processors = availableProcessors();
        return processors > 0 ? processors - 1 : INT_MAX;
    }();
    return allowed;
}

/// Checks `done()` until it holds, for about `limit` pauses; returns whether it held. The first
/// kPausesPerYield are pauses, the rest yields of the processor, one per kPausesPerYield. When
/// as many threads spin as there are processors to spare, all of them are yields.
template <class Done>
bool spinUntil(Done done, int limit = kSpinLimit) noexcept {
    if (done())
        return true;
    int pauses = std::min(limit, kPausesPerYield);
    if (detail::nSpinning.fetch_add(1, std::memory_order_relaxed) >= spinnersAllowed())
        pauses = 0;
    bool held = false;
    for (int spin = 0; spin < pauses && !(held = done()); ++spin)
        spinPause();
    detail::nSpinning.fetch_sub(1, std::memory_order_relaxed);
    for (int turn = pauses; !held && turn < limit; turn += kPausesPerYield) {
        std::this_thread::yield();
        held = done();
    }
    return held;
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
