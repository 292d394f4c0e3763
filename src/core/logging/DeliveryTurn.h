// Whose turn it is to hand a stream's text or records to the host (internal): one thread at a
// time, outside the stream's lock, so that the host may log from its call.
#pragma once

#include <thread>

namespace VOR {
namespace Logging {

/// The turn of delivering what a stream's lockers handed over, guarded by the stream's lock.
/// The thread whose locker finds no delivery under way takes the turn and delivers in rounds,
/// letting go of the lock during each round, until nothing is pending; lockers meanwhile leave
/// their text to it. What the host logs to the same stream from its own call is "own" text: it
/// is delivered in the next round, and own text of a round that was itself only own text is
/// not delivered to the host (it would feed itself for ever).
class DeliveryTurn {
public:
    /// Under the lock, when a locker has handed something over: whether the calling thread is
    /// now to deliver.
    bool handOver() noexcept {
        const std::thread::id self = std::this_thread::get_id();
        bForeign_ = bForeign_ || !bActive_ || deliverer_ != self;
        if (bActive_)
            return false;
        bActive_ = true;
        deliverer_ = self;
        bLastOwn_ = false;
        return true;
    }
    /// Under the lock, by the deliverer, at the start of a round: whether the round holds only
    /// own text that follows a round of own text (then it is not for the host).
    bool beginRound() noexcept {
        const bool own = !bForeign_;
        bForeign_ = false;
        const bool feedsItself = own && bLastOwn_;
        bLastOwn_ = own;
        ++nRound_;
        return feedsItself;
    }
    /// Under the lock, by the deliverer, when nothing is pending.
    void end() noexcept { bActive_ = false; }

    /// Under the lock: whether a delivery is under way in a thread other than the caller's, and
    /// the number of its round.
    bool deliveringElsewhere() const noexcept {
        return bActive_ && deliverer_ != std::this_thread::get_id();
    }
    unsigned long round() const noexcept { return nRound_; }

    /// A delivery under way in another thread of the parent is the parent's: the child's next
    /// locker delivers what is pending.
    void afterForkInChild() noexcept {
        if (deliverer_ != std::this_thread::get_id())
            bActive_ = false;
    }

private:
    bool bActive_ = false;
    bool bForeign_ = false; ///< something pending comes from beyond the deliverer's own call
    bool bLastOwn_ = false;
    unsigned long nRound_ = 0;
    std::thread::id deliverer_;
};

} // namespace Logging
} // namespace VOR
