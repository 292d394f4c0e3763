#include "LoggingTestSupport.h"

#include <vor/core/logging/FunctionLogger.h>
#include <vor/core/logging/LogManager.h>
#include <vor/core/logging/LogStream.h>

#include <atomic>
#include <map>
#include <regex>
#include <string>
#include <thread>

using VOR::Logging::FunctionLogger;
using VOR::Logging::LogManager;
using VOR::Logging::LogStream;
using VOR::Logging::LogStreamLocker;

namespace {

constexpr int kThreads = 6;
constexpr int kRounds = 150;

/// One round of a worker: a traced call with a nested traced call, and a locked line at each
/// depth, the inner one written in several pieces.
void workerRound(const LogManager::LogIndex& index, int worker, int round) {
    FunctionLogger outer("Worker", "round", index);
    LogManager& manager = LogManager::instance();
    {
        LogStream& stream = manager.getLogStream(index);
        LogStreamLocker locker(&stream);
        stream.ostr() << "worker " << worker << " round " << round << '\n';
    }
    FunctionLogger inner("Worker", "nested", 1, index);
    LogStream& stream = manager.getLogStream(index);
    LogStreamLocker locker(&stream);
    stream.ostr() << "worker " << worker;
    stream.ostr() << " nested ";
    stream.ostr() << round << '\n';
}

/// Checks one thread's lines: balanced enter and exit lines, indentation that follows the
/// nesting, and every round's two lines in order.
void checkThread(const std::vector<std::pair<int, std::string>>& lines) {
    ASSERT_EQ(lines.size(), std::size_t(kRounds) * 6);
    const std::regex workerLine(R"(worker (\d+) (round|nested) (\d+))");
    std::vector<std::string> open;
    int worker = -1;
    int round = 0;
    for (const auto& [indent, text] : lines) {
        std::smatch match;
        if (text.rfind("Enter ", 0) == 0) {
            EXPECT_EQ(indent, 2 * int(open.size())) << text;
            open.push_back(text.substr(6));
        } else if (text.rfind("Exit  ", 0) == 0) {
            ASSERT_FALSE(open.empty()) << text;
            EXPECT_EQ(open.back(), text.substr(6));
            open.pop_back();
            EXPECT_EQ(indent, 2 * int(open.size())) << text;
        } else if (std::regex_match(text, match, workerLine)) {
            if (worker < 0)
                worker = std::stoi(match[1]);
            EXPECT_EQ(std::stoi(match[1]), worker) << "a line of another thread's worker";
            const bool nested = match[2] == "nested";
            EXPECT_EQ(indent, nested ? 4 : 2) << text;
            EXPECT_EQ(std::stoi(match[3]), round) << text;
            if (nested)
                ++round;
        } else {
            ADD_FAILURE() << "broken line: " << text;
        }
    }
    EXPECT_TRUE(open.empty());
    EXPECT_EQ(round, kRounds);
}

using LoggingThreadsTest = vor::test::LoggingTest;

TEST_F(LoggingThreadsTest, ThreadsSharingOneFileKeepLinesWholeAndNestingTheirOwn) {
    // Two channels naming one file: the threads also race on the channels' first use.
    const std::string first = channelName("_A");
    const std::string second = channelName("_B");
    for (const std::string& name : {first, second}) {
        setVariable(name + "_LOG", "threads.log");
        setVariable(name + "_LEVEL", "1");
        setVariable(name + "_PREFIX", "threadid;datetime");
    }
    LogManager::initialize();
    {
        std::vector<std::thread> workers;
        for (int worker = 0; worker < kThreads; ++worker) {
            workers.emplace_back([&, worker] {
                const LogManager::LogIndex index{std::uint32_t(worker % 2),
                                                 (worker % 2 ? second : first).c_str()};
                for (int round = 0; round < kRounds; ++round)
                    workerRound(index, worker, round);
            });
        }
        for (std::thread& t : workers)
            t.join();
    }
    LogManager::terminate();

    const std::regex line(R"((\d+) \d+/\d\d/\d\d \d\d:\d\d:\d\d ( *)(.*))");
    std::map<std::string, std::vector<std::pair<int, std::string>>> byThread;
    for (const std::string& text : vor::test::splitLines(vor::test::readLog("threads.log"))) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(text, match, line)) << "broken line: " << text;
        byThread[match[1]].emplace_back(int(match[2].length()), match[3]);
    }
    ASSERT_EQ(byThread.size(), std::size_t(kThreads));
    for (const auto& [thread, lines] : byThread) {
        SCOPED_TRACE("thread " + thread);
        checkThread(lines);
    }
}

TEST_F(LoggingThreadsTest, ThreadsConfiguringManyChannelsAtOnceGetOneAnswer) {
    // Enough ids to span several storage segments; every third channel writes to one file at a
    // level equal to its id, the others are off. Each thread meets the ids in its own order.
    constexpr std::uint32_t kChannels = 300;
    std::vector<std::string> names;
    for (std::uint32_t id = 0; id < kChannels; ++id) {
        names.push_back(channelName("_" + std::to_string(id)));
        if (id % 3 == 0) {
            setVariable(names.back() + "_LOG", "many.log");
            setVariable(names.back() + "_LEVEL", std::to_string(id));
        }
    }
    LogManager::initialize();
    std::atomic<LogStream*> shared{nullptr};
    std::atomic<int> wrongAnswers{0};
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                LogManager& manager = LogManager::instance();
                for (std::uint32_t k = 0; k < kChannels; ++k) {
                    const std::uint32_t id = t % 2 ? kChannels - 1 - k : (k * 7 + t) % kChannels;
                    const LogManager::LogIndex index{id, names[id].c_str()};
                    const bool enabled = id % 3 == 0;
                    const int level = static_cast<int>(id);
                    if (manager.isEnabled(index) != enabled ||
                        manager.isEnabled(level, index) != enabled ||
                        manager.isEnabled(level + 1, index))
                        ++wrongAnswers;
                    if (!enabled)
                        continue;
                    LogStream* stream = &manager.getLogStream(index);
                    LogStream* expected = nullptr;
                    if (!shared.compare_exchange_strong(expected, stream) && expected != stream)
                        ++wrongAnswers;
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
    }
    LogManager::terminate();
    EXPECT_EQ(wrongAnswers, 0);
    EXPECT_NE(shared.load(), nullptr);
}

} // namespace
