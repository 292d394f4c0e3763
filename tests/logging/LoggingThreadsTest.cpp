#include "LoggingTestSupport.h"
#include "Threads.h"

#include <vor/core/logging/FunctionLogger.h>
#include <vor/core/logging/LogManager.h>
#include <vor/core/logging/LogStream.h>

#include <atomic>
#include <map>
#include <regex>
#include <string>

using VOR::Logging::FunctionLogger;
using VOR::Logging::LogManager;
using VOR::Logging::LogStream;
using VOR::Logging::LogStreamLocker;

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 200;

/// How deep a round nests its traced calls.
int depthOf(int round) {
    return 1 + round % 4;
}

/// A traced function (level 1, written) that writes one line in pieces and calls itself until
/// `depth` reaches 1. The level-2 trace inside is above the channel's level: it writes nothing
/// and moves nothing.
void nested(const LogManager::LogIndex& index, int worker, int round, int depth) {
    FunctionLogger traced("Worker", "nested", 1, index);
    FunctionLogger hidden("Worker", "hidden", 2, index);
    {
        LogStream& stream = LogManager::instance().getLogStream(index);
        LogStreamLocker locker(&stream);
        stream.ostr() << "worker " << worker;
        stream.ostr() << " round " << round;
        stream.ostr() << " depth " << depth << '\n';
    }
    if (depth > 1)
        nested(index, worker, round, depth - 1);
}

void workerRound(const LogManager::LogIndex& index, int worker, int round) {
    FunctionLogger outer("Worker", "round", index);
    nested(index, worker, round, depthOf(round));
}

/// Checks one thread's lines: every enter line closed by its exit line, indentation of exactly
/// two blanks per open traced call, and every round's lines whole and in order.
void checkThread(const std::vector<std::pair<int, std::string>>& lines) {
    const std::regex workerLine(R"(worker (\d+) round (\d+) depth (\d+))");
    std::vector<std::string> open;
    int worker = -1;
    int round = 0;
    int depth = 0; // the depth of the next worker line of the round
    for (const auto& [indent, text] : lines) {
        std::smatch match;
        if (text.rfind("Enter ", 0) == 0) {
            EXPECT_EQ(indent, 2 * int(open.size())) << text;
            open.push_back(text.substr(6));
            if (open.back() == "Worker::round")
                depth = depthOf(round);
        } else if (text.rfind("Exit  ", 0) == 0) {
            ASSERT_FALSE(open.empty()) << text;
            EXPECT_EQ(open.back(), text.substr(6));
            open.pop_back();
            EXPECT_EQ(indent, 2 * int(open.size())) << text;
            if (text == "Exit  Worker::round") {
                EXPECT_EQ(depth, 0) << "round " << round << " ended early";
                ++round;
            }
        } else if (std::regex_match(text, match, workerLine)) {
            if (worker < 0)
                worker = std::stoi(match[1]);
            EXPECT_EQ(std::stoi(match[1]), worker) << "a line of another thread's worker";
            EXPECT_EQ(std::stoi(match[2]), round) << text;
            EXPECT_EQ(std::stoi(match[3]), depth) << text;
            EXPECT_EQ(indent, 2 * int(open.size())) << text;
            EXPECT_FALSE(open.empty() || open.back() != "Worker::nested") << text;
            --depth;
        } else {
            ADD_FAILURE() << "broken line: " << text;
        }
    }
    EXPECT_TRUE(open.empty());
    EXPECT_EQ(round, kRounds);
}

using LoggingThreadsTest = vor::test::LoggingTest;

// A stress test sized for CI: threads writing nested traced calls through two channels that
// share one file; every line is checked.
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
    vor::test::onThreads(kThreads, [&](int worker) {
        const LogManager::LogIndex index{std::uint32_t(worker % 2),
                                         (worker % 2 ? second : first).c_str()};
        for (int round = 0; round < kRounds; ++round)
            workerRound(index, worker, round);
    });
    LogManager::terminate();

    const std::string log = vor::test::readLog("threads.log");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), '\n') << "the last line is cut";
    const std::regex line(R"((\d+) \d+/\d\d/\d\d \d\d:\d\d:\d\d ( *)(.*))");
    std::map<std::string, std::vector<std::pair<int, std::string>>> byThread;
    for (const std::string& text : vor::test::splitLines(log)) {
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
    // Enough ids to make the channel table grow and be replaced several times while the threads
    // read it; every third channel writes to one file at a level equal to its id, the others are
    // off. Each thread meets the ids in its own order.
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
    vor::test::onThreads(kThreads, [&](int t) {
        LogManager& manager = LogManager::instance();
        for (std::uint32_t k = 0; k < kChannels; ++k) {
            const std::uint32_t id = t % 2 ? kChannels - 1 - k : (k * 7 + t) % kChannels;
            const LogManager::LogIndex index{id, names[id].c_str()};
            const bool enabled = id % 3 == 0;
            const int level = static_cast<int>(id);
            if (manager.isEnabled(index) != enabled || manager.isEnabled(level, index) != enabled ||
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
    LogManager::terminate();
    EXPECT_EQ(wrongAnswers, 0);
    EXPECT_NE(shared.load(), nullptr);
}

} // namespace
