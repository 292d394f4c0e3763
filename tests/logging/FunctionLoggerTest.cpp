#include "CaseName.h"
#include "LoggingTestSupport.h"
#include "Throws.h"

#include <vor/core/ThreadID.h>
#include <vor/core/exceptions/InternalException.h>
#include <vor/core/logging/FunctionLogger.h>
#include <vor/core/logging/LogManager.h>
#include <vor/core/logging/LogStream.h>
#include <vor/core/logging/LoggingInserter.h>

using VOR::Logging::FunctionLogger;
using VOR::Logging::LogManager;
using VOR::Logging::LogStream;
using VOR::Logging::LogStreamLocker;

using vor::test::throws;

namespace {

/// A started log manager and one channel writing to "trace.log" at level 3.
class FunctionLoggerTest : public vor::test::LoggingTest {
protected:
    void SetUp() override {
        LoggingTest::SetUp();
        name_ = channelName();
        setVariable(name_ + "_LOG", "trace.log");
        setVariable(name_ + "_LEVEL", "3");
        LogManager::initialize();
    }
    void TearDown() override {
        if (managerRunning_)
            LogManager::terminate();
        LoggingTest::TearDown();
    }

    LogManager::LogIndex index() const { return {0, name_.c_str()}; }
    LogStream& stream() { return LogManager::instance().getLogStream(index()); }
    std::string trace() { return vor::test::readLog(pathOf("trace.log")); }

    bool managerRunning_ = true;

private:
    std::string name_;
};

TEST_F(FunctionLoggerTest, NestedLoggersDrawATree) {
    {
        FunctionLogger outer("Outer", "run", index());
        {
            FunctionLogger inner("Inner", "step", index());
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
    const VOR::String id = VOR::ThreadID().asString();
    const std::string tid(id.data(), id.size());
    EXPECT_EQ(trace(), tid + " Enter Foo::bar\n" + tid + " Exit  Foo::bar\n");
}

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

TEST_F(FunctionLoggerTest, DisabledChannelWritesNothing) {
    const std::string name = channelName("_OFF");
    const LogManager::LogIndex off{1, name.c_str()};
    {
        FunctionLogger plain("Scope", "plain", off);
        FunctionLogger leveled("Scope", "leveled", 0, off);
    }
    EXPECT_FALSE(LogManager::instance().isEnabled(off));
    EXPECT_EQ(stream().getIndent(), 0);
    EXPECT_EQ(trace(), "");
}

TEST_F(FunctionLoggerTest, NeedsAStartedManager) {
    LogManager::terminate();
    managerRunning_ = false;
    EXPECT_TRUE(throws<VOR::InternalException>([&] { FunctionLogger("Scope", "f", index()); },
                                               "core/logging/LogManager.cpp", "pLogManager_"));
}

TEST_F(FunctionLoggerTest, ExitLineIsDroppedWhenTheManagerStoppedFirst) {
    {
        FunctionLogger logger("Scope", "outlives", index());
        LogManager::terminate();
        managerRunning_ = false;
    } // must neither throw nor end the process
    EXPECT_EQ(trace(), "Enter Scope::outlives\n");
}

} // namespace
