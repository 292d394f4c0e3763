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
/// A turn ends without the lock: the deliverer clears bActive_ and then looks for pending text,
/// while a locker marks its text pending and then looks for a deliverer, both sequentially
/// consistent, so that one of them always sees the other and no text is left undelivered.
///
/// What the host logs to the same stream from its own call is "own" text: it is delivered in the
/// next round, and own text of a round that was itself only own text is not for the host (it
/// would feed itself for ever).
class DeliveryTurn {
public:
    /// Under the lock, when a locker has handed something over: whether the calling thread is
    /// now to deliver (then it takes the first round).
    bool handOver() noexcept {
        bPending_.store(true);
        const std::thread::id self = std::this_thread::get_id();
        const bool active = bActive_.load();
        bForeign_ = bForeign_ || !active || deliverer_ != self;
        if (active)
            return false;
        start(self);
        bLastOwn_ = false;
        return true;
    }
    /// Under the lock, by the deliverer, taking a round: whether the round holds only own text
    /// that follows a round of own text (then it is not for the host).
    bool beginRound() noexcept {
        bPending_.store(false);
        const bool own = !bForeign_;
        bForeign_ = false;
        const bool feedsItself = own && bLastOwn_;
        bLastOwn_ = own;
        ++nRound_;
        return feedsItself;
    }
    /// Without the lock, by the deliverer, after a round: ends the turn; whether something may
    /// have been handed over meanwhile, so that the deliverer takes the lock and resume()s.
    bool finishRound() noexcept {
        bActive_.store(false);
        return bPending_.load();
    }
    /// Under the lock, by the thread that ended its turn: whether it is to deliver again.
    bool resume() noexcept {
        if (bActive_.load() || !bPending_.load())
            return false;
        start(std::this_thread::get_id());
        return true;
    }

    /// Without the lock, by the thread whose handOver() said so, once it has taken the first
    /// round with `take` (which calls beginRound()) under `lock`: delivers the round with
    /// `deliver`, then every round handed over meanwhile, taking each under the lock.
    template <class Lock, class Take, class Deliver>
    void deliverRounds(Lock& lock, Take take, Deliver deliver) noexcept {
        for (;;) {
            deliver();
            if (!finishRound())
                return;
            lock.lock();
            const bool again = resume();
            if (again)
                take();
            lock.unlock();
            if (!again)
                return;
        }
    }

    /// Under the lock: whether a delivery is under way in a thread other than the caller's, and
    /// the number of its round.
    bool deliveringElsewhere() const noexcept {
        return bActive_.load() && deliverer_ != std::this_thread::get_id();
    }
    unsigned long round() const noexcept { return nRound_; }

    /// A delivery under way in another thread of the parent is the parent's: the child's next
    /// locker delivers what is pending.
    void afterForkInChild() noexcept {
        if (deliverer_ != std::this_thread::get_id())
            bActive_.store(false);
    }

private:
    void start(std::thread::id self) noexcept {
        bActive_.store(true);
        deliverer_ = self;
    }

    std::atomic<bool> bActive_{false};
    std::atomic<bool> bPending_{false}; ///< handed over and not yet taken
    // Under the lock:
    bool bForeign_ = false; ///< something pending comes from beyond the deliverer's own call
    bool bLastOwn_ = false;
    unsigned long nRound_ = 0;
    std::thread::id deliverer_;
};

} // namespace Logging
} // namespace VOR
