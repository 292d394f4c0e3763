#include "core/platform/RecursiveLock.h"

#include "core/platform/SpinWait.h"

namespace VOR {
namespace platform {

thread_local char tLockOwnerMark;

// Before it sleeps a waiter marks the word, which tells the holder to wake a sleeper; the thread
// that takes the lock after sleeping leaves the mark only while others still sleep, so that its
// own unlock does not wake a thread for nothing.
void RecursiveLock::lockContended() noexcept {
    nSleepers_.fetch_add(1, std::memory_order_seq_cst);
    while (word_.exchange(kHeldWithSleepers, std::memory_order_seq_cst) != kFree)
        waitWhileEqual(word_, kHeldWithSleepers);
    own();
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

void RecursiveLock::lockSpinning() noexcept {
    if (!try_lock() &&
        !spinUntil([this] { return word_.load(std::memory_order_relaxed) == kFree && try_lock(); }))
        lockContended();
}

} // namespace platform
} // namespace VOR
