/// @file
/// An interval timer on the system's high-resolution performance counter.
#pragma once

#include <vor/core/Export.h>

namespace VOR {
namespace Core {
namespace Util {

/// Measures the interval between startTimer() and stopTimer() (or the first getElapsedTime()).
class VOR_CORE_API SimpleTimer {
public:
    /// Not started.
    SimpleTimer();

    /// @name Measuring
    ///@{

    /// Starts a new interval (clears any stop).
    void startTimer();
    /// Closes the interval, started or not.
    void stopTimer();
    /// The interval in milliseconds (unit 0) or microseconds (unit 1), 0.0 for other units;
    /// -1.0 when never started or the system has no counter. Stops a running timer.
    double getElapsedTime(int unit);
    ///@}

private:
    long long getTimerFrequency();
    long long getTimerTick();

    long long nStartTick_;
    long long nStopTick_;
    long long nFrequency_;
    double dElapsed_;
    bool bStarted_;
    bool bStopped_;
};

} // namespace Util
} // namespace Core
} // namespace VOR
