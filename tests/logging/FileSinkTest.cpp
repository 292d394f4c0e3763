// File sinks under many threads: each line is in the file when its locker's release returns,
// whole and in lock order, also when one locker writes more than the sink buffers; and a sink
// whose writes fail drops its text without keeping anyone waiting.
#include "LoggingTestSupport.h"
#include "Threads.h"

#include <vor/core/logging/LogStream.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <regex>
#include <string>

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

} // namespace
