#include <vor/core/logging/LogStream.h>

#include <vor/core/logging/DebuggerStream.h>
#include <vor/core/logging/LoggingInserter.h>
#include <vor/core/memory/VORMemory.h>
#include <vor/core/utility/SharedPtr.h>

#include "core/logging/FileSink.h"
#include "core/logging/FilteringStream.h"
#include "core/logging/ForkHandlers.h"
#include "core/logging/HostSinkBuffer.h"
#include "core/platform/Platform.h"
#include "core/platform/SpinWait.h"

#include <cstddef>
#include <iostream> // the "cout" and "cerr" sinks: the only library source that includes it
#include <optional>

namespace VOR {
namespace Logging {
namespace {

/// The "cerr" sink: each locker's text in one write, so that lines of several threads, and
/// of other writers to standard error, do not mix within a line.
class StandardErrorSink final : public LogSink {
public:
    void write(const char* text, std::size_t size) override {
        std::cerr.write(text, static_cast<std::streamsize>(size));
        std::cerr.flush();
    }
};

LogSink& standardError() {
    static StandardErrorSink sink;
    return sink;
}

} // namespace

/// Everything a log stream owns. Members are destroyed in reverse order: the fork handlers'
/// hold, the filter, the sink (a file sink writes out what it still holds and closes), the
/// name, the lock.
///
/// Invariants:
/// - lock_ guards the filter with its inserter, nDepth_ and the sink's text (the put area of a
///   file sink, the buffer of a host sink's stream).
/// - Writers never take the stream's lock: the write of a file sink needs only the sink's own
///   claim (FileSink.h). So a thread may wait in commit() while it holds the lock, and the
///   write it waits for comes all the same: unlock() under an outer locker of the same thread,
///   and the file sink itself, which commits while the holder is formatting when the ring is
///   nearly full (overflow()) or a rotation mark is still open (seal()). They commit without
///   gathering: the holder they would wait for is themselves.
/// - A file sink's lock phase is odd while a locker holds the lock: only the outermost locker
///   (nDepth_ going from 0 to 1) calls lockTaken(), and only the outermost unlock() calls
///   lockLeaving(), after its last seal(). The sink checks both. The relock that marks a
///   failed sink's stream bad puts no text and is no locker: the phase stays even.
/// - Fork: the handlers (forkHold_) take lock_ before the fork, then the file sink's right to
///   write, the sink's writers holding no stream's lock. The child takes lock_ again as often
///   as the forking thread held it, which nDepth_ tells: the handlers read it holding lock_.
/// - Members are built in the order they are declared, whatever the order of the initializers:
///   filter_'s initializer reads sName_ and builds debugger_, file_ or host_, and forkHold_
///   refers to lock_, nDepth_ and file_. Moving one of them below compiles without a warning,
///   so the constructor checks the order.
class LogStream::State {
public:
    State(const String& sinkName, const FileOptions& options);
    explicit State(LogSink& sink) : host_(std::in_place, sink), filter_(host_->text()) {}

    FilteringOStream<LoggingInserter>& filter() { return filter_; }
    FileSink* fileSink() { return file_ ? &*file_ : nullptr; }

    // Held for about a microsecond per line: a thread that has to wait spins first. What the
    // last holder changed is asked for at once, before the writer's text needs it.
    void lock() {
        platform::lockSpinning(lock_);
        if (nDepth_++ == 0 && file_) {
            filter_.prefetchForWriting();
            file_->lockTaken();
        }
    }

    // The text goes to the file sink's writers before the lock is let go, and the wait for its
    // write comes after, so that other threads add their text meanwhile and one write carries
    // it all. Under an outer locker of the same thread the lock is still held while waiting,
    // which is as safe: the writers never take the stream's lock.
    void unlock() {
        const bool outermost = --nDepth_ == 0;
        if (host_) {
            if (outermost) {
                host_->deliver();
                filter_.clear(); // a text lost to a failure does not stop the later ones
            }
            lock_.unlock();
            return;
        }
        if (!file_) {
            filter_.flush();
            lock_.unlock();
            return;
        }
        const std::uint64_t ticket = file_->seal();
        if (outermost)
            file_->lockLeaving();
        lock_.unlock();
        if (!file_->commit(ticket, outermost)) {
            // The write error of a sink puts its text stream into the bad state for good.
            std::lock_guard<platform::RecursiveLock> relock(lock_);
            filter_.setstate(std::ios::badbit);
        }
    }

private:
    std::ostream& openSink(const FileOptions& options) {
        if (sName_ == "cout")
            return std::cout;
        if (sName_ == "cerr")
            return host_.emplace(standardError()).text();
        if (sName_ == "debugger")
            return debugger_.emplace();
        return file_.emplace(sName_, options).text();
    }

    platform::RecursiveLock lock_;
    int nDepth_ = 0; ///< lockers of the thread that holds lock_
    String sName_;
    std::optional<DebuggerOstream> debugger_;
    std::optional<FileSink> file_;
    std::optional<HostSinkBuffer> host_;
    FilteringOStream<LoggingInserter> filter_;
    ForkHold forkHold_{lock_, nDepth_, file_}; ///< last: in the fork handlers' list once built
};

inline LogStream::State::State(const String& sinkName, const FileOptions& options)
    : sName_(sinkName), filter_(openSink(options)) {
    // State is not standard-layout, where offsetof is conditionally supported: GCC and Clang
    // give the offsets of its members all the same.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    constexpr std::size_t filter = offsetof(State, filter_);
    constexpr std::size_t hold = offsetof(State, forkHold_);
    static_assert(offsetof(State, sName_) < filter && offsetof(State, debugger_) < filter &&
                      offsetof(State, file_) < filter && offsetof(State, host_) < filter &&
                      offsetof(State, lock_) < hold && offsetof(State, nDepth_) < hold &&
                      offsetof(State, file_) < hold,
                  "members are built before the initializers that read them");
#pragma GCC diagnostic pop
}

LogStream::LogStream(const String& sinkName) : LogStream(sinkName, FileOptions()) {}

LogStream::LogStream(const String& sinkName, const FileOptions& options)
    : pState_(new (GENERAL_MEMORY, __FILE__, __LINE__) State(sinkName, options)) {}

LogStream::LogStream(LogSink& sink)
    : pState_(new (GENERAL_MEMORY, __FILE__, __LINE__) State(sink)) {}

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
    if (FileSink* sink = pState_->fileSink())
        sink->askFlushInterval(milliseconds);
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
