#include "core/logging/ForkHandlers.h"

#include "core/platform/Platform.h"

#include <mutex>
#include <thread>

namespace VOR {
namespace Logging {

/// The list of participants and the handlers that walk it. The list's lock is held from before
/// the fork until after it, so that no participant joins or leaves (and no lock is destroyed)
/// while the handlers hold it.
struct ForkRegistry {
    static std::mutex& lock() {
        static std::mutex registryLock;
        return registryLock;
    }

    static void beforeFork() noexcept;
    static void afterForkInParent() noexcept;
    static void afterForkInChild() noexcept;

    static ForkParticipant* pFirst;
};

ForkParticipant* ForkRegistry::pFirst = nullptr;

// Registered at the first participant, not at load: no library code runs at load.
void ForkParticipant::joinForkHandlers() noexcept {
    static const bool bRegistered =
        (platform::callAroundFork(&ForkRegistry::beforeFork, &ForkRegistry::afterForkInParent,
                                  &ForkRegistry::afterForkInChild),
         true);
    static_cast<void>(bRegistered);
    std::lock_guard<std::mutex> guard(ForkRegistry::lock());
    pNext_ = ForkRegistry::pFirst;
    if (pNext_)
        pNext_->pPrevious_ = this;
    ForkRegistry::pFirst = this;
}

void ForkParticipant::leaveForkHandlers() noexcept {
    std::lock_guard<std::mutex> guard(ForkRegistry::lock());
    (pPrevious_ ? pPrevious_->pNext_ : ForkRegistry::pFirst) = pNext_;
    if (pNext_)
        pNext_->pPrevious_ = pPrevious_;
    pPrevious_ = pNext_ = nullptr;
}

// A thread that holds one participant's lock may wait for another's (a stream's holder for the
// manager's or another stream's), or for the list's lock to join or leave. So the handlers only
// try the participants' locks: when one is busy, all are let go of and tried again a moment
// later. The work outside the locks is waited for last: it holds none of them.
void ForkRegistry::beforeFork() noexcept {
    for (;;) {
        lock().lock();
        ForkParticipant* busy = pFirst;
        while (busy && busy->tryHoldForFork())
            busy = busy->pNext_;
        if (!busy)
            break;
        for (ForkParticipant* held = pFirst; held != busy; held = held->pNext_)
            held->abandonHoldForFork();
        lock().unlock();
        std::this_thread::yield();
    }
    for (ForkParticipant* held = pFirst; held; held = held->pNext_)
        held->prepareFork();
}

void ForkRegistry::afterForkInParent() noexcept {
    for (ForkParticipant* held = pFirst; held; held = held->pNext_)
        held->afterForkInParent();
    lock().unlock();
}

void ForkRegistry::afterForkInChild() noexcept {
    for (ForkParticipant* held = pFirst; held; held = held->pNext_)
        held->afterForkInChild();
    lock().unlock();
}

} // namespace Logging
} // namespace VOR
