#include <vor/core/logging/LogManager.h>

#include <vor/core/exceptions/Checks.h>
#include <vor/core/exceptions/InternalException.h>
#include <vor/core/logging/LogStream.h>
#include <vor/core/logging/LoggingInserter.h>
#include <vor/core/memory/VORAllocator.h>
#include <vor/core/memory/VORMemory.h>
#include <vor/core/utility/SharedPtr.h>

#include "core/ThreadSafety.h"
#include "core/logging/ForkHandlers.h"
#include "core/logging/LogStreamState.h"
#include "core/logging/StreamSink.h"
#include "core/platform/Platform.h"

#include <boost/shared_ptr.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

namespace VOR {
namespace Logging {

/// What only the locked path touches. Every table of channels ever published is kept (the last
/// one is the current table): a reader may still hold an older one. The fork handlers hold the
/// lock across a fork from the end of the constructor to the start of the destructor.
struct VOR_CORE_NO_EXPORT LogManager::Internals final : ForkParticipant {
    using Lock = CheckedLock<platform::RecursiveLock>;

    Internals() { joinForkHandlers(); }
    ~Internals() { leaveForkHandlers(); }

    bool tryHoldForFork() noexcept override { return lock.native().try_lock(); }
    void abandonHoldForFork() noexcept override { lock.native().unlock(); }
    void afterForkInParent() noexcept override { lock.native().unlock(); }
    void afterForkInChild() noexcept override { lock.native().unlockInForkChild(); }

    using StreamPointer = boost::shared_ptr<LogStream>;
    using OpenStreams = std::map<String, StreamPointer, std::less<String>,
                                 VORAllocator<std::pair<const String, StreamPointer>>>;
    struct Table {
        Channel* pChannels;
        std::size_t nCount;
    };
    /// Every table made, in a fixed array: growing a list would run the host's hooks, which may
    /// log and so add a table while the list is being moved. Each table at least doubles the
    /// count, which an id of 32 bits bounds: there are never more than 33.
    using Tables = std::array<Table, 33>;

    using HostStreams = std::map<LogSink*, StreamPointer, std::less<LogSink*>,
                                 VORAllocator<std::pair<LogSink* const, StreamPointer>>>;

    /// The stream of `sinkName`, opened on its first use and shared by every channel naming it,
    /// and by every channel naming the same file in another spelling: a second stream would
    /// empty what the first wrote.
    LogStream& openStream(const String& sinkName, const FileOptions& options) VOR_REQUIRES(lock) {
        const auto found = openStreams.find(sinkName);
        if (found != openStreams.end())
            return *found->second;
        if (const StreamPointer* same = openOnSameFile(sinkName)) {
            openStreams.emplace(sinkName, *same);
            return **same;
        }
        return keep(openStreams, sinkName,
                    new (GENERAL_MEMORY, __FILE__, __LINE__) LogStream(sinkName, options));
    }
    /// The open stream whose file `sinkName` names too, or null. The names are looked at now,
    /// so that a file that rotation or another program has replaced since is found as it is.
    const StreamPointer* openOnSameFile(const String& sinkName) const VOR_REQUIRES(lock) {
        platform::FileId file;
        if (!namesFile(sinkName) || !platform::fileIdentity(sinkName.c_str(), file))
            return nullptr;
        for (const auto& [name, stream] : openStreams) {
            platform::FileId open;
            if (namesFile(name) && platform::fileIdentity(name.c_str(), open) && open == file)
                return &stream;
        }
        return nullptr;
    }
    /// The stream of a host's sink, shared by every channel given that sink.
    LogStream& openStream(LogSink& sink) VOR_REQUIRES(lock) {
        const auto found = hostStreams.find(&sink);
        if (found != hostStreams.end())
            return *found->second;
        return keep(hostStreams, &sink, new (GENERAL_MEMORY, __FILE__, __LINE__) LogStream(sink));
    }
    /// The stream that `settings` name, or null when they name none.
    LogStream* openStream(const ChannelSettings& settings) VOR_REQUIRES(lock) {
        if (settings.hostSink)
            return &openStream(*settings.hostSink);
        return settings.sink.empty() ? nullptr : &openStream(settings.sink, settings.file);
    }

    /// Owns `stream` in `streams` under `key` until the manager goes, and returns the stream
    /// kept for `key`. That is another one, and `stream` goes, when the host's hooks called
    /// while `stream` was made logged, and so opened a stream for `key` first.
    template <class Streams, class Key>
    static LogStream& keep(Streams& streams, const Key& key, LogStream* stream) {
        const StreamPointer shared(stream, VORDeleter<LogStream>(), VORAllocator<LogStream>());
        return *streams.emplace(key, shared).first->second;
    }

    /// Guards what follows and every write to the channel tables and their count; the queries
    /// read those without it (configuredChannel() in LogManager.h). Recursive because the
    /// configuration runs host code under it: every allocation goes to the host's hooks, which
    /// may log, and a first use of a channel there configures it on the same thread.
    Lock lock;
    /// The id of `entry`, an entry of the current table or of an earlier one.
    std::size_t idOf(const Channel& entry) const VOR_REQUIRES(lock) {
        const std::less<const Channel*> before;
        for (std::size_t i = 0; i < nTables; ++i) {
            const Table& table = tables[i];
            if (!before(&entry, table.pChannels) && before(&entry, table.pChannels + table.nCount))
                return static_cast<std::size_t>(&entry - table.pChannels);
        }
        VOR_ASSERT(!"an entry of a channel table");
        return 0;
    }
    // Own the streams that the channels point to, or pointed to, until the manager goes.
    OpenStreams openStreams VOR_GUARDED_BY(lock);
    HostStreams hostStreams VOR_GUARDED_BY(lock);
    Tables tables VOR_GUARDED_BY(lock) = {};
    std::size_t nTables VOR_GUARDED_BY(lock) = 0;
};

LogManager* LogManager::pLogManager_ = nullptr;

namespace {

/// Managers made in this process; initialize() runs on one thread, before any logging.
std::uint64_t nManagersMade = 0;

/// The most earlier files a rotated log keeps: each rotation renames every one of them.
constexpr unsigned int kMostRotatedFiles = 1000;

/// The value of `name` followed by `suffix`, or null when it is not set.
const char* variable(const String& name, const char* suffix) {
    return std::getenv((name + suffix).c_str());
}

String getSinkName(const String& name) {
    const char* value = variable(name, "_LOG");
    return value ? String(value) : String();
}

/// As atoi reads the value where it fits an int (the leading number, 0 for none), and the
/// nearest int beyond, where atoi's result is undefined.
int getLevel(const String& name) {
    const char* value = variable(name, "_LEVEL");
    if (!value)
        return INT_MIN;
    return static_cast<int>(
        std::clamp<long long>(std::strtoll(value, nullptr, 10), INT_MIN, INT_MAX));
}

/// The first blank-delimited word of `item`, without leading blanks and tabs.
std::string_view firstWord(std::string_view item) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    const auto first = std::find_if_not(item.begin(), item.end(), blank);
    const auto last = std::find_if(first, item.end(), blank);
    return item.substr(static_cast<std::size_t>(first - item.begin()),
                       static_cast<std::size_t>(last - first));
}

/// The first word of each item between semicolons; a trailing semicolon adds no item. Each
/// character is looked at once or twice, so a long value costs no more than its length.
Vector<std::string_view> splitString(std::string_view text) {
    Vector<std::string_view> items;
    while (!text.empty()) {
        const std::size_t semicolon = std::min(text.find(';'), text.size());
        items.push_back(firstWord(text.substr(0, semicolon)));
        text.remove_prefix(std::min(semicolon + 1, text.size()));
    }
    return items;
}

unsigned int getPrefixItems(const String& name) {
    const char* value = variable(name, "_PREFIX");
    unsigned int items = 0;
    for (const std::string_view item : splitString(value ? value : "")) {
        if (item == "datetime")
            items |= LoggingInserter::PREFIX_DATETIME;
        else if (item == "threadid")
            items |= LoggingInserter::PREFIX_THREADID;
        else if (item == "channel")
            items |= LoggingInserter::PREFIX_CHANNEL;
        else if (item == "level")
            items |= LoggingInserter::PREFIX_LEVEL;
        else if (item == "location")
            items |= LoggingInserter::PREFIX_LOCATION;
    }
    return items;
}

/// The whole of `text` as a decimal number from `least` to `most`; nullopt otherwise.
template <class Number>
std::optional<Number> wholeNumber(std::string_view text, Number least, Number most) {
    Number value = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || value < least || value > most)
        return std::nullopt;
    return value;
}

/// N"_APPEND" and N"_ROTATE": "1", and "<bytes>:<files>" with both numbers positive. Any other
/// value leaves the option off.
FileOptions getFileOptions(const String& name) {
    FileOptions options;
    const char* append = variable(name, "_APPEND");
    options.append = append && std::strcmp(append, "1") == 0;
    const char* rotate = variable(name, "_ROTATE");
    const char* colon = rotate ? std::strchr(rotate, ':') : nullptr;
    if (colon) {
        const auto size = wholeNumber<std::uint64_t>(
            {rotate, static_cast<std::size_t>(colon - rotate)}, 1, UINT64_MAX);
        const auto files = wholeNumber<unsigned int>(colon + 1, 1, kMostRotatedFiles);
        if (size && files) {
            options.rotateBytes = *size;
            options.rotateFiles = *files;
        }
    }
    return options;
}

/// N"_FLUSH": a whole number of milliseconds; 0 for any other value, which asks nothing.
unsigned int getFlushInterval(const String& name) {
    const char* flush = variable(name, "_FLUSH");
    return flush ? wholeNumber<unsigned int>(flush, 0, UINT_MAX).value_or(0) : 0;
}

/// The settings the channel's environment variables give.
ChannelSettings environmentSettings(const String& name) {
    ChannelSettings settings;
    settings.sink = getSinkName(name);
    settings.level = getLevel(name);
    settings.prefixItems = getPrefixItems(name);
    settings.file = getFileOptions(name);
    return settings;
}

} // namespace

void LogManager::initialize() {
    VOR_CHECK_INTERNAL(!pLogManager_);
    pLogManager_ = new (GENERAL_MEMORY, __FILE__, __LINE__) LogManager;
}

void LogManager::terminate() {
    VOR_CHECK_INTERNAL(pLogManager_);
    VORDeleter<LogManager>()(pLogManager_);
    pLogManager_ = nullptr;
}

void LogManager::throwNoManager() {
    throw InternalException(__FILE__, __LINE__, "pLogManager_");
}

LogManager::LogManager()
    : nChannels_(0), pChannels_(nullptr),
      pInternals_(new (GENERAL_MEMORY, __FILE__, __LINE__) Internals), nSerial_(++nManagersMade) {}

LogManager::~LogManager() {
    Internals::Tables tables;
    std::size_t nTables;
    {
        // No other thread uses the manager any more; the lock only satisfies the analysis.
        LockGuard<Internals::Lock> guard(pInternals_->lock);
        tables = pInternals_->tables;
        nTables = pInternals_->nTables;
    }
    VORDeleter<Internals>()(pInternals_);
    for (std::size_t i = 0; i < nTables; ++i)
        VORAllocator<Channel>().deallocate(tables[i].pChannels, tables[i].nCount);
}

LogStream& LogManager::getLogStream(const LogIndex& index) {
    LogStream* stream = configuredChannel(index).pStream;
    if (!stream)
        throw InternalException(__FILE__, __LINE__, "isEnabled(index)");
    return *stream;
}

const LogManager::Channel& LogManager::configure(const LogIndex& index) {
    LockGuard<Internals::Lock> guard(pInternals_->lock);
    return configuredEntry(index);
}

void LogManager::configureChannel(const LogIndex& index, const ChannelSettings& settings) {
    LockGuard<Internals::Lock> guard(pInternals_->lock);
    apply(entry(index), settings);
}

void LogManager::setFlushInterval(const LogIndex& index, unsigned int milliseconds) {
    LockGuard<Internals::Lock> guard(pInternals_->lock);
    // Asking takes no stream's lock: the sink applies it at its next locker.
    if (LogStream* stream = configuredEntry(index).pStream.load(std::memory_order_relaxed))
        stream->setFlushInterval(milliseconds);
}

void LogManager::setLevel(const LogIndex& index, int level) {
    LockGuard<Internals::Lock> guard(pInternals_->lock);
    // A level publishes nothing; the queries load it relaxed (findLogStream()).
    configuredEntry(index).nLevel.store(level, std::memory_order_relaxed);
}

// The stream's lock is taken after the manager's is let go: the manager never waits for a
// stream's lock while it holds its own.
void LogManager::addRecordSink(const LogIndex& index, RecordSink& sink) {
    LogStream* stream;
    {
        LockGuard<Internals::Lock> guard(pInternals_->lock);
        Channel& channel = configuredEntry(index);
        stream = channel.pStream.load(std::memory_order_relaxed);
        if (!stream) {
            stream = &pInternals_->openStream(discardingSink());
            channel.pStream.store(stream, std::memory_order_release);
        }
    }
    LogStreamAccess::state(*stream).addRecordSink(index, sink);
}

// Every stream is asked, since the channel may have been given another stream since. The
// streams stay open until the manager goes, so the list may be used after the lock.
void LogManager::removeRecordSink(const LogIndex& index, RecordSink& sink) {
    Vector<LogStream*> streams;
    {
        LockGuard<Internals::Lock> guard(pInternals_->lock);
        for (const auto& open : pInternals_->openStreams)
            streams.push_back(open.second.get());
        for (const auto& open : pInternals_->hostStreams)
            streams.push_back(open.second.get());
    }
    for (LogStream* stream : streams)
        LogStreamAccess::state(*stream).removeRecordSink(index.id, sink);
}

LogManager::Channel& LogManager::configuredEntry(const LogIndex& index) {
    pInternals_->lock.assertHeld();
    if (!entry(index).bConfigured.load(std::memory_order_relaxed)) {
        VOR_CHECK_PARAMETER(index.name);
        const String name(index.name);
        apply(entry(index), environmentSettings(name));
        LogStream* stream = entry(index).pStream.load(std::memory_order_relaxed);
        if (const unsigned int milliseconds = getFlushInterval(name); stream && milliseconds > 0)
            stream->setFlushInterval(milliseconds);
    }
    // Looked up again after the host's hooks ran, which may have replaced the table.
    return entry(index);
}

void LogManager::apply(Channel& entryGiven, const ChannelSettings& settings) {
    pInternals_->lock.assertHeld();
    const std::size_t id = pInternals_->idOf(entryGiven);
    LogStream* stream = pInternals_->openStream(settings);
    if (stream)
        stream->setPrefixItems(settings.prefixItems);
    // The entry in the current table: opening the stream ran the host's hooks, which may log
    // and so replace the table, whose entries a later table copies.
    Channel& channel = pChannels_.load(std::memory_order_relaxed)[id];
    // bConfigured last: a reader that acquires it set (configuredChannel()) finds the level
    // and the stream stored before it. Settings in code change an entry already published, so
    // the stream is released on its own too, paired with the acquire loads of findLogStream():
    // a reader that finds the new stream finds it built and its prefix items set. The level
    // publishes nothing: a reader may take the new level with the old stream, or the other way
    // round, for one statement.
    channel.nLevel.store(settings.level, std::memory_order_relaxed);
    // Release, paired with the acquire loads of both findLogStream() forms (LogManager.h).
    channel.pStream.store(stream, std::memory_order_release);
    channel.bConfigured.store(true, std::memory_order_release);
}

LogManager::Channel& LogManager::entry(const LogIndex& index) {
    Internals& internals = *pInternals_;
    internals.lock.assertHeld();
    // The allocations run the host's hooks, which may log and so grow the table first: a table
    // made for a count that has changed meanwhile is given back, and the growth starts again.
    for (std::size_t count; index.id >= (count = nChannels_.load(std::memory_order_relaxed));) {
        // Grow to the id, at least doubling, so that a run of new ids costs few tables.
        const std::size_t grown = std::max<std::size_t>(std::size_t(index.id) + 1, 2 * count);
        Channel* const table = VORAllocator<Channel>().allocate(grown);
        if (nChannels_.load(std::memory_order_relaxed) != count) {
            VORAllocator<Channel>().deallocate(table, grown);
            continue;
        }
        const Channel* const old = pChannels_.load(std::memory_order_relaxed);
        for (std::size_t i = 0; i < grown; ++i) {
            Channel* copy = new (table + i) Channel{{false}, {0}, {nullptr}};
            if (i < count && old[i].bConfigured.load(std::memory_order_relaxed)) {
                copy->nLevel.store(old[i].nLevel.load(std::memory_order_relaxed),
                                   std::memory_order_relaxed);
                copy->pStream.store(old[i].pStream.load(std::memory_order_relaxed),
                                    std::memory_order_relaxed);
                copy->bConfigured.store(true, std::memory_order_relaxed);
            }
        }
        VOR_ASSERT(internals.nTables < internals.tables.size());
        internals.tables[internals.nTables++] = {table, grown};
        // The table before its count, both released: a reader that acquires the count
        // (configuredChannel() in LogManager.h) then loads this table or a later one, never
        // one shorter than the count. In the other order it could index the old table with the
        // new count. The table's store publishes the entries copied into it.
        pChannels_.store(table, std::memory_order_release);
        nChannels_.store(grown, std::memory_order_release);
    }
    return pChannels_.load(std::memory_order_relaxed)[index.id];
}

} // namespace Logging
} // namespace VOR
