#include <vor/core/logging/LogManager.h>

#include <vor/core/exceptions/Checks.h>
#include <vor/core/exceptions/InternalException.h>
#include <vor/core/logging/LogStream.h>
#include <vor/core/logging/LoggingInserter.h>
#include <vor/core/memory/VORAllocator.h>
#include <vor/core/memory/VORMemory.h>
#include <vor/core/utility/SharedPtr.h>

#include "core/logging/ForkHandlers.h"
#include "core/platform/Platform.h"

#include <boost/shared_ptr.hpp>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <string_view>
#include <utility>

namespace VOR {
namespace Logging {

/// What only the locked path touches. Every table of channels ever published is kept (the last
/// one is the current table): a reader may still hold an older one.
struct LogManager::Internals {
    using StreamPointer = boost::shared_ptr<LogStream>;
    using OpenStreams = std::map<String, StreamPointer, std::less<String>,
                                 VORAllocator<std::pair<const String, StreamPointer>>>;
    struct Table {
        Channel* pChannels;
        std::size_t nCount;
    };

    /// The stream of `sinkName`, opened on its first use and shared by every channel naming it.
    LogStream& openStream(const String& sinkName) {
        const auto found = openStreams.find(sinkName);
        if (found != openStreams.end())
            return *found->second;
        LogStream* stream = new (GENERAL_MEMORY, __FILE__, __LINE__) LogStream(sinkName);
        const StreamPointer shared(stream, VORDeleter<LogStream>(), VORAllocator<LogStream>());
        openStreams.emplace(sinkName, shared);
        return *stream;
    }

    platform::RecursiveLock lock;
    OpenStreams openStreams; // owns the streams that the channels point to
    Vector<Table> tables;
};

LogManager* LogManager::pLogManager_ = nullptr;

namespace {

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
    }
    return items;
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
      pInternals_(new (GENERAL_MEMORY, __FILE__, __LINE__) Internals) {
    ForkHold::holdManagerLock(&pInternals_->lock);
}

LogManager::~LogManager() {
    ForkHold::holdManagerLock(nullptr);
    Vector<Internals::Table> tables;
    tables.swap(pInternals_->tables);
    VORDeleter<Internals>()(pInternals_);
    for (const Internals::Table& table : tables)
        VORAllocator<Channel>().deallocate(table.pChannels, table.nCount);
}

LogStream& LogManager::getLogStream(const LogIndex& index) {
    LogStream* stream = configuredChannel(index).pStream;
    if (!stream)
        throw InternalException(__FILE__, __LINE__, "isEnabled(index)");
    return *stream;
}

const LogManager::Channel& LogManager::configure(const LogIndex& index) {
    Internals& internals = *pInternals_;
    std::lock_guard<platform::RecursiveLock> guard(internals.lock);
    std::size_t count = nChannels_.load(std::memory_order_relaxed);
    if (index.id >= count) {
        // Grow to the id, at least doubling, so that a run of new ids costs few tables.
        const std::size_t grown = std::max<std::size_t>(std::size_t(index.id) + 1, 2 * count);
        internals.tables.reserve(internals.tables.size() + 1);
        Channel* const table = VORAllocator<Channel>().allocate(grown);
        const Channel* const old = pChannels_.load(std::memory_order_relaxed);
        for (std::size_t i = 0; i < grown; ++i) {
            Channel* entry = new (table + i) Channel{{false}, 0, nullptr};
            if (i < count && old[i].bConfigured.load(std::memory_order_relaxed)) {
                entry->nLevel = old[i].nLevel;
                entry->pStream = old[i].pStream;
                entry->bConfigured.store(true, std::memory_order_relaxed);
            }
        }
        internals.tables.push_back({table, grown});
        pChannels_.store(table, std::memory_order_release);
        nChannels_.store(grown, std::memory_order_release);
        count = grown;
    }
    Channel& channel = pChannels_.load(std::memory_order_relaxed)[index.id];
    if (channel.bConfigured.load(std::memory_order_relaxed))
        return channel;

    VOR_CHECK_PARAMETER(index.name);
    const String name(index.name);
    const String sinkName = getSinkName(name);
    LogStream* stream = nullptr;
    if (!sinkName.empty()) {
        stream = &internals.openStream(sinkName);
        stream->setPrefixItems(getPrefixItems(name));
    }
    channel.pStream = stream;
    channel.nLevel = getLevel(name);
    channel.bConfigured.store(true, std::memory_order_release);
    return channel;
}

} // namespace Logging
} // namespace VOR
