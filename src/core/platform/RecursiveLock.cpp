#include "core/platform/RecursiveLock.h"

#include "core/platform/SpinWait.h"

namespace VOR {
namespace platform {

thread_local char tLockOwnerMark;

namespace {
/// How many pauses a waiter spins on reads of the lock's word before it sleeps: half a
/// microsecond or so. A sleep and its wake cost some microseconds; spinning longer let the
/// waiters take the lock in turns, each taking the guarded data from the last one's cache
/// (4 threads logging, 100 pauses: lines took twice as long).
constexpr int kLockSpins = 20;
} // namespace

// A holder lets go within a microsecond or so: a waiter spins on reads for about that long,
// then sleeps. Before it sleeps it marks the word, which tells the holder to wake a sleeper; the
// thread that takes the lock after sleeping leaves the mark only while others still sleep, so
// that its own unlock does not wake a thread for nothing.
void RecursiveLock::lockContended() noexcept {
    for (int spin = 0; spin < kLockSpins; ++spin) {
        spinPause();
        std::uint32_t word = word_.load(std::memory_order_relaxed);
        if (word == kFree && word_.compare_exchange_weak(word, kHeld, std::memory_order_acquire,
                                                         std::memory_order_relaxed))
            return;
    }
    nSleepers_.fetch_add(1, std::memory_order_seq_cst);
    while (word_.exchange(kHeldWithSleepers, std::memory_order_seq_cst) != kFree)
        waitWhileEqual(word_, kHeldWithSleepers);
    if (nSleepers_.fetch_sub(1, std::memory_order_seq_cst) != 1)
        return;
    // A thread that counts itself from now on marks the word itself before it sleeps; one that
    // counted itself and marked the word before the mark goes is seen here, and the mark is set
    // again for it.
    std::uint32_t word = kHeldWithSleepers;
    if (word_.compare_exchange_strong(word, kHeld, std::memory_order_seq_cst) &&
        nSleepers_.load(std::memory_order_seq_cst) != 0)
        word_.store(kHeldWithSleepers, std::memory_order_seq_cst);
}

} // namespace platform
} // namespace VOR
