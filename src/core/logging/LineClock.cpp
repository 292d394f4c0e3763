#include "core/logging/LineClock.h"

#include "core/platform/Platform.h"

#include <atomic>
#include <cstdint>

namespace VOR {
namespace Logging {
namespace {

using Clock = std::chrono::system_clock;
using Nanoseconds = std::chrono::nanoseconds;

/// How long a thread counts on from one reading of the system clock.
constexpr double kAnchorLife = 1e6; // nanoseconds
/// The longest a reading of the system clock may take (between the counts around it) for it to
/// anchor the count: a thread preempted meanwhile does not know when the reading was made.
constexpr double kLongestReading = 2e3; // nanoseconds

/// The counter's plausible rates: 50 MHz to 20 GHz.
constexpr double kShortestTick = 0.05, kLongestTick = 20.0; // nanoseconds per tick

/// A reading of the system clock and the count at which it was made (ticks 0: none yet).
struct Anchor {
    unsigned long long nTicks = 0;
    std::int64_t nNanoseconds = 0;
};

thread_local Anchor tAnchor;
/// The counter's rate as the last anchors of any thread measured it (0: not yet).
std::atomic<double> gNanosecondsPerTick{0.0};

Clock::time_point atNanoseconds(std::int64_t nanoseconds) {
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(Nanoseconds(nanoseconds)));
}

/// Reads the system clock, and anchors the thread's count at the reading when it was quick
/// enough to know its count. Two anchors half a millisecond apart or more measure the counter's
/// rate; a measure beyond any processor's (a step of the system clock, a jump of the counter) is
/// dropped.
Clock::time_point reanchor(Anchor& anchor, double rate) noexcept {
    const unsigned long long before = platform::invariantTicks();
    const Clock::time_point now = Clock::now();
    const unsigned long long after = platform::invariantTicks();
    const double span = static_cast<double>(after - before);
    if (rate > 0.0 && span * rate > kLongestReading)
        return now;
    const std::int64_t nanoseconds =
        std::chrono::duration_cast<Nanoseconds>(now.time_since_epoch()).count();
    const unsigned long long ticks = before + (after - before) / 2;
    if (anchor.nTicks != 0 && ticks > anchor.nTicks && nanoseconds > anchor.nNanoseconds) {
        const double elapsed = static_cast<double>(nanoseconds - anchor.nNanoseconds);
        const double counted = static_cast<double>(ticks - anchor.nTicks);
        if (elapsed < kAnchorLife / 2)
            return now; // too close to the anchor to measure the rate: it stays
        const double measured = elapsed / counted;
        if (measured >= kShortestTick && measured <= kLongestTick && 250.0 * span < counted)
            gNanosecondsPerTick.store(measured, std::memory_order_relaxed);
    }
    anchor = {ticks, nanoseconds};
    return now;
}

} // namespace

Clock::time_point lineTime() noexcept {
    static const bool counter = platform::hasInvariantTicks();
    if (!counter)
        return Clock::now();
    Anchor& anchor = tAnchor;
    const double rate = gNanosecondsPerTick.load(std::memory_order_relaxed);
    const unsigned long long ticks = platform::invariantTicks();
    // A count below the anchor (another core's counter, a restored machine) wraps to a large
    // interval and reads the clock again.
    const double counted = static_cast<double>(ticks - anchor.nTicks) * rate;
    if (anchor.nTicks != 0 && rate > 0.0 && counted < kAnchorLife)
        return atNanoseconds(anchor.nNanoseconds + static_cast<std::int64_t>(counted));
    return reanchor(anchor, rate);
}

} // namespace Logging
} // namespace VOR
