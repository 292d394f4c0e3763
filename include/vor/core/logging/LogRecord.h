/// @file
/// One log line's fields for a host's own logger: LogRecord, RecordSink and LogSite.
#pragma once

#include <vor/core/Export.h>
#include <vor/core/ThreadID.h>

#include <chrono>
#include <cstdint>
#include <string_view>

namespace VOR {
namespace Logging {

/// Where a logging statement stands in the source: given by the statements and traces of Log.h.
struct LogSite {
    const char* file;     ///< __FILE__ of the statement
    int line;             ///< __LINE__ of the statement
    const char* function; ///< the enclosing function (__func__)
};

/// The fields of one log line, as a RecordSink receives them: no text parsing needed. Valid only
/// during RecordSink::write; read through member functions, so that later releases can add
/// fields. Made by the library only.
class VOR_CORE_API LogRecord {
public:
    /// What the library fills in (defined in the library).
    struct Fields;

    /// A record over `fields`, which must outlive it.
    explicit LogRecord(const Fields& fields) noexcept : pFields_(&fields) {}
    LogRecord(const LogRecord&) = delete;
    LogRecord& operator=(const LogRecord&) = delete;

    /// The channel's name (LogManager::LogIndex::name); null when the line's locker named none.
    const char* channelName() const noexcept;
    /// The channel's id, that of the channel whose record sink receives the record.
    std::uint32_t channelId() const noexcept;
    /// Whether the line was written at a level (VOR_LOG_LEVEL, a leveled trace or locker).
    bool isLeveled() const noexcept;
    /// The line's level; 0 for a line without level.
    int level() const noexcept;
    /// The thread that wrote the line.
    ThreadID threadId() const noexcept;
    /// When the line was written: the system clock to within a few microseconds (a step of the
    /// system clock reaches the records within a millisecond).
    std::chrono::system_clock::time_point time() const noexcept;
    /// The statement's source file (its __FILE__); null when unknown (a four-step locker).
    const char* file() const noexcept;
    /// The statement's source line; 0 when unknown.
    int line() const noexcept;
    /// The function the statement stands in; null when unknown.
    const char* function() const noexcept;
    /// The writing thread's indentation in blanks (function tracing).
    int indentation() const noexcept;
    /// The line's text: without prefix, indentation or line feed.
    std::string_view text() const noexcept;

private:
    const Fields* pFields_;
};

/// A host's receiver of records, given to a channel with LogManager::addRecordSink: each line of
/// the channel arrives as one LogRecord (a locker's text with several lines gives one record per
/// line). Records reach a sink in the order the stream's lock was taken, one call at a time for
/// the channels of one stream; the call comes after the lock is let go, so the sink may log to
/// any channel (what it logs to a channel of its own stream from write() makes no records). An
/// exception thrown by write() loses that record only.
class VOR_CORE_API RecordSink {
public:
    virtual ~RecordSink();
    /// Receives one line; `record` is valid only during the call.
    virtual void write(const LogRecord& record) = 0;
};

} // namespace Logging
} // namespace VOR
