/// @file
/// One destination of log text: its sink, its line filter and its lock.
#pragma once

#include <vor/core/Export.h>
#include <vor/core/memory/VORAllocator.h>

#include <iosfwd>
#include <ostream>

namespace VOR {
namespace platform {
class RecursiveLock;
} // namespace platform

namespace Logging {

class DebuggerOstream;
class LoggingInserter;
template <class Inserter>
class FilteringOStream;

/// A log sink with the filter that prefixes and indents its lines, and the lock that makes
/// one writer's text a unit. The sink name "cout" is the standard output, "debugger" the
/// debugger's output channel (see DebuggerOstream); any other name is a file path, opened
/// once and emptied here. A file that cannot be opened drops all text without a report.
///
/// Writers hold a LogStreamLocker around their writes and indentation changes.
class VOR_CORE_API LogStream {
public:
    /// @name Construction
    ///@{

    /// A stream to `sinkName`: "cout", "debugger" or a file path (opened and emptied here).
    explicit LogStream(const String& sinkName);
    /// Closes the file sink, writing out what its buffer still holds.
    ~LogStream();
    LogStream(const LogStream&) = delete;
    LogStream& operator=(const LogStream&) = delete;
    ///@}

    /// @name Writing (under a LogStreamLocker)
    ///@{

    /// The filtering text stream: all log text is written through it.
    std::ostream& ostr();
    /// The calling thread's indentation on this stream.
    void setIndent(int indent);
    /// The calling thread's indentation on this stream (0 until it sets one).
    int getIndent() const;
    ///@}

    /// @name Configuration (no lock needed)
    ///@{

    /// Adds LoggingInserter prefix item bits to those the stream has.
    void setPrefixItems(unsigned int items);
    ///@}

private:
    friend class LogStreamLocker;

    void release() noexcept;

    DebuggerOstream* pDebuggerStream_;
    std::ostream* pTarget_;
    std::ofstream* pFileStream_;
    FilteringOStream<LoggingInserter>* pFilter_;
    platform::RecursiveLock* pLock_;
    String sFileName_;
};

/// Holds a log stream's lock for its lifetime and flushes the stream when it lets go, so the
/// text is in the sink once the lock is released. The lock is recursive: nested lockers of one
/// stream on one thread are allowed. A locker made for a null stream does nothing.
class VOR_CORE_API LogStreamLocker {
public:
    /// Takes the stream's lock (waits while another thread holds it).
    explicit LogStreamLocker(LogStream* stream);
    /// Flushes the stream, then releases the lock.
    ~LogStreamLocker();
    LogStreamLocker(const LogStreamLocker&) = delete;
    LogStreamLocker& operator=(const LogStreamLocker&) = delete;

private:
    LogStream* pStream_;
    platform::RecursiveLock* pLock_;
};

} // namespace Logging
} // namespace VOR
