/// @file
/// The process-wide registry of logging channels, configured from the environment.
#pragma once

#include <vor/core/Export.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace VOR {
namespace Logging {

class LogStream;

/// Decides for each logging channel, from environment variables named after it, whether it
/// is enabled, at which level, into which sink and with which line prefix, and hands out its
/// log stream. For a channel named N:
///   - N"_LOG": the sink ("cout", "debugger" or a file path); unset or empty disables it;
///   - N"_LEVEL": leveled queries pass for levels up to this number (atoi; beyond the range
///     of int, the nearest int); unset: none but the smallest int;
///   - N"_PREFIX": "datetime" and/or "threadid", separated by semicolons.
/// A channel is configured on its first use and keeps that configuration for the manager's
/// life. Channels that name the same sink text share one LogStream.
///
/// A singleton made by initialize() and destroyed by terminate() (the library's start and
/// stop do both). Queries may come from any thread; a configured channel is answered inline,
/// without a call into the library and without taking the manager's lock.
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
    static LogManager& instance() {
        if (!pLogManager_)
            throwNoManager();
        return *pLogManager_;
    }
    ///@}

    /// @name Channel queries (each configures the channel on its first use)
    ///@{

    /// Whether the channel writes to a sink.
    bool isEnabled(const LogIndex& index) { return configuredChannel(index).pStream != nullptr; }
    /// Whether the channel writes to a sink and `level` is not above its configured level.
    bool isEnabled(int level, const LogIndex& index) {
        const Channel& channel = configuredChannel(index);
        return channel.pStream != nullptr && level <= channel.nLevel;
    }
    /// The channel's stream. Throws InternalException when the channel is not enabled.
    LogStream& getLogStream(const LogIndex& index);
    ///@}

    ~LogManager();
    LogManager(const LogManager&) = delete;
    LogManager& operator=(const LogManager&) = delete;

private:
    struct Internals;

    /// A configured channel as the queries read it. This and the two members below are the
    /// only state the inline queries need, so they are all this header shows: the lock, the
    /// open streams and the storage behind the table live in Internals. An entry is written
    /// once under the manager's lock and published by setting bConfigured last; after that
    /// it never changes.
    struct Channel {
        std::atomic<bool> bConfigured;
        int nLevel;
        LogStream* pStream; ///< null: the channel is off
    };

    LogManager();
    [[noreturn]] static void throwNoManager();

    /// The configured entry of the channel, configuring it first when needed.
    const Channel& configuredChannel(const LogIndex& index) {
        // The count is published after the table it belongs to, so the table read here has at
        // least that many entries. A replaced table stays valid until the manager goes: a
        // reader that still holds it finds what it found before, or an unconfigured entry
        // and takes the locked path.
        if (index.id < nChannels_.load(std::memory_order_acquire)) {
            const Channel& channel = pChannels_.load(std::memory_order_acquire)[index.id];
            if (channel.bConfigured.load(std::memory_order_acquire))
                return channel;
        }
        return configure(index);
    }
    /// The locked path: grows the table when needed and reads the channel's environment. Cold:
    /// taken once per channel, so the compiler keeps it out of the inline check's way.
    [[gnu::cold]] const Channel& configure(const LogIndex& index);

    std::atomic<std::size_t> nChannels_;
    std::atomic<Channel*> pChannels_;
    Internals* pInternals_;

    static LogManager* pLogManager_;
};

} // namespace Logging
} // namespace VOR
