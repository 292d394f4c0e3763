#include <vor/core/ThreadID.h>

#include <gtest/gtest.h>

#include <cstdint>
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

TEST(ThreadIDTest, WritesUnsignedDecimalDigits) {
    EXPECT_EQ(ThreadID(ThreadID::no_such_thread{}).asString(), "0");
    EXPECT_EQ(ThreadID(UINT32_MAX).asString(), "4294967295");
    EXPECT_EQ(ThreadID(1000).asString(), "1000");
    EXPECT_TRUE(ThreadID(2147483648u) < ThreadID(UINT32_MAX)); // unsigned order
}

} // namespace
