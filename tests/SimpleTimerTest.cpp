#include <vor/core/SimpleTimer.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using VOR::Core::Util::SimpleTimer;

// Busy-waits on the steady clock, which never returns early the way a sleep may.
void waitAtLeastMilliseconds(int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::yield();
    }
}

TEST(SimpleTimerTest, AnswersMinusOneUntilStarted) {
    SimpleTimer timer;
    EXPECT_EQ(timer.getElapsedTime(0), -1.0);
    timer.stopTimer();
    EXPECT_EQ(timer.getElapsedTime(1), -1.0);
}

TEST(SimpleTimerTest, AskingARunningTimerStopsIt) {
    SimpleTimer timer;
    timer.startTimer();
    waitAtLeastMilliseconds(2);
    const double first = timer.getElapsedTime(1);
    waitAtLeastMilliseconds(2);
    EXPECT_GE(first, 2000.0);
    EXPECT_EQ(timer.getElapsedTime(1), first);
    EXPECT_NEAR(timer.getElapsedTime(0), first / 1000.0, first * 1e-9);

    // A new start clears the stop: the interval is measured from the new start onwards.
    timer.startTimer();
    waitAtLeastMilliseconds(1);
    const double second = timer.getElapsedTime(0);
    EXPECT_GE(second, 1.0);
}

TEST(SimpleTimerTest, UnknownUnitGivesZeroAndStops) {
    SimpleTimer timer;
    timer.startTimer();
    EXPECT_EQ(timer.getElapsedTime(2), 0.0);
    const double stoppedAt = timer.getElapsedTime(1);
    waitAtLeastMilliseconds(1);
    EXPECT_EQ(timer.getElapsedTime(1), stoppedAt);
}

} // namespace
