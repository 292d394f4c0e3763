#include <vor/core/logging/LogManager.h>

#include <vor/core/exceptions/Checks.h>
#include <vor/core/exceptions/InternalException.h>
#include <vor/core/logging/LogStream.h>
#include <vor/core/logging/LoggingInserter.h>
#include <vor/core/memory/VORMemory.h>
#include <vor/core/utility/SharedPtr.h>

#include "core/platform/Platform.h"

#include <climits>
#include <cstdlib>
#include <mutex>
#include <new>

namespace VOR {
namespace Logging {

/// One channel's configuration. Written once under the manager's lock, then published by
/// setting bConfigured, after which it is only read.
struct LogManager::LogStreamEntry {
    std::atomic<bool> bConfigured{false};
    StreamPointer pStream;
    int nLevel = 0;
};

LogManager* LogManager::pLogManager_ = nullptr;

namespace {

/// Where an id's entry lives: segment k holds the ids 2^k - 1 to 2^(k+1) - 2.
struct EntrySlot {
    unsigned segment;
    std::uint64_t offset;
};

EntrySlot slotOf(std::uint32_t id) {
    const std::uint64_t position = std::uint64_t(id) + 1;
    unsigned segment = 0;
    while ((position >> (segment + 1)) != 0)
        ++segment;
    return {segment, position - (std::uint64_t(1) << segment)};
}

std::uint64_t segmentSize(unsigned segment) {
    return std::uint64_t(1) << segment;
}

/// The value of `name` followed by `suffix`, or null when it is not set.
const char* variable(const String& name, const char* suffix) {
    return std::getenv((name + suffix).c_str());
}

String getFileName(const String& name) {
    const char* value = variable(name, "_LOG");
    return value ? String(value) : String();
}

int getLevel(const String& name) {
    const char* value = variable(name, "_LEVEL");
    return value ? std::atoi(value) : INT_MIN;
}

/// The first blank-delimited word of `text`, without leading blanks and tabs.
String stripWhiteSpace(const String& text) {
    const String::size_type first = text.find_first_not_of(" \t");
    if (first == String::npos)
        return String();
    const String::size_type end = text.find_first_of(" \t", first);
    return text.substr(first, end == String::npos ? String::npos : end - first);
}

/// The items between semicolons, each stripped; a trailing semicolon adds no item.
Vector<String> splitString(String text) {
    Vector<String> items;
    while (!text.empty()) {
        const String::size_type semicolon = text.find(';');
        if (semicolon == String::npos) {
            items.push_back(stripWhiteSpace(text));
            break;
        }
        items.push_back(stripWhiteSpace(text.substr(0, semicolon)));
        text.erase(0, semicolon + 1);
    }
    return items;
}

unsigned int getPrefixItems(const String& name) {
    const char* value = variable(name, "_PREFIX");
    unsigned int items = 0;
    for (const String& item : splitString(value ? String(value) : String())) {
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

LogManager& LogManager::instance() {
    VOR_CHECK_INTERNAL(pLogManager_);
    return *pLogManager_;
}

LogManager::LogManager()
    : segments_{}, pLock_(new (GENERAL_MEMORY, __FILE__, __LINE__) platform::RecursiveLock) {}

LogManager::~LogManager() {
    VORDeleter<platform::RecursiveLock>()(pLock_);
    openStreams_.clear();
    VORAllocator<LogStreamEntry> allocator;
    for (unsigned segment = 0; segment < kSegmentCount; ++segment) {
        LogStreamEntry* entries = segments_[segment].load(std::memory_order_relaxed);
        if (!entries)
            continue;
        for (std::uint64_t i = 0; i < segmentSize(segment); ++i)
            entries[i].~LogStreamEntry();
        allocator.deallocate(entries, segmentSize(segment));
    }
}

bool LogManager::isEnabled(const LogIndex& index) {
    return bool(configuredEntry(index).pStream);
}

bool LogManager::isEnabled(int level, const LogIndex& index) {
    const LogStreamEntry& entry = configuredEntry(index);
    return entry.pStream && level <= entry.nLevel;
}

LogStream& LogManager::getLogStream(const LogIndex& index) {
    const StreamPointer& stream = configuredEntry(index).pStream;
    if (!stream)
        throw InternalException(__FILE__, __LINE__, "isEnabled(index)");
    return *stream;
}

const LogManager::LogStreamEntry& LogManager::configuredEntry(const LogIndex& index) {
    const EntrySlot slot = slotOf(index.id);
    // The common case: a configured channel, answered from its published entry.
    const LogStreamEntry* entries = segments_[slot.segment].load(std::memory_order_acquire);
    if (!entries || !entries[slot.offset].bConfigured.load(std::memory_order_acquire)) {
        ensureLogStreamVectorUpToDate(index);
        entries = segments_[slot.segment].load(std::memory_order_acquire);
    }
    return entries[slot.offset];
}

void LogManager::ensureLogStreamVectorUpToDate(const LogIndex& index) {
    std::lock_guard<platform::RecursiveLock> guard(*pLock_);
    const EntrySlot slot = slotOf(index.id);
    LogStreamEntry* entries = segments_[slot.segment].load(std::memory_order_relaxed);
    if (!entries) {
        const std::uint64_t size = segmentSize(slot.segment);
        entries = VORAllocator<LogStreamEntry>().allocate(static_cast<std::size_t>(size));
        for (std::uint64_t i = 0; i < size; ++i)
            new (entries + i) LogStreamEntry;
        segments_[slot.segment].store(entries, std::memory_order_release);
    }
    LogStreamEntry& entry = entries[slot.offset];
    if (entry.bConfigured.load(std::memory_order_relaxed))
        return;

    VOR_CHECK_PARAMETER(index.name);
    const String name(index.name);
    const String fileName = getFileName(name);
    StreamPointer stream;
    if (!fileName.empty()) {
        stream = openFile(fileName);
        stream->setPrefixItems(getPrefixItems(name));
    }
    entry.pStream = stream;
    entry.nLevel = getLevel(name);
    entry.bConfigured.store(true, std::memory_order_release);
}

LogManager::StreamPointer LogManager::openFile(const String& sinkName) {
    const auto found = openStreams_.find(sinkName);
    if (found != openStreams_.end())
        return found->second;
    LogStream* stream = new (GENERAL_MEMORY, __FILE__, __LINE__) LogStream(sinkName);
    const StreamPointer shared(stream, VORDeleter<LogStream>(), VORAllocator<LogStream>());
    openStreams_.emplace(sinkName, shared);
    return shared;
}

} // namespace Logging
} // namespace VOR
