#include <vor/core/logging/LogStream.h>

#include <vor/core/logging/DebuggerStream.h>
#include <vor/core/logging/LoggingInserter.h>
#include <vor/core/memory/VORMemory.h>
#include <vor/core/utility/SharedPtr.h>

#include "core/logging/FileSink.h"
#include "core/logging/FilteringStream.h"
#include "core/platform/Platform.h"
#include "core/platform/SpinWait.h"

#include <iostream> // the "cout" sink: the only library source that includes it
#include <optional>

namespace VOR {
namespace Logging {

/// Everything a log stream owns. Members are destroyed in reverse order: the filter, the sink
/// (a file sink writes out what it still holds and closes), the name, the lock.
class LogStream::State {
public:
    explicit State(const String& sinkName) : sName_(sinkName), filter_(openSink()) {}

    FilteringOStream<LoggingInserter>& filter() { return filter_; }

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
    std::ostream& openSink() {
        if (sName_ == "cout")
            return std::cout;
        if (sName_ == "debugger")
            return debugger_.emplace();
        return file_.emplace(sName_).text();
    }

    platform::RecursiveLock lock_;
    int nDepth_ = 0; ///< lockers of the thread that holds lock_
    String sName_;
    std::optional<DebuggerOstream> debugger_;
    std::optional<FileSink> file_;
    FilteringOStream<LoggingInserter> filter_;
};

LogStream::LogStream(const String& sinkName)
    : pState_(new (GENERAL_MEMORY, __FILE__, __LINE__) State(sinkName)) {}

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

LogStreamLocker::LogStreamLocker(LogStream* stream) : pStream_(stream) {
    if (pStream_)
        pStream_->pState_->lock();
}

LogStreamLocker::~LogStreamLocker() {
    if (!pStream_)
        return;
    pStream_->pState_->unlock();
    pStream_ = nullptr;
}

} // namespace Logging
} // namespace VOR
