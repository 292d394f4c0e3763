// The calling thread's identity as the library uses it, kept per thread (internal).
#pragma once

#include <cstdint>

namespace VOR {

/// What the library needs of the calling thread, asked of the system once per thread: its id
/// for ThreadID and the same id as decimal text for log line prefixes.
struct CurrentThread {
    std::uint32_t nId; ///< the operating system's thread id; 0 until first asked
    unsigned char nTextLength;
    char aText[11]; ///< nId in decimal digits, not terminated
};

/// The calling thread's record: one thread-local read once it is filled.
const CurrentThread& currentThread() noexcept;

} // namespace VOR
