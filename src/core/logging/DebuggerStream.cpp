/*
 * Sends stream output to an attached debugger one character at a time, as overflow() receives it.
 * The debugger check happens once, at construction, so one attached later gets nothing from an
 * existing stream.
 */
#include <vor/core/logging/DebuggerStream.h>

#include "core/platform/Platform.h"

namespace VOR {
namespace Logging {

DebuggerOutputStreambuf::DebuggerOutputStreambuf()
    : bDebuggerPresent_(platform::debuggerPresent()) {}

DebuggerOutputStreambuf::~DebuggerOutputStreambuf() = default;

DebuggerOutputStreambuf::int_type DebuggerOutputStreambuf::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return sync();
    if (bDebuggerPresent_) {
        const char text[2] = {traits_type::to_char_type(c), '\0'};
        platform::debuggerOutput(text);
    }
    // Returned even when no debugger is present, so the stream does not enter a failed state over
    // dropped text.
    return c;
}

DebuggerOutputStreambuf::int_type DebuggerOutputStreambuf::underflow() {
    return traits_type::eof();
}

int DebuggerOutputStreambuf::sync() {
    return 0;
}

DebuggerOstream::DebuggerOstream() : std::ostream(this) {}

DebuggerOstream::~DebuggerOstream() = default;

} // namespace Logging
} // namespace VOR
