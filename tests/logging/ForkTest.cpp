// A process that forks while its threads log: the child can log, and no line is written twice
// (the text the parent's threads had handed to the file is the parent's to write). Windows has
// no fork.
#ifndef _WIN32

#include "ForkedChild.h"
#include "LoggingTestSupport.h"
#include "Threads.h"

#include <vor/core/logging/LogManager.h>
#include <vor/core/logging/LogStream.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using VOR::Logging::LogManager;
using VOR::Logging::LogStream;
using VOR::Logging::LogStreamLocker;

namespace {

using ForkTest = vor::test::LoggingTest;

// A child that hangs on a lock inherited taken is killed after this.
constexpr std::chrono::seconds kChildLimit(10);

void writeLine(LogStream& stream, const std::string& text) {
    LogStreamLocker locker(&stream);
    stream.ostr() << text << '\n';
}

TEST_F(ForkTest, ChildLogsWhenAnotherThreadHeldTheStreamsLockAtTheFork) {
    LogStream stream("held.log");
    std::atomic<bool> holding{false};
    std::thread holder([&] {
        LogStreamLocker locker(&stream);
        stream.ostr() << "parent ";
        holding = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        stream.ostr() << "line\n";
    });
    while (!holding)
        std::this_thread::yield();
    vor::test::ForkedChild child([&] {
        writeLine(stream, "child line");
        return 0;
    });
    holder.join();
    EXPECT_EQ(child.wait(kChildLimit), 0);
    // The child may take the lock as soon as the holder lets it go, before the parent's line
    // reaches the file: each line is there once and whole, in either order.
    std::vector<std::string> lines = vor::test::splitLines(vor::test::readLog("held.log"));
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"child line", "parent line"}));
}

// A held stream's text goes out at the fork. The child writes through, since the held file is
// its parent's, and leaves that file to the parent.
TEST_F(ForkTest, ForkWritesTheHeldTextAndTheChildWritesThrough) {
    LogStream stream("held.log");
    stream.setFlushInterval(60000);
    writeLine(stream, "before");
    ASSERT_EQ(vor::test::readLog("held.log"), "");
    vor::test::ForkedChild child([&] {
        writeLine(stream, "child");
        return vor::test::readLog("held.log") == "before\nchild\n" ? 0 : 1;
    });
    EXPECT_EQ(child.wait(kChildLimit), 0);
    EXPECT_EQ(vor::test::readLog("held.log"), "before\nchild\n");
    EXPECT_TRUE(std::filesystem::exists("held.log.held"));
    writeLine(stream, "after");
    EXPECT_EQ(vor::test::readLog("held.log"), "before\nchild\n");
}

// Threads write lines and configure new channels all the time while another thread forks;
// every child configures a channel and writes a line of its own.
TEST_F(ForkTest, ForksAmidWritingThreadsKeepEveryLineOnce) {
    constexpr int kThreads = 4;
    constexpr int kForks = 30;
    const std::string name = channelName();
    setVariable(name + "_LOG", "busy.log");
    LogManager::initialize();
    std::atomic<bool> stop{false};
    std::atomic<std::uint32_t> nextId{kForks};
    // The file is opened, and emptied, before the first child can open it.
    ASSERT_TRUE(LogManager::instance().isEnabled({nextId++, name.c_str()}));
    std::atomic<int> finished{0};
    // The last thread forks; the others write until it is done.
    vor::test::onThreads(kThreads + 1, [&](int thread) {
        if (thread == kThreads) {
            for (int fork = 0; fork < kForks; ++fork) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                vor::test::ForkedChild child([&] {
                    const LogManager::LogIndex index{std::uint32_t(fork), name.c_str()};
                    writeLine(LogManager::instance().getLogStream(index),
                              "child " + std::to_string(fork));
                    return 0;
                });
                finished += child.wait(kChildLimit) == 0;
            }
            stop = true;
        }
        for (int line = 0; !stop; ++line) {
            const LogManager::LogIndex index{nextId++, name.c_str()};
            LogManager& manager = LogManager::instance();
            if (manager.isEnabled(index))
                writeLine(manager.getLogStream(index),
                          "thread " + std::to_string(thread) + " line " + std::to_string(line));
        }
    });
    LogManager::terminate();
    EXPECT_EQ(finished, kForks);

    const std::regex parentLine(R"(thread (\d+) line (\d+))");
    const std::regex childLine(R"(child (\d+))");
    std::map<int, int> next;
    std::map<int, int> children;
    for (const std::string& line : vor::test::splitLines(vor::test::readLog("busy.log"))) {
        std::smatch match;
        if (std::regex_match(line, match, parentLine))
            EXPECT_EQ(std::stoi(match[2]), next[std::stoi(match[1])]++)
                << "lost or twice: " << line;
        else if (std::regex_match(line, match, childLine))
            ++children[std::stoi(match[1])];
        else
            ADD_FAILURE() << "broken line: " << line.substr(0, 80);
    }
    EXPECT_EQ(next.size(), std::size_t(kThreads));
    EXPECT_EQ(children.size(), std::size_t(kForks));
    for (const auto& [fork, count] : children)
        EXPECT_EQ(count, 1) << "child " << fork;
}

// The fork handlers hold the manager's lock across the fork while another thread stops and
// starts logging, which destroys that lock and makes a new one.
TEST_F(ForkTest, ForksWhileAnotherThreadStopsAndStartsLogging) {
    constexpr int kForks = 200;
    const std::string name = channelName();
    setVariable(name + "_LOG", "restart.log");
    std::atomic<bool> stop{false};
    std::thread restarter([&] {
        while (!stop) {
            LogManager::initialize();
            LogManager::instance().isEnabled({0, name.c_str()});
            LogManager::terminate();
        }
    });
    int finished = 0;
    for (int fork = 0; fork < kForks; ++fork) {
        vor::test::ForkedChild child([] { return 0; });
        finished += child.wait(kChildLimit) == 0;
    }
    stop = true;
    restarter.join();
    EXPECT_EQ(finished, kForks);
}

} // namespace

#endif
