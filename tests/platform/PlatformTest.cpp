/*
 * Exercises the platform layer against the real operating system: a recursive lock, executable
 * memory, files opened for appending, clocks, thread ids and processor queries. Lock state is
 * mostly judged from a second thread, since the owner could always enter again. Where a file's
 * content matters, it is written through a handle and read back by path. The pipe tests change
 * signal handling and put it back before they end, because other tests may follow in the same
 * process. What depends on Linux or on x86-64 is compiled only there.
 */
#include "core/platform/Platform.h"

#include "ForkedChild.h"
#include "LoggingTestSupport.h"
#include "MachineCode.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#ifdef __linux__
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace VOR::platform;

TEST(RecursiveLockTest, SameThreadMayReenterOtherThreadWaits) {
    RecursiveLock lock;
    std::lock_guard<RecursiveLock> outer(lock);
    {
        std::lock_guard<RecursiveLock> inner(lock);
        // Starts as true, so the check fails unless the thread really stored a refusal.
        bool otherGotIt = true;
        // try_lock() on this thread would just nest deeper, so another thread has to ask. join()
        // finishes before the result is read, which is why a plain bool is enough.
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
        // A recursive lock belongs to the thread that took it, so that thread gives it back before
        // it ends.
        if (otherGotIt) {
            lock.unlock();
        }
    }).join();
    EXPECT_TRUE(otherGotIt);
}

// Threads that take the lock, nested, while it is held long enough for some to sleep, half of
// them spinning first: every change under it is kept (under ThreadSanitizer: with no race), and
// none sleeps on for good.
TEST(RecursiveLockTest, ThreadsThatWaitAndSleepAllGetTheLockInTurn) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    RecursiveLock lock;
    long count = 0;
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread)
        threads.emplace_back([&, thread] {
            for (int round = 0; round < kRounds; ++round) {
                if (thread % 2)
                    lock.lockSpinning();
                else
                    lock.lock();
                {
                    // The nested guard takes the depth from 1 to 2 and back, so the lock must stay
                    // held until unlock() below.
                    std::lock_guard<RecursiveLock> inner(lock);
                    // A plain long, so only the lock keeps increments from being lost: 4 threads
                    // with 2000 rounds must give 8000.
                    ++count;
                }
                // Sleeps with the lock still held, 20 times per thread. Adding the thread number
                // shifts the rounds: thread 0 sleeps at 0, 100, ..., thread 1 at 99, 199, ...
                if ((round + thread) % 100 == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                lock.unlock();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(count, long{kThreads} * kRounds);
}

#ifdef __linux__
// The child of a fork made while the forking thread held the lock twice, with another thread
// asleep waiting for it: once freed there, it is free, although that waiter marked it (the
// child's one thread takes it and lets go as usual instead of sleeping for good).
TEST(RecursiveLockTest, ChildFreesTheLockItsForkingThreadHeld) {
    RecursiveLock lock;
    lock.lock();
    lock.lock();
    std::atomic<bool> waiting{false};
    std::thread waiter([&] {
        // Set before the lock is asked for, so it only tells that the thread has started; the
        // pause below gives it time to block.
        waiting = true;
        std::lock_guard<RecursiveLock> guard(lock);
    });
    while (!waiting)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // long enough to fall asleep
    vor::test::ForkedChild child([&] {
        // fork() copies only the calling thread, so the waiter doesn't exist in the child and
        // nobody there would ever answer or wake anyone.
        lock.unlockInForkChild();
        lock.lock();
        lock.lock();
        lock.unlock();
        lock.unlock();
        // The result travels as the exit code, because an expectation that failed in the child
        // wouldn't reach the parent's test.
        return lock.try_lock() ? 0 : 1;
    });
    EXPECT_EQ(child.wait(std::chrono::seconds(20)), 0);
    // The child changed only its own copy of the lock, so both levels are still held here. They
    // must go before join(), or the waiter would never finish.
    lock.unlock();
    lock.unlock();
    waiter.join();
}
#endif

TEST(ExecutablePagesTest, WrittenMachineCodeRuns) {
    // Zero means there is no code to write. Leaving here also keeps the size from reaching
    // allocateExecutable(), which returns null for 0.
    if (vor::test::kReturnConstantSize == 0) {
        GTEST_SKIP() << "no machine code known for this processor";
    }
    auto* memory = static_cast<unsigned char*>(allocateExecutable(vor::test::kReturnConstantSize));
    ASSERT_NE(memory, nullptr);
    vor::test::writeReturnConstant(memory, 42);
    // Belongs between writing and calling: a processor with separate instruction and data caches
    // could otherwise run stale bytes.
    flushInstructionCache(memory, vor::test::kReturnConstantSize);
    EXPECT_EQ(vor::test::callReturnConstant(memory), 42u);
    releaseExecutable(memory);
}

TEST(ExecutablePagesTest, LargeRegionIsWritableEndToEnd) {
    // 196625 bytes, which is no multiple of a page, so the last byte lies in a page that was only
    // partly asked for.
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
    // The temporary stream is flushed and closed at the end of this statement, before the file is
    // opened again.
    std::ofstream(path) << "old contents\n";
    const FileHandle file = openForAppending(path.c_str(), true);
    ASSERT_NE(file, kNoFile);
    EXPECT_EQ(vor::test::readFile(path), "");
    // 3 MiB in a single call, with a line feed as every 100th character, so a write done in pieces
    // has to join them correctly.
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
    // Comparing inside EXPECT_TRUE keeps a failure from printing both 3 MiB texts.
    EXPECT_TRUE(vor::test::readFile(path) == text) << "the bytes in the file differ";
}

TEST_F(OutputFileTest, ThatCannotBeOpenedIsNoFile) {
    // Missing parent folders aren't created, so the open fails. closeFile() must then accept
    // kNoFile.
    EXPECT_EQ(openForAppending((tempDir() / "missing-folder" / "out.log").string().c_str(), true),
              kNoFile);
    closeFile(kNoFile);
}

#ifdef __linux__
TEST_F(OutputFileTest, FailedWriteIsReported) {
    // /dev/full opens normally and fails writes with ENOSPC, so the error arises in writeAll() and
    // not in the open.
    const FileHandle full = openForAppending("/dev/full", true);
    ASSERT_NE(full, kNoFile);
    EXPECT_FALSE(writeAll(full, "text", 4));
    closeFile(full);
}
#endif

TEST_F(OutputFileTest, KeepsItsContentWhenNotTruncated) {
    const std::string path = (tempDir() / "kept.log").string();
    std::ofstream(path) << "old\n";
    const FileHandle file = openForAppending(path.c_str(), false);
    ASSERT_NE(file, kNoFile);
    EXPECT_TRUE(writeAll(file, "new\n", 4));
    closeFile(file);
    EXPECT_EQ(vor::test::readLog(path), "old\nnew\n");
}

// Two handles on one file (two streams, or two processes) each write at the file's end, so
// neither overwrites what the other wrote.
TEST_F(OutputFileTest, TwoHandlesOnOneFileKeepEveryWrite) {
    const std::string path = (tempDir() / "shared.log").string();
    const FileHandle first = openForAppending(path.c_str(), true);
    // Both handles ask for an empty file, so both are opened before the first write; a later open
    // would discard lines already written.
    const FileHandle second = openForAppending(path.c_str(), true);
    ASSERT_NE(first, kNoFile);
    ASSERT_NE(second, kNoFile);
    std::string expected;
    for (int line = 0; line < 1000; ++line) {
        const std::string a = "first " + std::to_string(line) + "\n";
        const std::string b = "second " + std::to_string(line) + "\n";
        // The writes alternate, so a handle that kept its own offset would land on a line of the
        // other.
        EXPECT_TRUE(writeAll(first, a.data(), a.size()));
        EXPECT_TRUE(writeAll(second, b.data(), b.size()));
        expected += a + b;
    }
    closeFile(first);
    closeFile(second);
    EXPECT_TRUE(vor::test::readLog(path) == expected) << "writes were lost or overwritten";
}

#ifdef __linux__
// A named pipe: the open for writing blocks until a reader comes.
class PipeFileTest : public vor::test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        path_ = (tempDir() / "pipe").string();
        ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
    }
    // With O_NONBLOCK a read-only open of a pipe returns at once even if no writer is there.
    int openReader() const { return open(path_.c_str(), O_RDONLY | O_NONBLOCK); }
    std::string path_;
};

// The handler has to exist although it does nothing: an ignored signal wouldn't interrupt the
// open, and the default action of SIGUSR1 would end the process.
void ignoreSignal(int) {}

TEST_F(PipeFileTest, OpenInterruptedBySignalsIsTriedAgain) {
    struct sigaction interrupting = {}, previous = {};
    interrupting.sa_handler = &ignoreSignal; // no SA_RESTART: the blocked open fails with EINTR
    sigemptyset(&interrupting.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR1, &interrupting, &previous), 0);
    std::atomic<bool> opened{false};
    // Plain, because it is read only after join(); opened is atomic, as the loop polls it while
    // the thread runs.
    FileHandle file = kNoFile;
    std::thread writer([&] {
        file = openForAppending(path_.c_str(), true);
        opened = true;
    });
    // An open that gave up on EINTR would set opened with file still kNoFile, which ends this loop
    // early and fails the assertion after the join.
    for (int signal = 0; signal < 5 && !opened; ++signal) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        pthread_kill(writer.native_handle(), SIGUSR1);
    }
    const int reader = openReader(); // lets the open through
    writer.join();
    // Restored before the assertion below, which may leave the test early.
    sigaction(SIGUSR1, &previous, nullptr);
    ASSERT_NE(file, kNoFile);
    EXPECT_TRUE(writeAll(file, "line\n", 5));
    char text[8] = {};
    // Five of the eight zeroed bytes are filled, so the text is still zero-terminated for the
    // comparison.
    EXPECT_EQ(read(reader, text, sizeof text), 5);
    EXPECT_STREQ(text, "line\n");
    closeFile(file);
    close(reader);
}

bool sigpipePending() {
    // A signal is pending only while it is blocked; sigpending() covers those waiting for this
    // thread and for the whole process.
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&pending, SIGPIPE) == 1;
}

bool sigpipeBlocked() {
    sigset_t mask;
    // With a null new set the first argument has no effect and the call only reads this thread's
    // mask.
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, SIGPIPE) == 1;
}

// With SIGPIPE's default action the test process would end at the failed write.
TEST_F(PipeFileTest, WriteAfterTheReaderLeftFailsWithoutSigpipe) {
    // The reader comes first, since this one thread opens both ends and the open for writing would
    // block without it.
    const int reader = openReader();
    const FileHandle file = openForAppending(path_.c_str(), true);
    ASSERT_NE(file, kNoFile);
    EXPECT_TRUE(writeAll(file, "read\n", 5));
    close(reader);
    EXPECT_FALSE(writeAll(file, "lost\n", 5));
    EXPECT_FALSE(sigpipePending());
    EXPECT_FALSE(sigpipeBlocked()) << "the thread's signal mask must be as it was";

    // Behind the host's own mask the write's SIGPIPE is taken away too, and the mask stays; a
    // SIGPIPE the process raised itself, waiting there, stays for it.
    sigset_t sigpipe;
    sigemptyset(&sigpipe);
    sigaddset(&sigpipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &sigpipe, nullptr);
    EXPECT_FALSE(writeAll(file, "lost\n", 5));
    EXPECT_FALSE(sigpipePending());
    EXPECT_TRUE(sigpipeBlocked());
    // Blocked, so it stays pending. Standard signals don't queue: the write's SIGPIPE would merge
    // with this one, and it must still be there afterwards.
    raise(SIGPIPE);
    EXPECT_FALSE(writeAll(file, "lost\n", 5));
    EXPECT_TRUE(sigpipePending());
    EXPECT_TRUE(sigpipeBlocked());
    const timespec noWait = {0, 0};
    // Taken off before the unblocking, which would otherwise deliver it and end the process. The
    // zero timeout makes the call return at once.
    EXPECT_EQ(sigtimedwait(&sigpipe, nullptr, &noWait), SIGPIPE);
    pthread_sigmask(SIG_UNBLOCK, &sigpipe, nullptr);
    closeFile(file);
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
    // tm_year counts from 1900, so 120 means 2020; tm_mon runs from 0 to 11.
    EXPECT_GE(parts.tm_year, 120);
    EXPECT_GE(parts.tm_mon, 0);
    EXPECT_LE(parts.tm_mon, 11);
}

TEST(ThreadIdentityTest, DiffersBetweenThreadsAndIsStableWithinOne) {
    const std::uint32_t mine = currentThreadId();
    EXPECT_NE(mine, 0u);
    EXPECT_EQ(currentThreadId(), mine);
    std::uint32_t other = 0;
    // This thread is still alive while the other one asks, so the system can't have given both the
    // same id.
    std::thread([&] { other = currentThreadId(); }).join();
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, mine);
}

#if defined(__x86_64__) || defined(_M_X64)
TEST(ProcessorTest, CpuidReportsSse2OnX86_64) {
    unsigned regs[4] = {};
    // The registers come in the order EAX, EBX, ECX, EDX. Leaf 0 puts the highest leaf in EAX,
    // which must be at least 1 for the next query; SSE2 is bit 26 of EDX.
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
    // The answer depends on how the process is run, so this test fails when it is itself being
    // debugged.
    EXPECT_FALSE(debuggerPresent());
}

} // namespace
