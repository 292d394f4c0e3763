#include <vor/core/SimpleTimer.h>

#include "core/platform/Platform.h"

namespace VOR {
namespace Core {
namespace Util {

// Zero ticks and "no measurement" until written, so that copies of an unused timer are defined.
SimpleTimer::SimpleTimer()
    : nStartTick_(0), nStopTick_(0), nFrequency_(0), dElapsed_(-1.0), bStarted_(false),
      bStopped_(false) {}

void SimpleTimer::startTimer() {
    nStartTick_ = getTimerTick();
    bStarted_ = true;
    bStopped_ = false;
}

void SimpleTimer::stopTimer() {
    nStopTick_ = getTimerTick();
    bStopped_ = true;
}

double SimpleTimer::getElapsedTime(int unit) {
    nFrequency_ = getTimerFrequency();
    dElapsed_ = -1.0;
    const double scale = unit == 0 ? 1000.0 : unit == 1 ? 1000000.0 : 0.0;
    if (nFrequency_ == 0 || !bStarted_) {
        return dElapsed_;
    }
    if (!bStopped_) {
        stopTimer();
    }
    dElapsed_ =
        (scale / static_cast<double>(nFrequency_)) * static_cast<double>(nStopTick_ - nStartTick_);
    return dElapsed_;
}

long long SimpleTimer::getTimerFrequency() {
    return platform::performanceFrequency();
}

long long SimpleTimer::getTimerTick() {
    return platform::performanceCounter();
}

} // namespace Util
} // namespace Core
} // namespace VOR
