// Statements above the compile-time ceiling: no code, so they need no manager at all.
#define VOR_LOG_MAX_LEVEL 2

#include "Throws.h"

#include <vor/core/exceptions/InternalException.h>
#include <vor/core/logging/Log.h>

#include <gtest/gtest.h>

#include <type_traits>

using VOR::Logging::LogManager;
using vor::test::throws;

namespace {

const LogManager::LogIndex kChannel = {0, "VORTEST_LogCeiling"};

TEST(LogCeilingTest, StatementsAboveTheCeilingAreCompiledOut) {
    // Stays 0 only if the streamed operand is never evaluated.
    int evaluations = 0;
    // No manager is started: anything that asked it would throw.
    VOR_LOG_LEVEL(3, kChannel) << ++evaluations;
    { VOR_TRACE_FUNCTION_LEVEL("Scope", 3, kChannel); }
    EXPECT_EQ(evaluations, 0);
    // Level 3 lies above the ceiling of 2, so the constant is false. The empty type in the next
    // check shows that the object standing in for a logger has no data members.
    static_assert(!VOR::Logging::kBelowLogCeiling<3, VOR_LOG_MAX_LEVEL>, "above");
    static_assert(std::is_empty<VOR::Logging::NoFunctionLogger>::value, "nothing kept");
}

// The ceiling is inclusive: level 2 is still compiled in, so the statement reaches the manager and
// throws because none was started.
TEST(LogCeilingTest, StatementsAtTheCeilingAskTheManager) {
    const auto leveled = [] { VOR_LOG_LEVEL(2, kChannel) << "asked"; };
    EXPECT_TRUE(
        throws<VOR::InternalException>(leveled, "core/logging/LogManager.cpp", "pLogManager_"));
    const auto traced = [] { VOR_TRACE_FUNCTION_LEVEL("Scope", 2, kChannel); };
    EXPECT_TRUE(
        throws<VOR::InternalException>(traced, "core/logging/LogManager.cpp", "pLogManager_"));
    // This form takes no level, so the ceiling does not remove it and it asks the manager as well.
    const auto plain = [] { VOR_LOG(kChannel) << "asked"; };
    EXPECT_TRUE(
        throws<VOR::InternalException>(plain, "core/logging/LogManager.cpp", "pLogManager_"));
}

} // namespace
