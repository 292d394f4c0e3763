// Format-string statements, built as a host that has {fmt} builds them.
#include "LoggingTestSupport.h"

#include <vor/core/logging/Format.h>

#include <gtest/gtest.h>

#include <string>

using VOR::Logging::LogManager;

namespace {

class FormatTest : public vor::test::ChannelTest {
protected:
    void SetUp() override {
        ChannelTest::SetUp();
        setChannelVariable("_LOG", "format.log");
        setChannelVariable("_LEVEL", "2");
        setChannelVariable("_PREFIX", "level");
        LogManager::initialize();
    }
    void TearDown() override {
        LogManager::terminate();
        ChannelTest::TearDown();
    }
    std::string log() const { return vor::test::readLog(pathOf("format.log")); }
};

TEST_F(FormatTest, WritesTheFormattedLine) {
    // 12.25 is exact in binary, so one decimal is a tie and rounds to the even digit: 12.2, not
    // 12.3. In the second line "2 " is the level prefix, the width of 4 pads "ab" with two blanks,
    // and 255 in hex is "ff".
    const std::string name = "tiles";
    VOR_LOG_FORMAT(index(), "tile {} took {:.1f} ms on {}", 7, 12.25, name);
    VOR_LOG_LEVEL_FORMAT(2, index(), "{:>4}|{:x}", "ab", 255);
    VOR_LOG_FORMAT(index(), "no arguments");
    EXPECT_EQ(log(), "tile 7 took 12.2 ms on tiles\n2   ab|ff\nno arguments\n");
}

// The increment sits in the argument list, so the counter shows whether arguments are evaluated.
// The first channel has no log configured here; the second statement's level 3 is above the
// channel's 2.
TEST_F(FormatTest, EvaluatesNothingWhenTheChannelIsOff) {
    int evaluations = 0;
    const LogManager::LogIndex off = {1, "VORTEST_FormatOff"};
    VOR_LOG_FORMAT(off, "{}", ++evaluations);
    VOR_LOG_LEVEL_FORMAT(3, index(), "{}", ++evaluations);
    EXPECT_EQ(evaluations, 0);
    EXPECT_EQ(log(), "");
}

} // namespace
