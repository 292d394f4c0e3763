/*
 * Checks the assertion macro in both build flavours: with VOR_ASSERTIONS defined, a false
 * condition ends the process with a message and a true one is evaluated exactly once; otherwise
 * the condition is never evaluated.
 */
#include "core/Assert.h"

#include <gtest/gtest.h>

namespace {

#ifdef VOR_ASSERTIONS
TEST(AssertDeathTest, AFalseConditionAbortsWithItsTextAndPosition) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int held = 2;
    EXPECT_DEATH(VOR_ASSERT(held == 3), "AssertTest.cpp:.*: assertion failed: held == 3");
}

TEST(AssertTest, ATrueConditionGoesOn) {
    int evaluations = 0;
    VOR_ASSERT(++evaluations == 1);
    EXPECT_EQ(evaluations, 1);
}
#else
TEST(AssertTest, ReleaseBuildsNeverEvaluateTheCondition) {
    int evaluations = 0;
    VOR_ASSERT(++evaluations == 1);
    EXPECT_EQ(evaluations, 0);
}
#endif

} // namespace
