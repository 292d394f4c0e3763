#include <vor/core/ThreadID.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using VOR::ThreadID;

TEST(ThreadIDTest, IdentifiesTheCallingThread) {
    const ThreadID here;
    EXPECT_TRUE(here == ThreadID());
    EXPECT_FALSE(here < ThreadID());

    ThreadID there(ThreadID::no_such_thread{});
    std::thread([&] { there = ThreadID(); }).join();
    EXPECT_FALSE(there == here);
    EXPECT_NE(here < there, there < here);
    EXPECT_FALSE(there == ThreadID(ThreadID::no_such_thread{}));
}

// The id is cached per thread; a forked child's thread must not keep its parent's.
TEST(ThreadIDTest, AForkedChildsThreadHasAnIdOfItsOwn) {
#ifdef _WIN32
    GTEST_SKIP() << "no fork: a death test's child is a new process that runs this test again";
#endif
    const ThreadID parent;
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "fast"); // fork() without exec: the cached record goes along
    EXPECT_EXIT(std::exit(ThreadID() == parent ? 1 : 0), ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

TEST(ThreadIDTest, WritesUnsignedDecimalDigits) {
    EXPECT_EQ(ThreadID(ThreadID::no_such_thread{}).asString(), "0");
    EXPECT_EQ(ThreadID(UINT32_MAX).asString(), "4294967295");
    EXPECT_EQ(ThreadID(1000).asString(), "1000");
    EXPECT_TRUE(ThreadID(2147483648u) < ThreadID(UINT32_MAX)); // unsigned order
}

} // namespace
