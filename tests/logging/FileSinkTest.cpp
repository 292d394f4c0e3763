// File sinks under many threads: each line is in the file when its locker's release returns,
// whole and in lock order, also when one locker writes more than the sink buffers; and a sink
// whose writes fail drops its text without keeping anyone waiting.
#include "Environment.h"
#include "ForkedChild.h"
#include "LoggingTestSupport.h"
#include "Threads.h"

#include <vor/core/logging/LogStream.h>

#ifdef __linux__
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <optional>
#include <regex>
#include <string>

#ifdef __linux__
#include "HeldWrites.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#endif

using VOR::Logging::LogStream;
using VOR::Logging::LogStreamLocker;
using vor::test::onThreads;

namespace {

// A file sink writes text mode: on Windows each line feed takes two bytes in the file.
#ifdef _WIN32
constexpr std::uint64_t kLineEndBytes = 2;
#else
constexpr std::uint64_t kLineEndBytes = 1;
#endif

using FileSinkTest = vor::test::LoggingTest;

void writeLine(LogStream& stream, const std::string& text) {
    LogStreamLocker locker(&stream);
    stream.ostr() << text << '\n';
}

/// Checks that `text` holds exactly `lines` lines "thread T line L" of each of `threads`
/// threads, each thread's in order.
void expectWholeLinesInOrder(const std::string& text, int threads, int lines) {
    const std::regex pattern(R"(thread (\d+) line (\d+))");
    std::map<int, int> next;
    for (const std::string& line : vor::test::splitLines(text)) {
        std::smatch match;
        if (!std::regex_match(line, match, pattern)) {
            ADD_FAILURE() << "broken line: " << line.substr(0, 80);
            return;
        }
        EXPECT_EQ(std::stoi(match[2]), next[std::stoi(match[1])]++) << line;
    }
    ASSERT_EQ(next.size(), std::size_t(threads));
    for (const auto& [thread, count] : next)
        EXPECT_EQ(count, lines) << "thread " << thread;
}

TEST_F(FileSinkTest, EveryLineIsInTheFileWhenItsLockerHasBeenReleased) {
    constexpr int kThreads = 8;
    constexpr int kLines = 1000; // some 160 KB: more than the sink holds, so lines cross its end
    const std::string path = pathOf("released.log");
    LogStream stream(VOR::String(path.c_str()));
    std::uint64_t fileSize = 0; // what the file holds once every locker so far is released
    std::atomic<int> lateLines{0};
    onThreads(kThreads, [&](int thread) {
        for (int line = 0; line < kLines; ++line) {
            std::uint64_t mine = 0;
            {
                LogStreamLocker locker(&stream);
                const std::string text =
                    "thread " + std::to_string(thread) + " line " + std::to_string(line);
                stream.ostr() << text << '\n';
                fileSize += text.size() + kLineEndBytes;
                mine = fileSize;
            }
            if (std::filesystem::file_size(path) < mine)
                ++lateLines;
        }
    });
    EXPECT_EQ(lateLines, 0);
    expectWholeLinesInOrder(vor::test::readLog(path), kThreads, kLines);
}

TEST_F(FileSinkTest, NestedLockerPutsItsTextIntoTheFileWhileTheOuterOneHoldsTheLock) {
    const std::string path = pathOf("nested.log");
    LogStream stream(VOR::String(path.c_str()));
    {
        LogStreamLocker outer(&stream);
        stream.ostr() << "outer ";
        writeLine(stream, "inner");
        EXPECT_EQ(vor::test::readLog(path), "outer inner\n");
        stream.ostr() << "after\n";
    }
    EXPECT_EQ(vor::test::readLog(path), "outer inner\nafter\n");
}

TEST_F(FileSinkTest, TextLargerThanTheSinkBuffersStaysWholeAmongOtherThreadsLines) {
    constexpr int kLines = 200;
    constexpr int kLongTexts = 5;
    const std::string path = pathOf("long.log");
    const std::string longText(300000, 'L');
    {
        LogStream stream(VOR::String(path.c_str()));
        onThreads(4, [&](int thread) {
            if (thread == 0) {
                for (int n = 0; n < kLongTexts; ++n)
                    writeLine(stream, longText);
                return;
            }
            for (int line = 0; line < kLines; ++line)
                writeLine(stream,
                          "thread " + std::to_string(thread) + " line " + std::to_string(line));
        });
    }
    std::string shortLines;
    int longLines = 0;
    for (const std::string& line : vor::test::splitLines(vor::test::readLog(path))) {
        if (line[0] != 'L') {
            shortLines += line + '\n';
            continue;
        }
        EXPECT_EQ(line, longText) << "long text " << longLines << " broken up";
        ++longLines;
    }
    EXPECT_EQ(longLines, kLongTexts);
    expectWholeLinesInOrder(shortLines, 3, kLines);
}

TEST_F(FileSinkTest, LinesEndAsTextFilesDoOnTheSystem) {
    const std::string path = pathOf("text-mode.log");
    {
        LogStream stream(VOR::String(path.c_str()));
        writeLine(stream, "a");
        writeLine(stream, "b");
    }
#ifdef _WIN32
    EXPECT_EQ(vor::test::readFile(path), "a\r\nb\r\n");
#else
    EXPECT_EQ(vor::test::readFile(path), "a\nb\n");
#endif
}

TEST_F(FileSinkTest, FailedWriteDropsAllLaterTextAndKeepsNoWriterWaiting) {
#ifdef __linux__
    // Every write to this device fails as on a full disk. Threads that write on regardless, also
    // while the first write fails, all come back.
    LogStream shared("/dev/full");
    std::atomic<int> released{0};
    onThreads(4, [&](int thread) {
        for (int line = 0; line < 100; ++line) {
            writeLine(shared, "thread " + std::to_string(thread));
            ++released;
        }
    });
    EXPECT_EQ(released, 400);
    EXPECT_TRUE(shared.ostr().bad());
    // The release of the line whose write failed leaves the stream bad.
    LogStream single("/dev/full");
    writeLine(single, "refused");
    EXPECT_TRUE(single.ostr().bad());
#else
    GTEST_SKIP() << "this system has no device whose writes fail";
#endif
}

#ifdef __linux__
// A logger must not end the program it serves: with SIGPIPE's default action this test process
// would end at the write into the pipe whose reader has left.
TEST_F(FileSinkTest, PipeWhoseReaderLeftFailsLikeAFullDisk) {
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    const int reader = open("pipe", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    LogStream stream("pipe");
    writeLine(stream, "read");
    EXPECT_FALSE(stream.ostr().bad());
    close(reader);
    writeLine(stream, "lost");
    EXPECT_TRUE(stream.ostr().bad());
}
#endif

// Each stream appends, so the lines of two streams on one file interleave and none overwrites
// another, whether the streams are in one process or in two.
TEST_F(FileSinkTest, TwoNamesOfOneFileKeepEveryLine) {
    if (vor::test::underWine())
        GTEST_SKIP() << "Wine does not make the writes of two handles with append access atomic";
    constexpr int kLines = 4000; // some 80 KB: more than the sink holds, so lines cross its end
    LogStream named(VOR::String(pathOf("alias.log").c_str()));
    LogStream aliased("./alias.log"); // the test runs in the temporary folder
    onThreads(2, [&](int thread) {
        LogStream& stream = thread == 0 ? named : aliased;
        for (int line = 0; line < kLines; ++line)
            writeLine(stream, "thread " + std::to_string(thread) + " line " + std::to_string(line));
    });
    expectWholeLinesInOrder(vor::test::readLog(pathOf("alias.log")), 2, kLines);
}

#ifndef _WIN32
TEST_F(FileSinkTest, TwoProcessesOnOneFileKeepEveryLine) {
    constexpr int kLines = 4000; // some 80 KB: more than the sink holds, so lines cross its end
    LogStream parents("shared.log");
    LogStream childs("shared.log");
    const auto writeLines = [&](LogStream& stream, int process) {
        for (int line = 0; line < kLines; ++line)
            writeLine(stream,
                      "thread " + std::to_string(process) + " line " + std::to_string(line));
    };
    vor::test::ForkedChild child([&] {
        writeLines(childs, 1);
        return 0;
    });
    writeLines(parents, 0);
    EXPECT_EQ(child.wait(std::chrono::seconds(30)), 0);
    expectWholeLinesInOrder(vor::test::readLog(pathOf("shared.log")), 2, kLines);
}
#endif

#ifdef __linux__
/// In a child process: writes "kept", makes the next write fail by a file size limit (its
/// signal ignored, so that the write returns EFBIG), lifts the limit so that writes could
/// succeed again, and writes once more. Exits with 0 when the stream went bad at the failure.
[[noreturn]] void failOnceThenWriteAgain(const std::string& path) {
    std::signal(SIGXFSZ, SIG_IGN);
    LogStream stream(VOR::String(path.c_str()));
    writeLine(stream, "kept");
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit full = saved;
    full.rlim_cur = 5; // the size of "kept\n"
    setrlimit(RLIMIT_FSIZE, &full);
    writeLine(stream, "refused");
    const bool bad = stream.ostr().bad();
    setrlimit(RLIMIT_FSIZE, &saved);
    writeLine(stream, "dropped");
    std::exit(bad ? 0 : 1);
}

using FileSinkDeathTest = FileSinkTest;

// A file with a gap would pass for a complete one: after the first failed write nothing more
// reaches the file, even where it could.
TEST_F(FileSinkDeathTest, AfterAFailedWriteNothingMoreReachesTheFile) {
    const std::string path = pathOf("failed-once.log");
    EXPECT_EXIT(failOnceThenWriteAgain(path), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(vor::test::readLog(path), "kept\n");
}

/// For tests that see where other threads wait.
class HeldFileSinkTest : public FileSinkTest {
protected:
    void SetUp() override {
        FileSinkTest::SetUp();
        if (!vor::test::systemCallsVisible())
            GTEST_SKIP() << "the system calls of this process's threads are not visible";
    }
};

/// A log stream into a named pipe that is full: each write to it blocks until the test drains
/// the pipe.
struct HeldSink {
    explicit HeldSink(const std::string& path) : pipe(path) {
        pipe.openReader();
        stream.emplace(VOR::String(path.c_str()));
        pipe.fill();
    }
    vor::test::NamedPipe pipe;
    std::optional<LogStream> stream;
};

// The only waiter has stopped spinning and blocks. The write it waits for does not hold its
// text: when that write is over, the waiter wakes and writes its text itself.
TEST_F(HeldFileSinkTest, BlockedWaiterReturnsWhenTheWriteBeforeItsTextIsOver) {
    HeldSink sink(pathOf("held.pipe"));
    LogStream& stream = *sink.stream;
    std::string text;
    {
        vor::test::ObservedThread writer([&] { writeLine(stream, "first"); });
        ASSERT_TRUE(writer.blockedIn(SYS_write));
        vor::test::ObservedThread waiter([&] { writeLine(stream, "second"); });
        ASSERT_TRUE(waiter.blockedIn(SYS_futex));
        text = sink.pipe.drain();
        EXPECT_TRUE(writer.finished());
        EXPECT_TRUE(waiter.finished());
    }
    EXPECT_TRUE(sink.pipe.drainUntil(13, text));
    EXPECT_EQ(text, "first\nsecond\n");
}

// A waiter whose text another thread's write carries returns when that write is over, also
// when the next write has begun before it looks, and is held.
TEST_F(HeldFileSinkTest, WaiterReturnsWhenTheWriteOfItsTextIsOverThoughTheNextIsUnderWay) {
    HeldSink sink(pathOf("held.pipe"));
    LogStream& stream = *sink.stream;
    // After the first line the waiter's and the covering writer's fill the pipe exactly.
    const std::string waiterLine(4091, 'u');
    std::string text;
    {
        vor::test::ObservedThread first([&] { writeLine(stream, "x"); });
        ASSERT_TRUE(first.blockedIn(SYS_write));
        vor::test::ObservedThread waiter([&] { writeLine(stream, waiterLine); });
        ASSERT_TRUE(waiter.blockedIn(SYS_futex));
        vor::test::ObservedThread covering([&] { writeLine(stream, "v"); });
        ASSERT_TRUE(covering.blockedIn(SYS_futex));
        // While the waiter is stopped, the other waiter writes both texts, and the next write
        // begins and is held.
        waiter.pause();
        sink.pipe.makeRoom();
        EXPECT_TRUE(first.finished());
        EXPECT_TRUE(covering.finished());
        vor::test::ObservedThread next([&] { writeLine(stream, "z"); });
        EXPECT_TRUE(next.blockedIn(SYS_write));
        waiter.resume();
        EXPECT_TRUE(waiter.finished());
        text = sink.pipe.drain();
    }
    const std::string expected = "x\n" + waiterLine + "\nv\nz\n";
    EXPECT_TRUE(sink.pipe.drainUntil(expected.size(), text));
    EXPECT_EQ(text, expected);
}

// Text handed over while a write is under way goes with it when that write fails, though the
// sink could write it later: the file must not show a gap.
TEST_F(HeldFileSinkTest, TextHandedOverBeforeAFailedWriteIsDroppedWithIt) {
    HeldSink sink(pathOf("held.pipe"));
    LogStream& stream = *sink.stream;
    const auto previous = std::signal(SIGPIPE, SIG_IGN); // a reader gone fails the write
    std::string text;
    {
        vor::test::ObservedThread failing([&] { writeLine(stream, "x"); });
        ASSERT_TRUE(failing.blockedIn(SYS_write));
        vor::test::ObservedThread waiter([&] { writeLine(stream, "u"); });
        ASSERT_TRUE(waiter.blockedIn(SYS_futex));
        // The first write fails while the waiter is stopped; then a reader makes room again.
        waiter.pause();
        sink.pipe.closeReader();
        EXPECT_TRUE(failing.finished());
        sink.pipe.openReader();
        sink.pipe.makeRoom();
        waiter.resume();
        EXPECT_TRUE(waiter.finished());
        text = sink.pipe.drain();
    }
    std::signal(SIGPIPE, previous);
    EXPECT_EQ(text, "");
    EXPECT_TRUE(stream.ostr().bad());
}

// The thread that writes next finds another thread holding the stream's lock: it waits a little
// for that thread's text, and no longer.
TEST_F(HeldFileSinkTest, WriterWaitsOnlyBrieflyForTheLockHoldersText) {
    HeldSink sink(pathOf("held.pipe"));
    LogStream& stream = *sink.stream;
    std::promise<void> letGo;
    const std::shared_future<void> lettingGo = letGo.get_future();
    std::string text;
    {
        vor::test::ObservedThread writer([&] { writeLine(stream, "first"); });
        ASSERT_TRUE(writer.blockedIn(SYS_write));
        vor::test::ObservedThread next([&] { writeLine(stream, "second"); });
        ASSERT_TRUE(next.blockedIn(SYS_futex));
        vor::test::ObservedThread holder([&] {
            LogStreamLocker locker(&stream);
            stream.ostr() << "third";
            lettingGo.wait();
            stream.ostr() << '\n';
        });
        ASSERT_TRUE(holder.blockedIn(SYS_futex)); // holding the lock, waiting to be let go
        text = sink.pipe.drain();
        EXPECT_TRUE(next.finished());
        letGo.set_value();
    }
    EXPECT_TRUE(sink.pipe.drainUntil(19, text));
    EXPECT_EQ(text, "first\nsecond\nthird\n");
}
#endif

} // namespace
