// Lock rules the compiler checks: macros over Clang's thread-safety attributes, and the lock
// wrappers they need (internal). Clang builds check them with -Wthread-safety; for other
// compilers the macros are empty.
//
// A field names the lock that guards it (VOR_GUARDED_BY), a function the locks it must be called
// with (VOR_REQUIRES); Clang then rejects a read or write of the field, or a call, without the
// lock. Where a declaration cannot carry the rule (a public header that cannot name an internal
// lock), the function checks it at run time and tells the analysis with assertHeld().
#pragma once

#include "core/Assert.h"

#include <atomic>
#include <thread>

#if defined(__clang__)
#define VOR_THREAD_ANNOTATION(attribute) __attribute__((attribute))
#else
#define VOR_THREAD_ANNOTATION(attribute)
#endif

/// A type that is a lock.
#define VOR_CAPABILITY(kind) VOR_THREAD_ANNOTATION(capability(kind))
/// A type that holds a lock for its lifetime.
#define VOR_SCOPED_CAPABILITY VOR_THREAD_ANNOTATION(scoped_lockable)
/// A field that is read and written only with `lock` held.
#define VOR_GUARDED_BY(lock) VOR_THREAD_ANNOTATION(guarded_by(lock))
/// A function that is called with the locks held.
#define VOR_REQUIRES(...) VOR_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
/// A function that takes the locks (none named: the object's own).
#define VOR_ACQUIRE(...) VOR_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
/// A function that lets go of the locks (none named: the object's own).
#define VOR_RELEASE(...) VOR_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
/// A function after which the locks are known to be held.
#define VOR_ASSERT_CAPABILITY(...) VOR_THREAD_ANNOTATION(assert_capability(__VA_ARGS__))

namespace VOR {

/// A lock of type Lock (lock() and unlock()) that the analysis knows as one: libstdc++'s
/// std::mutex and the platform layer's locks carry no annotations. It also knows the thread
/// that holds it, for assertHeld(). Lock may be recursive: holds of one thread nest. The
/// analysis knows no recursive locks: it rejects a second hold within one function, but not
/// one that a call made under the lock takes.
template <class Lock>
class VOR_CAPABILITY("mutex") CheckedLock {
public:
    void lock() VOR_ACQUIRE() {
        lock_.lock();
        if (nHolds_++ == 0)
            holder_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }
    void unlock() VOR_RELEASE() {
        if (--nHolds_ == 0)
            holder_.store(std::thread::id(), std::memory_order_relaxed);
        lock_.unlock();
    }
    /// Fails a VOR_ASSERT unless the calling thread holds the lock (in builds with assertions);
    /// from here on the analysis takes the lock as held. The load may be relaxed: the holder
    /// finds its own store, and any other thread never finds its own id, since the last store
    /// it made itself was the clearing one as it let go.
    void assertHeld() const VOR_ASSERT_CAPABILITY(this) {
        VOR_ASSERT(holder_.load(std::memory_order_relaxed) == std::this_thread::get_id());
    }
    /// The lock itself, for code that takes it outside the analysis (the fork handlers).
    /// Holds taken through it are not counted: assertHeld() does not see them.
    Lock& native() noexcept { return lock_; }

private:
    Lock lock_;
    int nHolds_ = 0; ///< written only by the holder, under lock_
    std::atomic<std::thread::id> holder_{};
};

/// Holds a CheckedLock (or another annotated lock) for its scope, as std::lock_guard does;
/// libstdc++'s lock_guard carries no annotations.
template <class Lock>
class VOR_SCOPED_CAPABILITY LockGuard {
public:
    explicit LockGuard(Lock& lock) VOR_ACQUIRE(lock) : lock_(lock) { lock_.lock(); }
    ~LockGuard() VOR_RELEASE() { lock_.unlock(); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    Lock& lock_;
};

} // namespace VOR
