// What logging holds across a fork (internal). Before a fork the forking thread takes the lock of
// every participant (the log manager and each log stream) and has each stream's sink finish the
// work it does outside its lock (a file sink's write), and lets go of all of it after the fork,
// in the parent and in the child, so that the child inherits nothing taken and can log. The
// handlers run only at a fork: logging itself pays nothing for them.
#pragma once

namespace VOR {
namespace Logging {

/// One holder of a lock that the fork handlers take around a fork. A participant joins the
/// handlers' list once it is built and leaves it before it is destroyed; both wait while a fork
/// is under way, so the handlers never see a participant half built or half gone.
class ForkParticipant {
public:
    ForkParticipant(const ForkParticipant&) = delete;
    ForkParticipant& operator=(const ForkParticipant&) = delete;

    /// Adds this participant to the list; registers the handlers with the system at the first.
    void joinForkHandlers() noexcept;
    /// Takes it off the list again.
    void leaveForkHandlers() noexcept;

    /// Before the fork: takes the participant's lock without waiting; false when another thread
    /// holds it, and the handlers then let go of all and try again.
    virtual bool tryHoldForFork() noexcept = 0;
    /// Lets go of what tryHoldForFork() took, when another participant was busy.
    virtual void abandonHoldForFork() noexcept = 0;
    /// Once every participant is held: finishes the work done outside the locks.
    virtual void prepareFork() noexcept {}
    /// After the fork, in the parent and in the child: lets go of everything held.
    virtual void afterForkInParent() noexcept = 0;
    virtual void afterForkInChild() noexcept = 0;

protected:
    ForkParticipant() = default;
    ~ForkParticipant() = default;

private:
    friend struct ForkRegistry;

    ForkParticipant* pPrevious_ = nullptr;
    ForkParticipant* pNext_ = nullptr;
};

} // namespace Logging
} // namespace VOR
