#include <vor/core/logging/LogStream.h>

#include <vor/core/logging/LoggingInserter.h>
#include <vor/core/memory/VORMemory.h>
#include <vor/core/utility/SharedPtr.h>

#include "core/logging/LogStreamState.h"

#include <mutex>

namespace VOR {
namespace Logging {

LogStream::State::State(StreamSinkPointer sink)
    : bWaitersSpin_(sink->waitersSpin()), bDropsText_(sink->dropsText()), sink_(std::move(sink)),
      filter_(&sink_->text()) {
    imbueNumberText(filter_);
    base_ = FormatState::of(filter_);
    shareBase();
    joinForkHandlers();
}

LogStream::State::~State() {
    leaveForkHandlers();
}

// What the last holder changed is asked for at once, before the writer's text needs it.
void LogStream::State::lock() noexcept {
    if (bWaitersSpin_.load(std::memory_order_relaxed))
        lock_.lockSpinning();
    else
        lock_.lock();
    platform::prefetchLinesToWrite(&nDepth_);
    if (nDepth_++ == 0) {
        filter_.prefetchForWriting();
        takeBase();
        sink_->lockTaken();
        // Written only when changed, since the waiters read it (a file that starts holding).
        if (const bool spin = sink_->waitersSpin();
            spin != bWaitersSpin_.load(std::memory_order_relaxed))
            bWaitersSpin_.store(spin, std::memory_order_relaxed);
    }
}

void LogStream::State::takeBase() noexcept {
    const FormatState base = FormatState::of(filter_);
    if (!(base == base_)) {
        base_ = base;
        shareBase();
    }
}

// The line goes past the filter, whose text would be dropped, and past the locker's line
// source: the lock is held only to collect the record.
bool LogStream::State::handOverRecordLine(LogRecord::Fields& line, std::string_view text) noexcept {
    lock_.lock();
    if (nDepth_ != 0) {
        lock_.unlock();
        return false;
    }
    takeBase();
    const bool deliverRecords = records_->handOverLine(line, text);
    sink_->lockLeaving(lock_, true); // a sink that drops its text has no write to fail
    if (deliverRecords)
        records_->deliverAll(lock_);
    return true;
}

void LogStream::State::unlock() noexcept {
    const bool outermost = --nDepth_ == 0;
    bool deliverRecords = false;
    if (outermost) {
        // Written only when changed: the statements, which hand over text without touching the
        // format, then leave the stream's lines to be shared by the threads that read them.
        if (!(FormatState::of(filter_) == base_))
            base_.applyTo(filter_);
        if (!filter_.good() && !sink_->failed())
            filter_.clear(); // a text lost to a failure does not stop the later ones
        deliverRecords = records_ && records_->lockLeaving();
    }
    if (!sink_->lockLeaving(lock_, outermost)) {
        // The write error of a sink puts its text stream into the bad state for good.
        std::lock_guard<platform::RecursiveLock> relock(lock_);
        filter_.setstate(std::ios::badbit);
    }
    // After the sink's text: a record sink learns of a line once the line is in its sink.
    if (deliverRecords)
        records_->deliverAll(lock_);
}

void LogStream::State::addRecordSink(const LogManager::LogIndex& index, RecordSink& sink) {
    std::lock_guard<platform::RecursiveLock> guard(lock_);
    if (!records_) {
        records_.reset(new (GENERAL_MEMORY, __FILE__, __LINE__)
                           RecordCollector(filter_.inserter()));
        filter_.setTee(records_.get(), sink_->dropsText());
        bHasRecordSinks_.store(true, std::memory_order_relaxed);
    }
    records_->add(index, sink);
}

void LogStream::State::removeRecordSink(std::uint32_t id, RecordSink& sink) noexcept {
    std::lock_guard<platform::RecursiveLock> guard(lock_);
    if (records_)
        records_->remove(id, sink, lock_);
}

void LogStream::State::shareBase() noexcept {
    sharedBase_.flags.store(base_.flags, std::memory_order_relaxed);
    sharedBase_.precision.store(base_.precision, std::memory_order_relaxed);
    sharedBase_.width.store(base_.width, std::memory_order_relaxed);
    sharedBase_.fill.store(base_.fill, std::memory_order_relaxed);
}

bool LogStream::State::tryHoldForFork() noexcept {
    return lock_.try_lock();
}

void LogStream::State::abandonHoldForFork() noexcept {
    lock_.unlock();
}

void LogStream::State::prepareFork() noexcept {
    sink_->prepareFork();
}

void LogStream::State::afterForkInParent() noexcept {
    sink_->afterForkInParent();
    lock_.unlock();
}

// The forking thread keeps the stream locks it held before the fork: it may fork while it
// writes. Nothing else of the parent's threads is left in the child.
void LogStream::State::afterForkInChild() noexcept {
    sink_->afterForkInChild();
    if (records_)
        records_->afterForkInChild();
    lock_.unlockInForkChild();
    for (int depth = 0; depth < nDepth_; ++depth)
        lock_.lock();
}

LogStream::LogStream(const String& sinkName) : LogStream(sinkName, FileOptions()) {}

LogStream::LogStream(const String& sinkName, const FileOptions& options)
    : pState_(new (GENERAL_MEMORY, __FILE__, __LINE__) State(makeStreamSink(sinkName, options))) {}

LogStream::LogStream(LogSink& sink)
    : pState_(new (GENERAL_MEMORY, __FILE__, __LINE__) State(makeHostStreamSink(sink))) {}

LogStream::~LogStream() {
    VORDeleter<State>()(pState_);
}

std::ostream& LogStream::ostr() {
    return pState_->filter();
}

void LogStream::setIndent(int indent) {
    pState_->filter().inserter().setIndent(indent);
}

int LogStream::getIndent() const {
    return pState_->filter().inserter().getIndent();
}

void LogStream::setPrefixItems(unsigned int items) {
    pState_->filter().inserter().setPrefixItems(items);
}

void LogStream::setFlushInterval(unsigned int milliseconds) {
    pState_->sink().askFlushInterval(milliseconds);
}

LogStreamLocker::LogStreamLocker(LogStream* stream) : pStream_(stream) {
    lock({});
}

LogStreamLocker::LogStreamLocker(LogStream* stream, const LogManager::LogIndex& index)
    : pStream_(stream) {
    lock({index.name, 0, false});
}

LogStreamLocker::LogStreamLocker(LogStream* stream, int level, const LogManager::LogIndex& index)
    : pStream_(stream) {
    lock({index.name, level, true});
}

void LogStreamLocker::lock(const LoggingInserter::LineSource& source) {
    if (!pStream_)
        return;
    pStream_->pState_->lock();
    previousSource_ = pStream_->pState_->filter().inserter().exchangeLineSource(source);
}

LogStreamLocker::~LogStreamLocker() {
    if (!pStream_)
        return;
    pStream_->pState_->filter().inserter().exchangeLineSource(previousSource_);
    pStream_->pState_->unlock();
    pStream_ = nullptr;
}

} // namespace Logging
} // namespace VOR
