/// @file
/// The process-wide registry of logging channels, configured from the environment.
#pragma once

#include <vor/core/Export.h>
#include <vor/core/memory/VORAllocator.h>

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace VOR {
namespace platform {
class RecursiveLock;
} // namespace platform

namespace Logging {

class LogStream;

/// Decides for each logging channel, from environment variables named after it, whether it
/// is enabled, at which level, into which sink and with which line prefix, and hands out its
/// log stream. For a channel named N:
///   - N"_LOG": the sink ("cout", "debugger" or a file path); unset or empty disables it;
///   - N"_LEVEL": leveled queries pass for levels up to this number (atoi); unset: none but
///     the smallest int;
///   - N"_PREFIX": "datetime" and/or "threadid", separated by semicolons.
/// A channel is configured on its first use and keeps that configuration for the manager's
/// life. Channels that name the same sink text share one LogStream.
///
/// A singleton made by initialize() and destroyed by terminate() (the library's start and
/// stop do both). Queries may come from any thread; a configured channel is answered without
/// taking the manager's lock.
class VOR_CORE_API LogManager {
public:
    /// A channel: `id` is its small, unique number, `name` the prefix of its environment
    /// variables (not owned; read when the channel is configured, which throws
    /// ParameterException "index.name" when it is null).
    struct LogIndex {
        std::uint32_t id; ///< the channel's number, unique among the channels of the process
        const char* name; ///< the channel's name, which its variables start with
    };

    /// @name Singleton
    ///@{

    /// Throws InternalException "!pLogManager_" when the manager already exists.
    static void initialize();
    /// Throws InternalException "pLogManager_" when there is no manager.
    static void terminate();
    /// Throws InternalException "pLogManager_" when there is no manager.
    static LogManager& instance();
    ///@}

    /// @name Channel queries (each configures the channel on its first use)
    ///@{

    /// Whether the channel writes to a sink.
    bool isEnabled(const LogIndex& index);
    /// Whether the channel writes to a sink and `level` is not above its configured level.
    bool isEnabled(int level, const LogIndex& index);
    /// The channel's stream. Throws InternalException when the channel is not enabled.
    LogStream& getLogStream(const LogIndex& index);
    ///@}

    ~LogManager();
    LogManager(const LogManager&) = delete;
    LogManager& operator=(const LogManager&) = delete;

private:
    struct LogStreamEntry;
    using StreamPointer = boost::shared_ptr<LogStream>;
    using OpenStreams = std::map<String, StreamPointer, std::less<String>,
                                 VORAllocator<std::pair<const String, StreamPointer>>>;

    /// Entries live in segments that never move once published, segment k holding the 2^k
    /// ids from 2^k - 1 on; 33 segments cover every 32-bit id.
    static constexpr unsigned kSegmentCount = 33;

    LogManager();
    const LogStreamEntry& configuredEntry(const LogIndex& index);
    void ensureLogStreamVectorUpToDate(const LogIndex& index);
    StreamPointer openFile(const String& sinkName);

    std::atomic<LogStreamEntry*> segments_[kSegmentCount];
    OpenStreams openStreams_;
    platform::RecursiveLock* pLock_;

    static LogManager* pLogManager_;
};

} // namespace Logging
} // namespace VOR
