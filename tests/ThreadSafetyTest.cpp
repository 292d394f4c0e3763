#include "core/ThreadSafety.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>

namespace {

// What assertHeld() checks exists only in builds with assertions.
#ifdef VOR_ASSERTIONS
using Lock = VOR::CheckedLock<std::recursive_mutex>;

// Holds `lock` on a thread of its own until it is destroyed.
class HeldElsewhere {
public:
    explicit HeldElsewhere(Lock& lock) : holder_([this, &lock] { hold(lock); }) {
        held_.get_future().wait();
    }
    ~HeldElsewhere() {
        release_.set_value();
        holder_.join();
    }

private:
    void hold(Lock& lock) {
        VOR::LockGuard<Lock> guard(lock);
        held_.set_value();
        release_.get_future().wait();
    }

    std::promise<void> held_;
    std::promise<void> release_;
    std::thread holder_;
};

// A nested hold comes from a call, as code run under a lock takes it again.
void holdAgain(Lock& lock) {
    VOR::LockGuard<Lock> inner(lock);
    lock.assertHeld();
}

TEST(CheckedLockTest, NestedHoldsOfOneThreadKeepItHeldUntilTheLast) {
    Lock lock;
    VOR::LockGuard<Lock> outer(lock);
    holdAgain(lock);
    lock.assertHeld();
}

TEST(CheckedLockDeathTest, AssertHeldStopsAThreadThatDoesNotHoldTheLock) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Lock lock;
    { VOR::LockGuard<Lock> released(lock); }
    EXPECT_DEATH(lock.assertHeld(), "assertion failed: holder_");
    EXPECT_DEATH(
        {
            HeldElsewhere other(lock);
            lock.assertHeld();
        },
        "assertion failed: holder_");
}
#endif

} // namespace
