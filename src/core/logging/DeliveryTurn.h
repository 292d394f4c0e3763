// Whose turn it is to hand a stream's text or records to the host (internal): one thread at a
// time, outside the stream's lock, so that the host may log from its call.
#pragma once

#include <atomic>
#include <thread>

namespace VOR {
namespace Logging {

/// The turn of delivering what a stream's lockers handed over. The thread whose locker finds no
/// delivery under way takes the turn and delivers in rounds, each taken under the stream's lock
/// and delivered without it, until nothing is pending; lockers meanwhile leave their text to it.
///
/// One word tells the turn: idle, delivering, delivering with more handed over, or idle with
/// text pending. Outside the lock only the deliverer changes the word: it ends its turn by one
/// compare-and-swap to idle, which fails when a locker marked more pending meanwhile (also by
/// compare-and-swap); then it opens the turn to the next locker, who delivers what is pending,
/// and takes the lock to deliver it itself when no locker came. Every other change of the word is
/// made under the lock, so that a locker that finds the turn idle takes it with a plain store: a
/// line of one thread alone costs one locked instruction for its turn, and with many threads
/// the turn passes to whoever holds the lock instead of waiting for the last deliverer to get it.
///
/// What the host logs to the same stream from its own call is "own" text: it is delivered in the
/// next round, and own text of a round that was itself only own text is not for the host (it
/// would feed itself for ever).
class DeliveryTurn {
public:
    /// Under the lock, when a locker has handed something over: whether the calling thread is
    /// now to deliver (then it takes the first round).
    bool handOver() noexcept {
        int state = state_.load(std::memory_order_acquire);
        if (state == kDelivering &&
            !state_.compare_exchange_strong(state, kMorePending, std::memory_order_acq_rel,
                                            std::memory_order_acquire))
            state = kIdle; // the deliverer has just ended its turn
        if (state == kDelivering || state == kMorePending) {
            bForeign_ = bForeign_ || deliverer_ != std::this_thread::get_id();
            return false;
        }
        start();
        bForeign_ = true;
        bLastOwn_ = false;
        return true;
    }
    /// Under the lock, by the deliverer, taking a round: whether the round holds only own text
    /// that follows a round of own text (then it is not for the host).
    bool beginRound() noexcept {
        const bool own = !bForeign_;
        bForeign_ = false;
        const bool feedsItself = own && bLastOwn_;
        bLastOwn_ = own;
        ++nRound_;
        return feedsItself;
    }

    /// Without the lock, by the thread whose handOver() said so, once it has taken the first
    /// round with `take` (which calls beginRound()) under `lock`: delivers the round with
    /// `deliver`, then every round handed over meanwhile, taking each under the lock.
    template <class Lock, class Take, class Deliver>
    void deliverRounds(Lock& lock, Take take, Deliver deliver) noexcept {
        for (;;) {
            deliver();
            int state = kDelivering;
            if (state_.compare_exchange_strong(state, kIdle, std::memory_order_acq_rel,
                                               std::memory_order_acquire))
                return;
            state_.store(kIdlePending, std::memory_order_release);
            lock.lock();
            const bool again = state_.load(std::memory_order_acquire) == kIdlePending;
            if (again) {
                start();
                take();
            }
            lock.unlock();
            if (!again)
                return;
        }
    }

    /// Under the lock: whether a delivery is under way in a thread other than the caller's, and
    /// the number of its round.
    bool deliveringElsewhere() const noexcept {
        const int state = state_.load(std::memory_order_acquire);
        return (state == kDelivering || state == kMorePending) &&
               deliverer_ != std::this_thread::get_id();
    }
    unsigned long round() const noexcept { return nRound_; }

    /// A delivery under way in another thread of the parent is the parent's: the child's next
    /// locker delivers what is pending.
    void afterForkInChild() noexcept {
        if (deliverer_ != std::this_thread::get_id())
            state_.store(kIdle, std::memory_order_relaxed);
    }

private:
    enum : int { kIdle, kDelivering, kMorePending, kIdlePending };

    /// Under the lock: the calling thread delivers.
    void start() noexcept {
        state_.store(kDelivering, std::memory_order_relaxed);
        deliverer_ = std::this_thread::get_id();
    }

    std::atomic<int> state_{kIdle};
    // Under the lock:
    bool bForeign_ = false; ///< something pending comes from beyond the deliverer's own call
    bool bLastOwn_ = false;
    unsigned long nRound_ = 0;
    std::thread::id deliverer_;
};

} // namespace Logging
} // namespace VOR
