/*
 * Checks the lines a FunctionLogger writes when it is made and destroyed, and the two blanks of
 * indentation it adds to the stream in between. The fixture starts a log manager whose channel
 * writes to trace.log; tests put the logger in a scope of its own, so that its exit step has run
 * before they compare the file. Further tests take the indentation to the ends of int, leave a
 * channel off, and stop or restart the manager before or during a logger's life.
 */
#include "CaseName.h"
#include "LoggingTestSupport.h"

#include <vor/core/ThreadID.h>
#include <vor/core/logging/FunctionLogger.h>
#include <vor/core/logging/LogManager.h>
#include <vor/core/logging/LogStream.h>
#include <vor/core/logging/LoggingInserter.h>

#include <climits>

using VOR::Logging::FunctionLogger;
using VOR::Logging::LogManager;
using VOR::Logging::LogStream;
using VOR::Logging::LogStreamLocker;

namespace {

/// A started log manager and one channel writing to "trace.log" at level 3.
class FunctionLoggerTest : public vor::test::ChannelTest {
protected:
    void SetUp() override {
        ChannelTest::SetUp();
        setChannelVariable("_LOG", "trace.log");
        setChannelVariable("_LEVEL", "3");
        LogManager::initialize();
    }
    void TearDown() override {
        if (managerRunning_)
            LogManager::terminate();
        ChannelTest::TearDown();
    }

    // Asks the manager anew on each call, so it needs a running one; after a terminate the tests
    // read trace() instead.
    LogStream& stream() { return LogManager::instance().getLogStream(index()); }
    std::string trace() { return vor::test::readLog(pathOf("trace.log")); }

    // A test that terminates the manager and does not start it again clears this, so that TearDown
    // does not terminate a second time.
    bool managerRunning_ = true;
};

TEST_F(FunctionLoggerTest, NestedLoggersDrawATree) {
    {
        FunctionLogger outer("Outer", "run", index());
        {
            FunctionLogger inner("Inner", "step", index());
            // Declared after the inner logger and so destroyed before it: the lock is released
            // before the exit line is written. Two loggers are alive here, so the text stands
            // behind four blanks.
            LogStreamLocker locker(&stream());
            stream().ostr() << "working\n";
        }
        EXPECT_EQ(stream().getIndent(), 2);
    }
    EXPECT_EQ(stream().getIndent(), 0);
    EXPECT_EQ(trace(), "Enter Outer::run\n"
                       "  Enter Inner::step\n"
                       "    working\n"
                       "  Exit  Inner::step\n"
                       "Exit  Outer::run\n");
}

TEST_F(FunctionLoggerTest, LinesCarryTheStreamPrefix) {
    stream().setPrefixItems(VOR::Logging::LoggingInserter::PREFIX_THREADID);
    { FunctionLogger logger("Foo", "bar", index()); }
    // The logger ran on this thread, so the id taken here is the one both lines must carry.
    const VOR::String id = VOR::ThreadID().asString();
    const std::string tid(id.data(), id.size());
    EXPECT_EQ(trace(), tid + " Enter Foo::bar\n" + tid + " Exit  Foo::bar\n");
}

// The second logger shows that the stream still takes text after the null names.
TEST_F(FunctionLoggerTest, NullNamesAreWrittenAsEmptyText) {
    { FunctionLogger logger(nullptr, nullptr, index()); }
    { FunctionLogger logger("Scope", "after", index()); }
    EXPECT_EQ(trace(), "Enter ::\nExit  ::\nEnter Scope::after\nExit  Scope::after\n");
}

struct LevelCase {
    const char* name;
    int level;
    bool writes;
};

void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << "level " << c.level;
}

class FunctionLoggerLevelTest : public FunctionLoggerTest,
                                public ::testing::WithParamInterface<LevelCase> {};

// The channel's level is 3, so levels 3 and -10 write and 4 does not. A logger that does not write
// must leave the indentation alone in both steps: an exit step without its enter step would take 0
// to -2.
TEST_P(FunctionLoggerLevelTest, LeveledLoggerWritesOnlyUpToTheChannelLevel) {
    const LevelCase& c = GetParam();
    {
        FunctionLogger logger("Scope", "leveled", c.level, index());
        EXPECT_EQ(stream().getIndent(), c.writes ? 2 : 0);
        // The enter line is flushed at once.
        EXPECT_EQ(trace(), c.writes ? "Enter Scope::leveled\n" : "");
    }
    EXPECT_EQ(stream().getIndent(), 0);
    EXPECT_EQ(trace(), c.writes ? "Enter Scope::leveled\nExit  Scope::leveled\n" : "");
}

const LevelCase kLevelCases[] = {
    {"AtTheChannelLevel", 3, true},
    {"BelowTheChannelLevel", -10, true},
    {"AboveTheChannelLevel", 4, false},
};

INSTANTIATE_TEST_SUITE_P(Levels, FunctionLoggerLevelTest, ::testing::ValuesIn(kLevelCases),
                         vor::test::caseName);

// One run of enter step, optional override and exit step, with the indentation expected after
// each.
struct IndentStepCase {
    const char* name;
    int before;    // the thread's indentation when the logger is made
    int setInside; // set while the logger lives; 0 keeps what the enter step gave
    int inside;    // expected while it lives
    int after;     // expected after its exit step
};

void PrintTo(const IndentStepCase& c, std::ostream* os) {
    *os << c.name;
}

class FunctionLoggerIndentTest : public FunctionLoggerTest,
                                 public ::testing::WithParamInterface<IndentStepCase> {};

TEST_P(FunctionLoggerIndentTest, StepsHoldAtTheEndsOfInt) {
    // A sink that drops its text: the lines near the largest int would be gigabytes of blanks.
    const std::string name = channelName("_DROPPED");
    // The folder is missing, so the file cannot be opened, yet the channel still counts
    // indentation.
    setVariable(name + "_LOG", "no-such-folder/dropped.log");
    const LogManager::LogIndex dropped{2, name.c_str()};
    LogStream& sink = LogManager::instance().getLogStream(dropped);
    const IndentStepCase& c = GetParam();
    sink.setIndent(c.before);
    {
        FunctionLogger logger("Scope", "edge", dropped);
        if (c.setInside != 0)
            sink.setIndent(c.setInside);
        EXPECT_EQ(sink.getIndent(), c.inside);
    }
    EXPECT_EQ(sink.getIndent(), c.after);
}

// Both steps stop at the end of the range instead of overflowing. From INT_MAX - 1 the enter step
// reaches INT_MAX, not INT_MAX + 1, and the exit step then gives INT_MAX - 2, one less than at the
// start. From INT_MIN + 1 the exit step stops at INT_MIN.
INSTANTIATE_TEST_SUITE_P(
    Ends, FunctionLoggerIndentTest,
    ::testing::Values(
        IndentStepCase{"LargestIntStaysPut", INT_MAX, 0, INT_MAX, INT_MAX - 2},
        IndentStepCase{"OneBelowLargestReachesIt", INT_MAX - 1, 0, INT_MAX, INT_MAX - 2},
        IndentStepCase{"SmallestIntStaysPut", 0, INT_MIN, INT_MIN, INT_MIN},
        IndentStepCase{"OneAboveSmallestReachesIt", 0, INT_MIN + 1, INT_MIN + 1, INT_MIN}),
    vor::test::caseName);

// Inside the logger the indentation is INT_MIN + 2, still negative, so the text starts at the
// line's beginning; the exit step returns to INT_MIN exactly.
TEST_F(FunctionLoggerTest, NegativeIndentationWritesNoBlanks) {
    stream().setIndent(INT_MIN);
    {
        FunctionLogger logger("Scope", "below", index());
        LogStreamLocker locker(&stream());
        stream().ostr() << "inside\n";
    }
    EXPECT_EQ(stream().getIndent(), INT_MIN);
    EXPECT_EQ(trace(), "Enter Scope::below\ninside\nExit  Scope::below\n");
}

TEST_F(FunctionLoggerTest, DisabledChannelWritesNothing) {
    const std::string name = channelName("_OFF");
    const LogManager::LogIndex off{1, name.c_str()};
    {
        FunctionLogger plain("Scope", "plain", off);
        // Level 0 would pass on a channel of level 3, so what silences this logger is that its
        // channel has no log.
        FunctionLogger leveled("Scope", "leveled", 0, off);
    }
    EXPECT_FALSE(LogManager::instance().isEnabled(off));
    EXPECT_EQ(stream().getIndent(), 0);
    EXPECT_EQ(trace(), "");
}

TEST_F(FunctionLoggerTest, WritesNothingWithoutAStartedManager) {
    LogManager::terminate();
    managerRunning_ = false;
    // The unnamed logger is destroyed at the end of its statement, so this covers the exit step as
    // well as the enter step.
    EXPECT_NO_THROW({ FunctionLogger("Scope", "f", index()); });
    EXPECT_NO_THROW({ FunctionLogger("Scope", "f", 0, index()); });
    EXPECT_EQ(trace(), "");
}

TEST_F(FunctionLoggerTest, ExitLineIsDroppedWhenTheManagerStoppedFirst) {
    {
        FunctionLogger logger("Scope", "outlives", index());
        LogManager::terminate();
        managerRunning_ = false;
    } // must neither throw nor end the process
    EXPECT_EQ(trace(), "Enter Scope::outlives\n");
}

// The manager is running again at the end, so managerRunning_ stays true and TearDown terminates
// it. An exit line sent through the old stream's address could turn up in the new channel's file,
// which is why other.log is the one compared.
TEST_F(FunctionLoggerTest, ExitLineIsDroppedWhenTheManagerWasRestarted) {
    const std::string otherName = channelName("_OTHER");
    setVariable(otherName + "_LOG", "other.log");
    const LogManager::LogIndex other{1, otherName.c_str()};
    {
        FunctionLogger logger("Scope", "outlives", index());
        LogManager::terminate();
        LogManager::initialize();
        LogManager::instance().isEnabled(other); // a new stream, perhaps where the old one was
    } // the logger's stream is gone: nothing may touch it
    EXPECT_EQ(vor::test::readLog(pathOf("other.log")), "");
}

} // namespace
