// The time of a log line for its record (internal).
#pragma once

#include <chrono>

namespace VOR {
namespace Logging {

/// The system clock's time now, to within a few microseconds, at a fraction of the cost of
/// asking the system: where the processor has an invariant counter, each thread reads the
/// system clock at most once a millisecond and counts on from that reading with the counter.
/// A step of the system clock reaches the lines within a millisecond. Elsewhere, the system
/// clock itself.
std::chrono::system_clock::time_point lineTime() noexcept;

} // namespace Logging
} // namespace VOR
