/// @file
/// The interface through which a host receives a channel's log text.
#pragma once

#include <vor/core/Export.h>

#include <cstddef>

namespace VOR {
namespace Logging {

/// A destination of log text that the host implements, for example to show the lines in its
/// window or to forward them to its own logger. Given to a channel with
/// LogManager::configureChannel (ChannelSettings::hostSink).
///
/// The library calls write() once for each locker's whole text (for a VOR_LOG statement, its
/// line), in the order the stream's lock was taken, and never twice at the same time for one
/// sink: every channel given the same sink shares one stream, and one thread at a time
/// delivers its texts. The call comes after the stream's lock is let go, so write() may log to
/// any channel.
///
/// The host owns the sink. It must stay alive until the library is stopped
/// (VOR::Core::Library::terminate, or LogManager::terminate), also after its channel was given
/// another sink: a thread may still be writing through the old one.
class VOR_CORE_API LogSink {
public:
    virtual ~LogSink();

    /// Receives one locker's text: prefixed, indented lines, each with its line feed.
    /// An exception thrown here does not leave the logging statement: that text is dropped, and
    /// the next text is offered again. Text that this call writes to its own channel is
    /// delivered in a call of its own right after it returns; what it writes there during that
    /// call goes to standard error, so that a sink that logs on every call does not feed itself
    /// for ever.
    /// @param text the characters, not NUL-terminated; valid only during the call
    /// @param size the number of characters, never 0
    virtual void write(const char* text, std::size_t size) = 0;
};

} // namespace Logging
} // namespace VOR
