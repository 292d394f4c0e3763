// The records of a log stream's lines for the host's record sinks (internal).
#pragma once

#include <vor/core/logging/LogManager.h>
#include <vor/core/logging/LogRecord.h>
#include <vor/core/logging/LoggingInserter.h>
#include <vor/core/memory/VORAllocator.h>

#include "core/logging/DeliveryTurn.h"
#include "core/logging/GatheringBuffer.h"
#include "core/platform/Platform.h"

#include <chrono>
#include <cstdint>
#include <streambuf>
#include <string_view>

namespace VOR {

namespace Logging {

/// The site of the statement the calling thread is writing, or null (see exchangeLogSite).
const LogSite* currentLogSite() noexcept;
/// Makes `time` (null: none) the time of the lines the calling thread starts from now on, in
/// place of a reading of the clock for each; returns the time it replaces. A statement reads
/// the time before it takes the stream's lock, so that the lock is held only for its text.
const std::chrono::system_clock::time_point*
exchangeLineStartTime(const std::chrono::system_clock::time_point* time) noexcept;

/// What a record says about its line.
struct LogRecord::Fields {
    LoggingInserter::LineSource source;
    std::uint32_t nChannelId;
    std::uint32_t nThread;
    int nIndent;
    std::chrono::system_clock::time_point time;
    LogSite site;
    std::size_t nStart;  ///< where the text starts in the collected text
    std::size_t nLength; ///< and its length, without the line feed
    std::string_view text;
};

/// Sees the text of a stream's lockers as they write it (before the line filter), cuts it into
/// lines and, when the outermost locker lets go, hands one record per line to the record sinks
/// of the line's channel (DeliveryTurn: outside the stream's lock, in lock order). Everything but
/// the delivering thread's round is guarded by the stream's lock.
class RecordCollector final : public std::streambuf {
public:
    /// `inserter`: the stream's, which knows the writing locker's channel and the indentation.
    explicit RecordCollector(const LoggingInserter& inserter) : inserter_(inserter) {}

    /// Under the lock: the channel's records go to `sink` too.
    /// @throws std::bad_alloc when there is no memory for it
    void add(const LogManager::LogIndex& index, RecordSink& sink);
    /// Under the lock, which it may let go of and take again: `sink` gets no more records of
    /// the channel `id` once this returns, and no call into it from this stream is under way
    /// (unless the caller is that call).
    void remove(std::uint32_t id, RecordSink& sink, platform::RecursiveLock& lock) noexcept;
    /// Under the lock, by an outermost locker that writes one whole line `text` (without its
    /// line feed) whose other fields but its indentation and place it has set (`line`): whether
    /// the calling thread is to deliver (deliverAll()) once the lock is let go. When nothing
    /// is pending and no delivery is under way the line is not collected: `line` itself is the
    /// first round, and must last until deliverAll() returns.
    bool handOverLine(LogRecord::Fields& line, std::string_view text) noexcept;
    /// Under the lock, when the outermost locker lets go: ends its lines; whether the calling
    /// thread is to deliver them (deliverAll()) once the lock is let go. Then the first round
    /// is taken already.
    bool lockLeaving() noexcept;
    /// Without the lock: delivers the round taken and all records pending after it, taking
    /// `lock` for each further round.
    void deliverAll(platform::RecursiveLock& lock) noexcept;
    /// After a fork, in the child.
    void afterForkInChild() noexcept { turn_.afterForkInChild(); }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char_type* text, std::streamsize count) override;

private:
    struct Tap {
        LogManager::LogIndex index;
        RecordSink* pSink;
    };

    /// Collects `text` as the line `line`, which has all its fields but its place.
    void addLine(const LogRecord::Fields& line, std::string_view text) noexcept;
    /// Notes the start of a line at the text collected so far; false without memory.
    bool startLine() noexcept;
    /// Ends the open line, if any, before the text collected so far (without its line feed).
    void endLine(std::size_t end) noexcept;
    /// Under the lock, by the delivering thread: takes what is pending as its next round, or
    /// `own` (not collected) as the whole round.
    void takeRound(LogRecord::Fields* own = nullptr) noexcept;
    /// Gives one line's record to every sink of its channel.
    void deliver(LogRecord::Fields& line) noexcept;

    const LoggingInserter& inserter_;
    // Under the stream's lock:
    Vector<Tap> taps_;
    bool bTapsChanged_ = false;       ///< since the last round copied them
    Vector<LogRecord::Fields> lines_; ///< the last one is open while bInLine_
    bool bInLine_ = false;
    bool bDropping_ = false; ///< the line could not be noted: its text is dropped
    DeliveryTurn turn_;
    // The delivering thread's round:
    bool bFeedsItself_ = false;
    LogRecord::Fields* pOwnLine_ = nullptr; ///< the round's one line, when it was not collected
    std::string_view roundText_;
    Vector<Tap> deliveringTaps_;
    Vector<LogRecord::Fields> deliveringLines_;
    // Last, under the lock: a line of one thread alone finds the fields above on few lines.
    GatheringBuffer text_;
};

} // namespace Logging
} // namespace VOR
