// What a log stream owns: its sink, its filter, its lock and its format state (internal; the
// one-line statements reach it too).
#pragma once

#include <vor/core/logging/LogStream.h>
#include <vor/core/logging/LoggingInserter.h>

#include "core/logging/FilteringStream.h"
#include "core/logging/ForkHandlers.h"
#include "core/logging/NumberText.h"
#include "core/logging/RecordCollector.h"
#include "core/logging/StreamSink.h"
#include "core/platform/CacheLines.h"
#include "core/platform/Platform.h"

#include <atomic>
#include <ios>
#include <memory>

namespace VOR {
namespace Logging {

/// A text stream's format state: what a manipulator changes for more than one insertion.
struct FormatState {
    std::ios_base::fmtflags flags;
    std::streamsize precision;
    std::streamsize width;
    char fill;

    static FormatState of(const std::ios& stream) {
        return {stream.flags(), stream.precision(), stream.width(), stream.fill()};
    }
    void applyTo(std::ios& stream) const {
        stream.flags(flags);
        stream.precision(precision);
        stream.width(width);
        stream.fill(fill);
    }
    friend bool operator==(const FormatState& a, const FormatState& b) {
        return a.flags == b.flags && a.precision == b.precision && a.width == b.width &&
               a.fill == b.fill;
    }
};

/// Invariants:
/// - lock_ guards the filter with its inserter, nDepth_, base_, the sink's text and the record
///   collector (but the round its delivering thread runs outside the lock).
/// - Each outermost locker starts from base_ and leaves the filter in it: base_ is the filter's
///   format state outside any locker, so a host that sets it there sets the base. The
///   statements, which format before they take the lock, read it from sharedBase_.
/// - A sink's writers never take the stream's lock (StreamSink::lockLeaving), so a thread may
///   wait for them while it holds the lock.
/// - Fork: the handlers take lock_ before the fork, then the sink finishes its work outside
///   the lock. The child takes lock_ again as often as the forking thread held it, which
///   nDepth_ tells: the handlers read it holding lock_.
class VOR_CORE_NO_EXPORT LogStream::State final : public ForkParticipant {
public:
    explicit State(StreamSinkPointer sink);
    ~State();

    FilteringOStream<LoggingInserter>& filter() noexcept { return filter_; }
    StreamSink& sink() noexcept { return *sink_; }
    void lock() noexcept;
    void unlock() noexcept;
    /// The base format state, read without the lock. Inline: a statement compares it at once,
    /// and a copy stored by a call would be read back slowly.
    FormatState base() const noexcept {
        return {sharedBase_.flags.load(std::memory_order_relaxed),
                sharedBase_.precision.load(std::memory_order_relaxed),
                sharedBase_.width.load(std::memory_order_relaxed),
                sharedBase_.fill.load(std::memory_order_relaxed)};
    }
    /// Whether a record sink was ever added, read without the lock.
    bool hasRecordSinks() const noexcept {
        return bHasRecordSinks_.load(std::memory_order_relaxed);
    }
    /// Whether the stream's text goes to its record sinks alone, read without the lock.
    bool takesRecordsOnly() const noexcept { return bDropsText_ && hasRecordSinks(); }
    /// For a stream that takes records only: hands `text`, one whole line without its line
    /// feed, to the record sinks as an outermost locker would, with the fields `line` has but
    /// its indentation and place (RecordCollector::handOverLine()). False, with nothing done,
    /// when the calling thread holds the lock already: the line then belongs in the text of
    /// its outer locker.
    bool handOverRecordLine(LogRecord::Fields& line, std::string_view text) noexcept;
    /// The channel's records go to `sink` too. Takes the lock.
    /// @throws std::bad_alloc when there is no memory for it
    void addRecordSink(const LogManager::LogIndex& index, RecordSink& sink);
    /// The channel `id` gives `sink` no more records; returns when no call into it from this
    /// stream is under way (unless the caller is that call). Takes the lock.
    void removeRecordSink(std::uint32_t id, RecordSink& sink) noexcept;

    bool tryHoldForFork() noexcept override;
    void abandonHoldForFork() noexcept override;
    void prepareFork() noexcept override;
    void afterForkInParent() noexcept override;
    void afterForkInChild() noexcept override;

private:
    /// Under the outermost locker: a format state that a host set outside any locker becomes
    /// the base.
    void takeBase() noexcept;
    void shareBase() noexcept;

    platform::RecursiveLock lock_;
    // Threads that come for the lock take its line: what the holder writes lies beyond its line
    // pair (one line of padding only: lines of 4 threads took 15 to 25 % longer).
    [[maybe_unused]] char aLockLinePadding_[platform::kLinePair - sizeof(platform::RecursiveLock)];
    /// StreamSink::waitersSpin() at the last outermost locker; read without the lock.
    std::atomic<bool> bWaitersSpin_;
    const bool bDropsText_; ///< StreamSink::dropsText()
    int nDepth_ = 0;        ///< lockers of the thread that holds lock_
    StreamSinkPointer sink_;
    FilteringOStream<LoggingInserter> filter_;
    std::unique_ptr<RecordCollector, VORDeleter<RecordCollector>> records_; ///< made by the
                                                                            ///< first record sink
    std::atomic<bool> bHasRecordSinks_{false};
    FormatState base_;
    struct {
        std::atomic<std::ios_base::fmtflags> flags;
        std::atomic<std::streamsize> precision;
        std::atomic<std::streamsize> width;
        std::atomic<char> fill;
    } sharedBase_;
};

/// The state of a stream, for the statements.
struct LogStreamAccess {
    static LogStream::State& state(LogStream& stream) noexcept { return *stream.pState_; }
};

} // namespace Logging
} // namespace VOR
