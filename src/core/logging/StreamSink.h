// Where a log stream's filtered text goes: a file, a host's LogSink, a standard stream or the
// debugger (internal). The stream owns one and tells it when a locker takes and leaves the lock.
#pragma once

#include <vor/core/logging/LogManager.h>
#include <vor/core/memory/VORAllocator.h>
#include <vor/core/utility/SharedPtr.h>

#include "core/platform/Platform.h"

#include <memory>
#include <streambuf>
#include <string_view>

namespace VOR {
namespace Logging {

/// A log stream's sink. The stream's lock guards the sink's text; the sink's other work (a file
/// write, a host's call) may run outside it, and then the sink says how it meets a fork.
class StreamSink {
public:
    virtual ~StreamSink() = default;

    /// The buffer the stream's filter writes into, under the stream's lock.
    virtual std::streambuf& text() noexcept = 0;
    /// Whether the sink has failed for good: it then drops all text, and the stream's text stream
    /// stays bad. A sink that loses one text only (a full standard stream, a host that threw)
    /// has not failed: the stream's next text is offered again.
    virtual bool failed() const noexcept { return false; }
    /// Whether the sink drops all its text (a channel that has only record sinks): the stream
    /// then spares the line filter's work.
    virtual bool dropsText() const noexcept { return false; }
    /// Whether a thread that finds the stream's lock held spins for a while before it sleeps.
    /// Sleeping at once keeps the lock and the stream's state with the thread that runs; a sink
    /// whose lockers wait for a write after they let go has its waiters spin, so that their
    /// text joins the write being gathered instead of waiting for a wake-up. Asked again at each
    /// outermost locker's start, under the lock.
    virtual bool waitersSpin() const noexcept { return false; }
    /// The calling thread's outermost locker has just taken the stream's lock.
    virtual void lockTaken() noexcept {}
    /// A locker of the calling thread lets go of the stream's `lock`, which the sink unlocks after
    /// handing the locker's text on. `outermost`: the thread holds no other locker of the stream.
    /// Returns false when the text may be lost because the sink failed.
    virtual bool lockLeaving(platform::RecursiveLock& lock, bool outermost) noexcept = 0;
    /// Asks the sink to hold its text up to `milliseconds` (0: each locker's text at once); only
    /// a file holds text, the other sinks ignore it.
    virtual void askFlushInterval(unsigned int /*milliseconds*/) noexcept {}

    /// @name Fork (see ForkParticipant): under the stream's lock before the fork, and after it.
    ///@{
    virtual void prepareFork() noexcept {}
    virtual void afterForkInParent() noexcept {}
    virtual void afterForkInChild() noexcept {}
    ///@}
};

using StreamSinkPointer = std::unique_ptr<StreamSink, VORDeleter<StreamSink>>;

/// Whether `sinkName` names a file: any name but "cout", "cerr" and "debugger".
bool namesFile(const String& sinkName) noexcept;
/// The sink that `sinkName` names: "cout", "cerr", "debugger" or a file path.
/// @throws std::bad_alloc when the memory hooks yield no memory; nothing is left open.
StreamSinkPointer makeStreamSink(const String& sinkName, const FileOptions& options);
/// Writes `text` to the process's standard error in one piece, raising no SIGPIPE: for text
/// that has nowhere else to go.
void writeToStandardError(std::string_view text) noexcept;
/// A host sink that drops all text, for channels that have only record sinks.
LogSink& discardingSink() noexcept;
/// A sink that hands each outermost locker's text to the host's `sink`.
/// @throws std::bad_alloc when the memory hooks yield no memory.
StreamSinkPointer makeHostStreamSink(LogSink& sink);

} // namespace Logging
} // namespace VOR
