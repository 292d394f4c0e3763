#include "core/platform/Platform.h"

#include "MachineCode.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

namespace {

using namespace VOR::platform;

TEST(RecursiveLockTest, SameThreadMayReenterOtherThreadWaits) {
    RecursiveLock lock;
    std::lock_guard<RecursiveLock> outer(lock);
    {
        std::lock_guard<RecursiveLock> inner(lock);
        bool otherGotIt = true;
        std::thread([&] { otherGotIt = lock.try_lock(); }).join();
        EXPECT_FALSE(otherGotIt);
    }
    bool otherGotIt = true;
    std::thread([&] { otherGotIt = lock.try_lock(); }).join();
    EXPECT_FALSE(otherGotIt) << "one unlock of two must keep the lock held";
}

TEST(RecursiveLockTest, ReleasedLockIsFreeForOtherThreads) {
    RecursiveLock lock;
    lock.lock();
    lock.lock();
    lock.unlock();
    lock.unlock();
    bool otherGotIt = false;
    std::thread([&] {
        otherGotIt = lock.try_lock();
        if (otherGotIt) {
            lock.unlock();
        }
    }).join();
    EXPECT_TRUE(otherGotIt);
}

TEST(ExecutablePagesTest, WrittenMachineCodeRuns) {
    if (vor::test::kReturnConstantSize == 0) {
        GTEST_SKIP() << "no machine code known for this processor";
    }
    auto* memory = static_cast<unsigned char*>(allocateExecutable(vor::test::kReturnConstantSize));
    ASSERT_NE(memory, nullptr);
    vor::test::writeReturnConstant(memory, 42);
    flushInstructionCache(memory, vor::test::kReturnConstantSize);
    EXPECT_EQ(vor::test::callReturnConstant(memory), 42u);
    releaseExecutable(memory);
}

TEST(ExecutablePagesTest, LargeRegionIsWritableEndToEnd) {
    const std::size_t size = 3 * 65536 + 17;
    auto* memory = static_cast<unsigned char*>(allocateExecutable(size));
    ASSERT_NE(memory, nullptr);
    std::memset(memory, 0xC3, size);
    EXPECT_EQ(memory[size - 1], 0xC3);
    releaseExecutable(memory);
    releaseExecutable(nullptr);
}

TEST(ExecutablePagesTest, EmptyRequestGetsNothingOnEverySystem) {
    EXPECT_EQ(allocateExecutable(0), nullptr);
}

using OutputFileTest = vor::test::TempDirTest;

TEST_F(OutputFileTest, IsEmptiedWhenOpenedAndTakesLargeWritesWhole) {
    const std::string path = (tempDir() / "out.log").string();
    std::ofstream(path) << "old contents\n";
    const FileHandle file = openTruncated(path.c_str());
    ASSERT_NE(file, kNoFile);
    EXPECT_EQ(vor::test::readFile(path), "");
    std::string text(3 << 20, 'x');
    for (std::size_t at = 99; at < text.size(); at += 100)
        text[at] = '\n';
    EXPECT_TRUE(writeAll(file, text.data(), text.size()));
    EXPECT_TRUE(writeAll(file, "", 0));
    closeFile(file);
#ifdef _WIN32
    // Text mode, as the CRT's fopen(path, "w") gives: every line feed is written as CR LF.
    std::string crlf;
    for (const char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    text = crlf;
#endif
    EXPECT_TRUE(vor::test::readFile(path) == text) << "the bytes in the file differ";
}

TEST_F(OutputFileTest, ThatCannotBeOpenedIsNoFile) {
    EXPECT_EQ(openTruncated((tempDir() / "missing-folder" / "out.log").string().c_str()), kNoFile);
    closeFile(kNoFile);
}

#ifdef __linux__
TEST_F(OutputFileTest, FailedWriteIsReported) {
    const FileHandle full = openTruncated("/dev/full");
    ASSERT_NE(full, kNoFile);
    EXPECT_FALSE(writeAll(full, "text", 4));
    closeFile(full);
}
#endif

TEST(PerformanceCounterTest, IsMonotonicWithPositiveFrequency) {
    EXPECT_GT(performanceFrequency(), 0);
    const long long first = performanceCounter();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GT(performanceCounter(), first);
}

TEST(LocalTimeTest, ConvertsTheCurrentTime) {
    std::tm parts{};
    ASSERT_TRUE(localTime(currentTime(), parts));
    EXPECT_GE(parts.tm_year, 120);
    EXPECT_GE(parts.tm_mon, 0);
    EXPECT_LE(parts.tm_mon, 11);
}

TEST(ThreadIdentityTest, DiffersBetweenThreadsAndIsStableWithinOne) {
    const std::uint32_t mine = currentThreadId();
    EXPECT_NE(mine, 0u);
    EXPECT_EQ(currentThreadId(), mine);
    std::uint32_t other = 0;
    std::thread([&] { other = currentThreadId(); }).join();
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, mine);
}

#if defined(__x86_64__) || defined(_M_X64)
TEST(ProcessorTest, CpuidReportsSse2OnX86_64) {
    unsigned regs[4] = {};
    cpuid(0, regs);
    EXPECT_GE(regs[0], 1u) << "highest standard leaf";
    cpuid(1, regs);
    EXPECT_NE(regs[3] & (1u << 26), 0u) << "SSE2 is part of every x86-64 processor";
    EXPECT_TRUE(supportsSse2());
}
#else
TEST(ProcessorTest, OtherProcessorsRunTheSseFormsAndHaveNoX86Extensions) {
    EXPECT_TRUE(supportsSse2());
    const ProcessorFeatures features = processorFeatures();
    EXPECT_FALSE(features.avx2 || features.f16c);
}
#endif

TEST(DebuggerTest, NotReportedWhenNoneIsAttached) {
    EXPECT_FALSE(debuggerPresent());
}

} // namespace
