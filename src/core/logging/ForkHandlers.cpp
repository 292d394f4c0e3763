#include "core/logging/ForkHandlers.h"

#include <atomic>
#include <thread>

namespace VOR {
namespace Logging {
namespace {

std::mutex registryLock; // guards the list
ForkHold* pFirstHold = nullptr;
std::atomic<platform::RecursiveLock*> pManagerLock{nullptr};

} // namespace

ForkHold::ForkHold(platform::RecursiveLock& lock, const int& depth, std::optional<FileSink>& file)
    : lock_(lock), nDepth_(depth), file_(file) {
    registerHandlers();
    std::lock_guard<std::mutex> guard(registryLock);
    pNext_ = pFirstHold;
    if (pNext_)
        pNext_->pPrevious_ = this;
    pFirstHold = this;
}

ForkHold::~ForkHold() {
    std::lock_guard<std::mutex> guard(registryLock);
    (pPrevious_ ? pPrevious_->pNext_ : pFirstHold) = pNext_;
    if (pNext_)
        pNext_->pPrevious_ = pPrevious_;
}

void ForkHold::holdManagerLock(platform::RecursiveLock* managerLock) noexcept {
    registerHandlers();
    pManagerLock.store(managerLock);
}

// Registered at the first stream or manager, not at load: no library code runs at load.
void ForkHold::registerHandlers() noexcept {
    static const bool bRegistered =
        (platform::callAroundFork(&beforeFork, &afterForkInParent, &afterForkInChild), true);
    static_cast<void>(bRegistered);
}

// A thread that holds a stream's lock may wait for another stream's lock, the manager's or the
// list's, and the manager's holder for the list's. So while one of these locks is held the
// others are only tried: when another thread holds one, all are let go of and tried again a
// moment later. The writes under way are waited for last: a writer holds none of these locks.
void ForkHold::beforeFork() noexcept {
    for (;;) {
        registryLock.lock();
        platform::RecursiveLock* const manager = pManagerLock.load();
        if (!manager || manager->try_lock()) {
            ForkHold* busy = pFirstHold;
            while (busy && busy->lock_.try_lock())
                busy = busy->pNext_;
            if (!busy)
                break;
            for (ForkHold* hold = pFirstHold; hold != busy; hold = hold->pNext_)
                hold->lock_.unlock();
            if (manager)
                manager->unlock();
        }
        registryLock.unlock();
        std::this_thread::yield();
    }
    for (ForkHold* hold = pFirstHold; hold; hold = hold->pNext_) {
        if (hold->file_)
            hold->file_->holdForFork();
    }
}

void ForkHold::afterForkInParent() noexcept {
    for (ForkHold* hold = pFirstHold; hold; hold = hold->pNext_) {
        if (hold->file_)
            hold->file_->releaseAfterForkInParent();
        hold->lock_.unlock();
    }
    if (platform::RecursiveLock* const manager = pManagerLock.load())
        manager->unlock();
    registryLock.unlock();
}

// The forking thread keeps the stream locks it held before the fork: it may fork while it
// writes. Nothing else of the parent's threads is left in the child.
void ForkHold::afterForkInChild() noexcept {
    for (ForkHold* hold = pFirstHold; hold; hold = hold->pNext_) {
        if (hold->file_)
            hold->file_->releaseAfterForkInChild();
        hold->lock_.unlockInForkChild();
        for (int depth = 0; depth < hold->nDepth_; ++depth)
            hold->lock_.lock();
    }
    if (platform::RecursiveLock* const manager = pManagerLock.load())
        manager->unlockInForkChild();
    registryLock.unlock();
}

} // namespace Logging
} // namespace VOR
