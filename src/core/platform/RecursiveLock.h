// A recursive lock for locks held for a microsecond or less and taken by many threads at once
// (internal).
#pragma once

#include <atomic>
#include <cstdint>

namespace VOR {
namespace platform {

/// Blocks the calling thread while `word` holds `value` (it may also return without cause);
/// wakeOneWaiter() ends the wait. The system's wait on an address: a futex on Linux,
/// WaitOnAddress on Windows.
void waitWhileEqual(const std::atomic<std::uint32_t>& word, std::uint32_t value) noexcept;
/// Wakes one thread blocked in waitWhileEqual() on `word`, if any.
void wakeOneWaiter(std::atomic<std::uint32_t>& word) noexcept;

/// The calling thread's mark for the locks it holds: its address is the thread's tag, unlike that
/// of every other living thread, and the same in the child of a fork, whose one thread is the
/// forking one under another system id.
extern thread_local char tLockOwnerMark;

/// A recursive mutual-exclusion lock. It satisfies the standard Lockable requirements, so
/// std::lock_guard and std::unique_lock work with it.
///
/// One word tells whether the lock is free, held, or held while a thread may sleep for it. A
/// thread that finds it held by another sleeps on that word at once; the holder that lets go
/// wakes a sleeper only when there may be one, and takes the lock again at once if it comes
/// back first. Under heavy use the lock and the data it guards then stay on one processor for
/// many holds in a row. Waiters that spun instead took the lock in turns, each pulling the data
/// from the last holder's cache, and kept processors from a holder that a virtual machine had
/// descheduled (4 threads logging: spinning 20 pauses before sleeping cost a third more time
/// per line, 200 pauses four times as much).
class RecursiveLock {
public:
    RecursiveLock() noexcept = default;
    RecursiveLock(const RecursiveLock&) = delete;
    RecursiveLock& operator=(const RecursiveLock&) = delete;

    void lock() noexcept {
        if (!try_lock())
            lockContended();
    }
    /// As lock(), but a waiter first spins on reads of the word and yields its processor for
    /// some microseconds (spinUntil()) before it sleeps.
    void lockSpinning() noexcept;
    bool try_lock() noexcept {
        std::uint32_t word = kFree;
        if (word_.compare_exchange_strong(word, kHeld, std::memory_order_acquire,
                                          std::memory_order_relaxed)) {
            own();
            return true;
        }
        if (owner_.load(std::memory_order_relaxed) != callingThread())
            return false;
        ++nDepth_;
        return true;
    }
    void unlock() noexcept {
        if (--nDepth_ > 0)
            return;
        owner_.store(0, std::memory_order_relaxed);
        if (word_.exchange(kFree, std::memory_order_release) == kHeldWithSleepers)
            wakeOneWaiter(word_);
    }
    /// In the child after a fork: frees the lock, however often the forking thread held it.
    /// The threads that waited for it are not in the child.
    void unlockInForkChild() noexcept {
        nDepth_ = 0;
        owner_.store(0, std::memory_order_relaxed);
        nSleepers_.store(0, std::memory_order_relaxed);
        word_.store(kFree, std::memory_order_release);
    }

private:
    enum : std::uint32_t { kFree, kHeld, kHeldWithSleepers };

    static std::uintptr_t callingThread() noexcept {
        return reinterpret_cast<std::uintptr_t>(&tLockOwnerMark);
    }
    void own() noexcept {
        owner_.store(callingThread(), std::memory_order_relaxed);
        nDepth_ = 1;
    }
    /// Sleeps until the word, held by another thread, is free and taken by this one.
    void lockContended() noexcept;

    // One line for all: the thread that takes the lock finds the holder's fields with the word.
    std::atomic<std::uint32_t> word_{kFree};
    std::atomic<std::uint32_t> nSleepers_{0}; ///< threads that sleep or are about to
    /// The holder's tag, 0 when free. Read without the lock: a thread finds its own tag only
    /// while it holds the lock, since it clears the tag itself before it lets go.
    std::atomic<std::uintptr_t> owner_{0};
    int nDepth_ = 0; ///< holds of the owner, changed only by it
};

} // namespace platform
} // namespace VOR
