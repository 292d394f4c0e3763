/// @file
/// A text stream to the debugger's output channel.
#pragma once

#include <vor/core/Export.h>

#include <ostream>
#include <streambuf>

namespace VOR {
namespace Logging {

/// Sends each character on its own to the debugger's output channel, or drops it when no
/// debugger was attached when the buffer was made. Internal: reached through DebuggerOstream.
class DebuggerOutputStreambuf : public std::streambuf {
public:
    DebuggerOutputStreambuf();
    ~DebuggerOutputStreambuf() override;

protected:
    /// Always reports success, also when the character is dropped.
    int_type overflow(int_type c) override;
    /// Nothing to read: always end of file.
    int_type underflow() override;
    /// Nothing is buffered: always succeeds.
    int sync() override;

private:
    const bool bDebuggerPresent_;
};

/// An output text stream to the debugger. Whether a debugger is attached is decided once, at
/// construction: without one every character is dropped silently, for the stream's lifetime.
class VOR_CORE_API DebuggerOstream : private DebuggerOutputStreambuf, public std::ostream {
public:
    DebuggerOstream();
    ~DebuggerOstream() override;
};

} // namespace Logging
} // namespace VOR
