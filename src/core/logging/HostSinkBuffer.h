// The buffer of a log stream whose text goes to a LogSink (internal).
#pragma once

#include <vor/core/logging/LogSink.h>
#include <vor/core/memory/VORAllocator.h>

#include <ostream>
#include <streambuf>

namespace VOR {
namespace Logging {

/// Collects a locker's text and hands it to the sink in one call when the outermost locker lets
/// go. The stream's lock guards everything here, and is held during the call.
class HostSinkBuffer final : public std::streambuf {
public:
    explicit HostSinkBuffer(LogSink& sink) : sink_(sink), text_(this) {}
    HostSinkBuffer(const HostSinkBuffer&) = delete;
    HostSinkBuffer& operator=(const HostSinkBuffer&) = delete;

    /// A text stream over this buffer.
    std::ostream& text() noexcept { return text_; }
    /// Gives the text collected so far to the sink. Not again while the sink's call runs: text
    /// the sink writes to its own stream waits for the next delivery. What the sink throws is
    /// dropped with the text.
    void deliver() noexcept;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char_type* text, std::streamsize count) override;

private:
    LogSink& sink_;
    Vector<char> pending_;    ///< text not yet delivered
    Vector<char> delivering_; ///< the text of the call under way; its storage is kept
    bool bDelivering_ = false;
    std::ostream text_;
};

} // namespace Logging
} // namespace VOR
