// What logging holds across a fork (internal). Before a fork the forking thread takes the log
// manager's lock, every log stream's lock and the right to write of every file sink, and lets
// go of them after it, in the parent and in the child, so that the child inherits none of them
// taken and can log. The handlers run only at a fork: logging itself pays nothing for them.
#pragma once

#include "core/logging/FileSink.h"
#include "core/platform/Platform.h"

#include <mutex>
#include <optional>

namespace VOR {
namespace Logging {

/// A log stream's part in the fork handlers: what they hold of the stream, in the list of
/// every stream's. Built after the parts it refers to, and destroyed before them.
class ForkHold {
public:
    /// `depth` counts the lockers of the thread that holds `lock`.
    ForkHold(platform::RecursiveLock& lock, const int& depth, std::optional<FileSink>& file);
    ~ForkHold();
    ForkHold(const ForkHold&) = delete;
    ForkHold& operator=(const ForkHold&) = delete;

    /// Makes the fork handlers hold the log manager's lock too; null when there is no manager.
    static void holdManagerLock(platform::RecursiveLock* managerLock) noexcept;

private:
    static void registerHandlers() noexcept;
    static void beforeFork() noexcept;
    static void afterForkInParent() noexcept;
    static void afterForkInChild() noexcept;

    platform::RecursiveLock& lock_;
    const int& nDepth_;
    std::optional<FileSink>& file_;
    ForkHold* pPrevious_ = nullptr;
    ForkHold* pNext_ = nullptr;
};

} // namespace Logging
} // namespace VOR
