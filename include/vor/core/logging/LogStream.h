/// @file
/// One destination of log text: its sink, its line filter and its lock.
#pragma once

#include <vor/core/Export.h>
#include <vor/core/logging/LogManager.h>
#include <vor/core/logging/LoggingInserter.h>
#include <vor/core/memory/VORAllocator.h>

#include <ostream>

namespace VOR {
namespace Logging {

/// A log sink with the filter that prefixes and indents its lines, and the lock that makes
/// one writer's text a unit. The sink name "cout" is the standard output, "cerr" the standard
/// error (each locker's text in one write), "debugger" the debugger's output channel (see
/// DebuggerOstream); any other name is a file path, opened once, in text mode, and emptied
/// here unless the file options say to append; every write then goes to the file's end, so
/// that other streams and processes writing the same file lose no line. A file that cannot be
/// opened drops all text without a report, and so does a file sink once a write to it has
/// failed (a full disk, a pipe whose reader has gone). A host's LogSink receives each locker's
/// whole text. A failed write to "cout" or "cerr" loses that text only, and leaves std::cout
/// and std::cerr in the state the host had them; a write into a pipe whose reader has gone
/// raises no SIGPIPE.
///
/// Writers hold a LogStreamLocker around their writes and indentation changes. The text stream's
/// format state (flags, precision, width, fill) is the same at the start of every outermost
/// locker: what a writer's manipulators change is undone when its locker lets go, so it never
/// reaches another line. A host that sets the format on ostr() outside any locker sets that
/// base for all later text.
class VOR_CORE_API LogStream {
public:
    /// @name Construction
    ///@{

    /// Opens the sink named `sinkName` (see the class description).
    /// @throws std::bad_alloc when the memory hooks yield no memory; nothing is left open.
    explicit LogStream(const String& sinkName);
    /// Opens the sink named `sinkName`; a file as `options` say.
    /// @throws std::bad_alloc when the memory hooks yield no memory; nothing is left open.
    LogStream(const String& sinkName, const FileOptions& options);
    /// Writes into the host's `sink`, which must outlive the stream.
    /// @throws std::bad_alloc when the memory hooks yield no memory.
    explicit LogStream(LogSink& sink);
    /// Closes the sink; a file sink first writes out the text it still holds.
    ~LogStream();
    LogStream(const LogStream&) = delete;
    LogStream& operator=(const LogStream&) = delete;
    ///@}

    /// @name Writing (under a LogStreamLocker)
    ///@{

    /// The filtering text stream: all log text is written through it.
    /// @return the stream, valid for the log stream's lifetime
    std::ostream& ostr();
    /// Sets the calling thread's indentation on this stream, in blanks.
    /// @param indent the new indentation; zero or negative writes no blanks
    void setIndent(int indent);
    /// The calling thread's indentation on this stream.
    /// @return the indentation in blanks; 0 for a thread that never set one
    int getIndent() const;
    ///@}

    /// @name Configuration (no lock needed)
    ///@{

    /// Adds prefix items to those the stream has.
    /// @param items LoggingInserter::PrefixItem bits
    void setPrefixItems(unsigned int items);
    /// Asks a file sink to hold its text, writing it in large writes at the latest `milliseconds`
    /// after the release of its locker; 0 asks that each locker's text be in the operating
    /// system when its release returns (the default). The smallest interval asked holds, from
    /// the next locker on. Held text is kept in a file beside the log (see the README), so that
    /// it survives the end of the process. Other sinks ignore it.
    void setFlushInterval(unsigned int milliseconds);
    ///@}

private:
    friend class LogStreamLocker;
    friend struct LogStreamAccess; // the one-line statements
    class State;                   // the sink, the filter, the lock and the format state

    State* pState_;
};

/// Holds a log stream's lock for its lifetime and flushes the stream when it lets go: once the
/// destructor returns, the locker's text is in the sink (for a file, in the operating system,
/// so that it outlives a crash of the process). The lock is recursive: nested lockers of one
/// stream on one thread are allowed. A locker made for a null stream does nothing.
///
/// Threads that release lockers of one file stream at the same time share the system calls:
/// one thread writes the text of all of them while the others wait for that write.
///
/// A locker made with a channel names the channel (and level) of its lines for the prefix items
/// "channel" and "level"; a locker made with the stream alone gives its lines neither.
class VOR_CORE_API LogStreamLocker {
public:
    /// Takes the lock of `stream`, waiting while another thread holds it.
    /// @param stream the stream to lock, or null for a locker that does nothing
    explicit LogStreamLocker(LogStream* stream);
    /// Takes the lock of `stream` for lines of the channel `index`.
    /// @param stream the stream to lock, or null for a locker that does nothing
    /// @param index the channel; its name must outlive the locker
    LogStreamLocker(LogStream* stream, const LogManager::LogIndex& index);
    /// Takes the lock of `stream` for lines of the channel `index` at `level`.
    /// @param stream the stream to lock, or null for a locker that does nothing
    /// @param level the level of the lines
    /// @param index the channel; its name must outlive the locker
    LogStreamLocker(LogStream* stream, int level, const LogManager::LogIndex& index);
    /// Flushes the stream's text into its sink and releases the lock.
    ~LogStreamLocker();
    LogStreamLocker(const LogStreamLocker&) = delete;
    LogStreamLocker& operator=(const LogStreamLocker&) = delete;

private:
    void lock(const LoggingInserter::LineSource& source);

    LogStream* pStream_;
    LoggingInserter::LineSource previousSource_; ///< restored at release, for nested lockers
};

} // namespace Logging
} // namespace VOR
