/// @file
/// The process-wide registry of logging channels, configured from the environment.
#pragma once

#include <vor/core/Export.h>
#include <vor/core/memory/VORAllocator.h>

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>

namespace VOR {
namespace Logging {

class LogSink;
class LogStream;
class RecordSink;

/// How a file sink is opened and kept: the file options of ChannelSettings and of N"_APPEND" and
/// N"_ROTATE". They take effect when the file is opened: a channel that names a sink already open
/// shares that stream as it is.
struct FileOptions {
    /// Keep what the file holds and write after it, instead of emptying it.
    bool append = false;
    /// Before a text would take the file past this many bytes, the file becomes path.1, the
    /// earlier ones move up to path.N (N: rotateFiles), the oldest goes, and a new file starts.
    /// A locker's text always stays in one file. 0: the file grows without bound.
    std::uint64_t rotateBytes = 0;
    /// How many earlier files rotation keeps; 0 turns rotation off. Any count costs the same: a
    /// rotation moves only the numbered files up to the first free number.
    unsigned int rotateFiles = 0;
};

/// A channel's settings made in code (LogManager::configureChannel), in place of its
/// environment variables. Default-constructed: off, lowest level, no prefix, a file emptied when
/// opened and never rotated.
struct ChannelSettings {
    /// Where the text goes, read as N"_LOG" is: "cout", "cerr", "debugger" or a file path;
    /// empty turns the channel off (unless hostSink is set).
    String sink;
    /// When set, receives the channel's text instead of `sink`; owned by the host (see LogSink
    /// for how long it must live).
    LogSink* hostSink = nullptr;
    /// Leveled statements up to this level are written, as N"_LEVEL".
    int level = INT_MIN;
    /// LoggingInserter::PrefixItem bits, added to those of the sink's stream as N"_PREFIX".
    unsigned int prefixItems = 0;
    /// For a file sink: appending and rotation.
    FileOptions file;
};

/// Decides for each logging channel, from environment variables named after it, whether it
/// is enabled, at which level, into which sink and with which line prefix, and hands out its
/// log stream. For a channel named N:
///   - N"_LOG": the sink ("cout", "cerr", "debugger" or a file path); unset or empty disables
///     it;
///   - N"_LEVEL": leveled queries pass for levels up to this number (atoi; beyond the range
///     of int, the nearest int); unset: none but the smallest int;
///   - N"_PREFIX": "datetime", "threadid", "channel" and/or "level", separated by semicolons;
///   - N"_APPEND": "1" keeps what the file holds and writes after it; otherwise it is emptied;
///   - N"_ROTATE": "<bytes>:<files>" rotates the file before it would pass that size;
///   - N"_FLUSH": "<milliseconds>" holds a file's text up to that long (setFlushInterval).
/// A channel is configured on its first use and keeps that configuration for the manager's
/// life, unless the host changes it in code (configureChannel, setLevel). Channels that name
/// the same sink text share one LogStream, and so do channels given the same host sink.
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
    /// The manager, or null when there is none (the library is not started): for code that
    /// must not throw then, as the one-line statements and FunctionLogger, which write nothing.
    static LogManager* findInstance() noexcept { return pLogManager_; }
    ///@}

    /// @name Channel queries (each configures the channel on its first use)
    ///@{

    /// Whether the channel writes to a sink.
    bool isEnabled(const LogIndex& index) { return findLogStream(index) != nullptr; }
    /// Whether the channel writes to a sink and `level` is not above its configured level.
    bool isEnabled(int level, const LogIndex& index) {
        return findLogStream(level, index) != nullptr;
    }
    /// The channel's level: leveled queries pass for levels up to it (INT_MIN: only that one).
    /// @throws ParameterException "index.name" when the environment is read for a null name
    int getLevel(const LogIndex& index) {
        return configuredChannel(index).nLevel.load(std::memory_order_relaxed);
    }
    /// The channel's stream. Throws InternalException when the channel is not enabled.
    LogStream& getLogStream(const LogIndex& index);
    /// The channel's stream, or null when the channel is off: the test and the stream in one
    /// answer, which a change of the channel on another thread cannot come between.
    LogStream* findLogStream(const LogIndex& index) {
        return configuredChannel(index).pStream.load(std::memory_order_acquire);
    }
    /// The channel's stream when it is on and `level` is not above its level, or null.
    LogStream* findLogStream(int level, const LogIndex& index) {
        const Channel& channel = configuredChannel(index);
        return level <= channel.nLevel.load(std::memory_order_relaxed)
                   ? channel.pStream.load(std::memory_order_acquire)
                   : nullptr;
    }
    ///@}

    /// @name Settings in code (any thread, at any time; the next statement on every thread
    /// follows them)
    ///@{

    /// Gives the channel `settings` in place of its environment variables, which it reads no
    /// more (its name is not needed). Its earlier stream stays open until the manager goes, so
    /// that a thread writing through it meanwhile loses no text; a sink is opened as the
    /// environment's would be, and a sink that cannot be opened drops the text silently.
    void configureChannel(const LogIndex& index, const ChannelSettings& settings);
    /// Sets the channel's level; its sink and prefix stay as they were configured (from the
    /// environment, read now, when the channel has no settings yet).
    /// @throws ParameterException "index.name" when the environment is read for a null name
    void setLevel(const LogIndex& index, int level);
    /// Asks the channel's file sink to hold its text and write it at the latest `milliseconds`
    /// after each statement, as N"_FLUSH" does (LogStream::setFlushInterval); 0 asks that each
    /// statement's text be in the operating system when it returns. A sink shared by several
    /// channels takes the smallest interval asked. Nothing for a channel that is off or whose
    /// sink is not a file.
    /// @throws ParameterException "index.name" when the environment is read for a null name
    void setFlushInterval(const LogIndex& index, unsigned int milliseconds);
    /// Gives the channel's lines to `sink` too, one LogRecord per line, beside the channel's
    /// own sink; a channel may have any number of them. A channel that is off is turned on for
    /// them (its text then goes nowhere else). The host owns the sink, which must stay alive
    /// until it is removed or the library stops. A channel given another sink later
    /// (configureChannel) leaves its record sinks with its earlier stream: add them again.
    /// @throws ParameterException "index.name" when the environment is read for a null name
    /// @throws std::bad_alloc when the memory hooks yield no memory
    void addRecordSink(const LogIndex& index, RecordSink& sink);
    /// Takes `sink` away from the channel: it receives no more of its records, and no call into
    /// it for the channel is under way once this returns (unless it is called from that call).
    void removeRecordSink(const LogIndex& index, RecordSink& sink);
    ///@}

    ~LogManager();
    LogManager(const LogManager&) = delete;
    LogManager& operator=(const LogManager&) = delete;

private:
    friend class FunctionLogger; // keeps a stream across its scope: reads nSerial_
    struct Internals;

    /// A configured channel as the queries read it. This and the two members below are the
    /// only state the inline queries need, so they are all this header shows: the lock, the
    /// open streams and the storage behind the table live in Internals. An entry is written
    /// under the manager's lock and published by setting bConfigured last; after that only the
    /// settings in code change its level and stream, each in one store. A stream is published
    /// by its store (release), so that a reader that finds it finds it built.
    struct Channel {
        std::atomic<bool> bConfigured;
        std::atomic<int> nLevel;
        std::atomic<LogStream*> pStream; ///< null: the channel is off
    };

    LogManager();
    [[noreturn]] static void throwNoManager();

    /// The configured entry of the channel, configuring it first when needed.
    const Channel& configuredChannel(const LogIndex& index) {
        // The count is published after the table it belongs to, so the table read here has at
        // least that many entries. A replaced table stays valid until the manager goes, but
        // only the current one follows the settings in code: a reader that still holds an old
        // one finds an entry as it was when the table was replaced, or an unconfigured entry
        // and takes the locked path, and its next query loads the current table.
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
    // Under the manager's lock, which each checks in the library's builds with assertions:
    /// the channel's entry, in a table grown to hold it;
    Channel& entry(const LogIndex& index);
    /// the same, configured from the environment when it has no settings yet;
    Channel& configuredEntry(const LogIndex& index);
    /// gives the entry `settings`, opening their sink.
    void apply(Channel& channel, const ChannelSettings& settings);

    std::atomic<std::size_t> nChannels_;
    std::atomic<Channel*> pChannels_;
    Internals* pInternals_;
    std::uint64_t nSerial_; ///< which start of the process made this manager

    static LogManager* pLogManager_;
};

} // namespace Logging
} // namespace VOR
