// The one-line statements, compiled with the warnings a strict host uses (see CMakeLists.txt).
#include "LoggingTestSupport.h"

#include <vor/core/logging/Log.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using VOR::Logging::LogManager;

namespace {

/// A started manager with a channel "on" writing to "macros.log" at level 3 with the thread's
/// indentation, and a channel "off" without a sink.
class LogMacrosTest : public vor::test::LoggingTest {
protected:
    // The channel "off" gets no variable at all, which is what keeps it disabled. The variables
    // for "on" are in place before any statement can use the channel, because a channel reads them
    // only at its first use.
    void SetUp() override {
        LoggingTest::SetUp();
        onName_ = channelName("_ON");
        offName_ = channelName("_OFF");
        setVariable(onName_ + "_LOG", "macros.log");
        setVariable(onName_ + "_LEVEL", "3");
        LogManager::initialize();
    }
    void TearDown() override {
        LogManager::terminate();
        LoggingTest::TearDown();
    }

    // The index points into `onName_`, so it is valid only while the fixture lives and the string
    // stays unchanged.
    LogManager::LogIndex on() const { return {0, onName_.c_str()}; }
    LogManager::LogIndex off() const { return {1, offName_.c_str()}; }
    // Reads the file while the manager is still running, so the tests rely on each finished
    // statement having reached it.
    std::string log() const { return vor::test::readLog(pathOf("macros.log")); }

    /// An argument that counts how often it is evaluated.
    int counted() { return ++evaluations_; }
    int evaluations_ = 0;

private:
    std::string onName_;
    std::string offName_;
};

// Neither text ends in a line feed: the statement adds it. Level 3 equals the channel's level and
// still passes.
TEST_F(LogMacrosTest, StatementWritesOneLine) {
    const int tiles = 4;
    VOR_LOG(on()) << "filtered " << tiles << " tiles";
    VOR_LOG_LEVEL(3, on()) << "at the level";
    EXPECT_EQ(log(), "filtered 4 tiles\nat the level\n");
}

// Code built against 2.0.0 made its targets without a site; they still write (with no location).
TEST_F(LogMacrosTest, TargetsMadeWithoutASiteWrite) {
    using VOR::Logging::LogStatement;
    using VOR::Logging::logTarget;
    // The temporary lives until the end of the full expression, which ends the line before the
    // next statement begins.
    LogStatement(logTarget(on())).ostr() << "plain";
    LogStatement(logTarget(std::true_type(), 3, on())).ostr() << "leveled";
    // Level 4 is above the channel's 3, so the target has no stream. With `std::false_type` even
    // level 0, which the channel would accept, gives none.
    EXPECT_EQ(logTarget(std::true_type(), 4, on()).pStream, nullptr);
    EXPECT_EQ(logTarget(std::false_type(), 0, on()).pStream, nullptr);
    EXPECT_EQ(log(), "plain\nleveled\n");
}

TEST_F(LogMacrosTest, TextWithLineFeedsGivesIndentedLines) {
    {
        VOR_TRACE_FUNCTION("Scope", on());
        VOR_LOG(on()) << "first\nsecond";
    }
    // The inner block has ended by now, so the trace's destructor has already written the "Exit"
    // line.
    EXPECT_EQ(log(), "Enter Scope::TestBody\n  first\n  second\nExit  Scope::TestBody\n");
}

TEST_F(LogMacrosTest, DisabledStatementsEvaluateNothing) {
    VOR_LOG(off()) << counted();
    VOR_LOG_LEVEL(0, off()) << counted();
    // The channel has a sink here; only the level, 4 against 3, disables the statement.
    VOR_LOG_LEVEL(4, on()) << counted();
    {
        VOR_TRACE_FUNCTION("Scope", off());
        VOR_TRACE_FUNCTION_LEVEL("Scope", 4, on());
    }
    EXPECT_EQ(evaluations_, 0);
    EXPECT_EQ(log(), "");
    // These two are enabled, so each evaluates its argument exactly once: the counter gives 1,
    // then 2.
    VOR_LOG_LEVEL(3, on()) << counted();
    VOR_LOG(on()) << counted();
    EXPECT_EQ(evaluations_, 2);
    EXPECT_EQ(log(), "1\n2\n");
}

// A free function, so that the trace has a name other than `TestBody` to show. Both statements
// take the same run-time level.
void tracedFunction(const LogManager::LogIndex& index, int level) {
    VOR_TRACE_FUNCTION_LEVEL("Scope", level, index);
    VOR_LOG_LEVEL(level, index) << "inside";
}

TEST_F(LogMacrosTest, TraceIsNamedAfterTheEnclosingFunction) {
    tracedFunction(on(), 2);
    // 5 is above the channel's 3, so this call adds neither the trace lines nor "inside" to the
    // log.
    tracedFunction(on(), 5);
    EXPECT_EQ(log(), "Enter Scope::tracedFunction\n  inside\nExit  Scope::tracedFunction\n");
}

// Were the macro to expand to a bare `if`, the `else` below could bind to it. The true round
// writes "then"; the false round takes the `else` and writes "plain if".
TEST_F(LogMacrosTest, StatementIsOneStatementBesideAnElse) {
    for (const bool condition : {true, false}) {
        bool tookElse = false;
        if (condition)
            VOR_LOG(on()) << "then";
        else
            tookElse = true;
        EXPECT_EQ(tookElse, !condition);
        // An if without an else, and a statement as a loop body.
        if (!condition)
            VOR_LOG_LEVEL(1, on()) << "plain if";
        for (int i = 0; i < 2; ++i)
            VOR_LOG(off()) << i;
    }
    EXPECT_EQ(log(), "then\nplain if\n");
}

// "begun " is already streamed when `fails()` throws. Unwinding still ends that line, so "next"
// starts on a line of its own.
TEST_F(LogMacrosTest, ThrowingArgumentEndsTheLineAndReleasesTheLock) {
    const auto fails = []() -> int { throw std::runtime_error("argument"); };
    EXPECT_THROW(VOR_LOG(on()) << "begun " << fails(), std::runtime_error);
    VOR_LOG(on()) << "next";
    EXPECT_EQ(log(), "begun \nnext\n");
}

// The argument logs to the same channel while the outer statement is under way. The inner line
// comes out whole, and "outer " is not split from its number.
TEST_F(LogMacrosTest, StatementInsideAnArgumentWritesItsLineFirst) {
    const auto inner = [](const LogManager::LogIndex& index) {
        VOR_LOG(index) << "inner";
        return 1;
    };
    VOR_LOG(on()) << "outer " << inner(on());
    VOR_LOG(on()) << "outer " << [this] {
        VOR_LOG(on()) << "lambda";
        VOR_LOG(off()) << "off";
        return 2;
    }();
    EXPECT_EQ(log(), "inner\nouter 1\nlambda\nouter 2\n");
}

// Uses no fixture, because no manager may be running: `LogManager::instance()` would throw, and
// the statements must not let that reach the caller.
TEST(LogStatementsNotStartedTest, WriteNothingAndReturn) {
    const LogManager::LogIndex index = {0, "VOR_NOT_STARTED"};
    int evaluations = 0;
    // The lambda gives the traces a scope that ends inside `EXPECT_NO_THROW`, so their destructors
    // are covered too.
    const auto statements = [&] {
        VOR_LOG(index) << ++evaluations;
        VOR_LOG_LEVEL(1, index) << ++evaluations;
        VOR_TRACE_FUNCTION("Scope", index);
        VOR_TRACE_FUNCTION_LEVEL("Scope", 1, index);
    };
    EXPECT_NO_THROW(statements());
    EXPECT_EQ(evaluations, 0);
}

} // namespace
