// Statements above the compile-time ceiling: no code, so they need no manager at all.
#define VOR_LOG_MAX_LEVEL 2

#include "LoggingTestSupport.h"

#include <vor/core/logging/Log.h>

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

using VOR::Logging::LogManager;

namespace {

// The same channel serves both tests: in the first it is never configured, in the second it gets
// its sink from the settings.
const LogManager::LogIndex kChannel = {0, "VORTEST_LogCeiling"};

TEST(LogCeilingTest, StatementsAboveTheCeilingAreCompiledOut) {
    int evaluations = 0;
    // No manager is started: anything that asked it would throw.
    VOR_LOG_LEVEL(3, kChannel) << ++evaluations;
    { VOR_TRACE_FUNCTION_LEVEL("Scope", 3, kChannel); }
    // Still 0, so the streamed `++evaluations` of the level 3 statement never ran: 3 is above the
    // ceiling of 2.
    EXPECT_EQ(evaluations, 0);
    static_assert(!VOR::Logging::kBelowLogCeiling<3, VOR_LOG_MAX_LEVEL>, "above");
    static_assert(std::is_empty<VOR::Logging::NoFunctionLogger>::value, "nothing kept");
}

TEST(LogCeilingTest, StatementsAtTheCeilingAreWritten) {
    LogManager::initialize();
    vor::test::KeepingSink sink;
    VOR::Logging::ChannelSettings settings;
    settings.hostSink = &sink;
    // Level 2 equals the ceiling, so a level 2 statement has to pass both the compile-time limit
    // and the channel's own level.
    settings.level = 2;
    LogManager::instance().configureChannel(kChannel, settings);
    VOR_LOG_LEVEL(2, kChannel) << "leveled";
    { VOR_TRACE_FUNCTION_LEVEL("Scope", 2, kChannel); }
    VOR_LOG(kChannel) << "plain";
    // Stops the manager while `sink` still exists, since the channel's settings hold a plain
    // pointer to this local object.
    LogManager::terminate();
    EXPECT_EQ(sink.texts, (std::vector<std::string>{"leveled\n", "Enter Scope::TestBody\n",
                                                    "Exit  Scope::TestBody\n", "plain\n"}));
}

} // namespace
