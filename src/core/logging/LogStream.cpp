#include <vor/core/logging/LogStream.h>

#include <vor/core/logging/DebuggerStream.h>
#include "core/logging/FilteringStream.h"
#include <vor/core/logging/LoggingInserter.h>
#include <vor/core/memory/VORMemory.h>
#include <vor/core/utility/SharedPtr.h>

#include "core/platform/Platform.h"

#include <fstream>
#include <iostream> // the "cout" sink: the only library source that includes it

namespace VOR {
namespace Logging {
namespace {

using LogFilter = FilteringOStream<LoggingInserter>;

template <class T>
void destroy(T*& p) noexcept {
    VORDeleter<T>()(p);
    p = nullptr;
}

} // namespace

LogStream::LogStream(const String& sinkName)
    : pDebuggerStream_(nullptr), pTarget_(nullptr), pFileStream_(nullptr), pFilter_(nullptr),
      pLock_(nullptr), sFileName_(sinkName) {
    try {
        pLock_ = new (GENERAL_MEMORY, __FILE__, __LINE__) platform::RecursiveLock;
        if (sFileName_ == "cout") {
            pTarget_ = &std::cout;
        } else if (sFileName_ == "debugger") {
            pDebuggerStream_ = new (GENERAL_MEMORY, __FILE__, __LINE__) DebuggerOstream;
            pTarget_ = pDebuggerStream_;
        } else {
            // Text mode, truncating; a file that cannot be opened leaves the stream failed,
            // and the filter then drops all text written to it.
            pFileStream_ = new (GENERAL_MEMORY, __FILE__, __LINE__)
                std::ofstream(sFileName_.c_str(), std::ios::out | std::ios::trunc);
            pTarget_ = pFileStream_;
        }
        pFilter_ = new (GENERAL_MEMORY, __FILE__, __LINE__) LogFilter(*pTarget_);
    } catch (...) {
        release();
        throw;
    }
}

LogStream::~LogStream() {
    release();
}

// The sinks go first (closing the file writes out its buffer), then the filter over them, the
// name and last the lock. The filter never touches its destination while it is destroyed.
void LogStream::release() noexcept {
    destroy(pDebuggerStream_);
    destroy(pFileStream_);
    pTarget_ = nullptr;
    destroy(pFilter_);
    String().swap(sFileName_);
    destroy(pLock_);
}

std::ostream& LogStream::ostr() {
    return *pFilter_;
}

void LogStream::setIndent(int indent) {
    pFilter_->inserter().setIndent(indent);
}

int LogStream::getIndent() const {
    return pFilter_->inserter().getIndent();
}

void LogStream::setPrefixItems(unsigned int items) {
    pFilter_->inserter().setPrefixItems(items);
}

LogStreamLocker::LogStreamLocker(LogStream* stream)
    : pStream_(stream), pLock_(stream ? stream->pLock_ : nullptr) {
    if (pLock_)
        pLock_->lock();
}

LogStreamLocker::~LogStreamLocker() {
    if (!pLock_)
        return;
    pStream_->ostr().flush();
    pLock_->unlock();
    pLock_ = nullptr;
}

} // namespace Logging
} // namespace VOR
