// Channels set in code: against the environment, changed at run time while threads log, and the
// channel and level prefix items.
#include "LoggingTestSupport.h"
#include "Threads.h"
#include "Throws.h"

#include <vor/core/ThreadID.h>
#include <vor/core/exceptions/ParameterException.h>
#include <vor/core/logging/Log.h>

#include <atomic>
#include <climits>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using VOR::Logging::ChannelSettings;
using VOR::Logging::LoggingInserter;
using VOR::Logging::LogManager;
using vor::test::KeepingSink;
using vor::test::throws;

namespace {

// Checks how logging channels react when code, rather than the environment, decides their sink,
// level and prefix items. The fixture brings the log manager up for each test and takes it down
// after, so settings do not carry over through the manager. A test usually sets environment
// variables, changes the channel through the manager, logs with the macros, then compares the
// sink's text with the exact lines expected. The last two tests make those changes while other
// threads log, and match the lines found against a counter raised inside the logging statements.
class ChannelSettingsTest : public vor::test::ChannelTest {
protected:
    void SetUp() override {
        ChannelTest::SetUp();
        LogManager::initialize();
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the manager stops while the base fixture's set-up still stands.
        LogManager::terminate();
        ChannelTest::TearDown();
    }

    // Leaving out the level gives INT_MIN, at which statements without a level are logged but
    // leveled ones such as level 0 are not.
    static ChannelSettings fileSettings(const char* path, int level = INT_MIN) {
        ChannelSettings settings;
        settings.sink = path;
        settings.level = level;
        return settings;
    }
    LogManager& manager() { return LogManager::instance(); }
    std::string log(const char* file) const { return vor::test::readLog(pathOf(file)); }
};

TEST_F(ChannelSettingsTest, DefaultSettingsTurnTheChannelOff) {
    setChannelVariable("_LOG", "environment.log");
    manager().configureChannel(index(), ChannelSettings());
    EXPECT_FALSE(manager().isEnabled(index()));
    // A level is enabled when it is not above the channel's, and INT_MIN is above none. False here
    // therefore means the channel is off, not merely set low.
    EXPECT_FALSE(manager().isEnabled(INT_MIN, index()));
    EXPECT_FALSE(std::filesystem::exists(pathOf("environment.log")));
}

TEST_F(ChannelSettingsTest, SettingsReplaceTheEnvironment) {
    setChannelVariable("_LOG", "environment.log");
    setChannelVariable("_LEVEL", "9");
    manager().configureChannel(index(), fileSettings("code.log", 2));
    EXPECT_TRUE(manager().isEnabled(2, index()));
    // Level 3 tells the two sources apart: it would pass the environment's 9 but exceeds the 2 set
    // in code.
    EXPECT_FALSE(manager().isEnabled(3, index()));
    VOR_LOG(index()) << "from code";
    EXPECT_EQ(log("code.log"), "from code\n");
    EXPECT_FALSE(std::filesystem::exists(pathOf("environment.log")));
}

TEST_F(ChannelSettingsTest, SettingsAfterFirstUseMoveTheChannel) {
    setChannelVariable("_LOG", "environment.log");
    {
        VOR_TRACE_FUNCTION("Scope", index());
        VOR_LOG(index()) << "before";
        // The move happens while the trace is still open, so its exit line is written after the
        // channel already points at code.log.
        manager().configureChannel(index(), fileSettings("code.log"));
        VOR_LOG(index()) << "after";
    }
    // The trace's exit line stays with its enter line, in the stream that is still open.
    EXPECT_EQ(log("environment.log"), "Enter Scope::TestBody\n  before\nExit  Scope::TestBody\n");
    // No indent here: the nesting opened by the trace belongs to the stream it started in, not to
    // the channel.
    EXPECT_EQ(log("code.log"), "after\n");
}

TEST_F(ChannelSettingsTest, SetLevelKeepsTheSink) {
    setChannelVariable("_LOG", "environment.log");
    setChannelVariable("_LEVEL", "1");
    // This is the channel's first use, so the call has to take the sink from the environment while
    // its own 5 replaces the 1 given there.
    manager().setLevel(index(), 5);
    VOR_LOG_LEVEL(5, index()) << "five";
    VOR_LOG_LEVEL(6, index()) << "six";
    // Drops even level 0, since 0 is above INT_MIN; the sink is kept, but "zero" must not appear
    // in it.
    manager().setLevel(index(), INT_MIN);
    VOR_LOG_LEVEL(0, index()) << "zero";
    EXPECT_EQ(log("environment.log"), "five\n");
}

TEST_F(ChannelSettingsTest, SinkThatCannotBeOpenedDropsOnlyItsText) {
    const std::string other = channelName("_OTHER");
    setVariable(other + "_LOG", "other.log");
    const LogManager::LogIndex second = {1, other.c_str()};
    // The folder does not exist, so the file cannot be created.
    manager().configureChannel(index(), fileSettings("missing folder/code.log"));
    // A sink that fails to open does not turn the channel off: statements still run and their text
    // is lost.
    EXPECT_TRUE(manager().isEnabled(index()));
    VOR_LOG(index()) << "dropped";
    VOR_LOG(second) << "kept";
    EXPECT_EQ(log("other.log"), "kept\n");
}

TEST_F(ChannelSettingsTest, NullNameNeedsNoEnvironment) {
    const LogManager::LogIndex unnamed = {3, nullptr};
    // With no settings yet, setLevel would need the environment, whose variable names are built
    // from the channel's name. A null name leaves nothing to build from, hence the exception.
    EXPECT_TRUE(throws<VOR::ParameterException>([&] { manager().setLevel(unnamed, 1); },
                                                "core/logging/LogManager.cpp", "index.name"));
    ChannelSettings settings = fileSettings("unnamed.log", 1);
    settings.prefixItems = LoggingInserter::PREFIX_CHANNEL;
    manager().configureChannel(unnamed, settings);
    // The call that threw above now succeeds, because configureChannel has supplied the settings.
    // Raising 1 to 2 is what lets the next statement through.
    manager().setLevel(unnamed, 2);
    VOR_LOG_LEVEL(2, unnamed) << "no name to show";
    const LogManager::LogIndex empty = {4, ""};
    manager().configureChannel(empty, settings);
    VOR_LOG(empty) << "an empty name";
    // For a null or an empty name the channel item vanishes together with its separating blank, so
    // neither line starts with a space.
    EXPECT_EQ(log("unnamed.log"), "no name to show\nan empty name\n");
}

TEST_F(ChannelSettingsTest, ChannelAndLevelItemsFollowThreadIdAndDateTime) {
    const std::string other = channelName("_OTHER");
    setChannelVariable("_LOG", "shared.log");
    // The order in the variable does not matter: the lines below show thread id, channel, level.
    setChannelVariable("_PREFIX", "level;channel;threadid");
    setVariable(other + "_LOG", "shared.log");
    setVariable(other + "_LEVEL", "7");
    // This channel has no prefix variable of its own, yet its lines carry the items, because both
    // channels write to the one stream of shared.log.
    const LogManager::LogIndex second = {1, other.c_str()};
    // A statement without a level leaves the level item out, rather than showing a placeholder.
    VOR_LOG(index()) << "plain";
    VOR_LOG_LEVEL(-7, second) << "leveled";
    { VOR_TRACE_FUNCTION_LEVEL("Scope", 7, second); }
    const std::string id = VOR::ThreadID().asString().c_str();
    const std::string first = index().name;
    EXPECT_EQ(log("shared.log"), id + " " + first + " plain\n" + id + " " + other +
                                     " -7 leveled\n" + id + " " + other +
                                     " 7 Enter Scope::TestBody\n" + id + " " + other +
                                     " 7 Exit  Scope::TestBody\n");
}

TEST_F(ChannelSettingsTest, StandardErrorIsASink) {
    setChannelVariable("_LOG", "cerr");
    setChannelVariable("_PREFIX", "channel");
    ::testing::internal::CaptureStderr();
    VOR_LOG(index()) << "to standard error";
    const std::string text = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(text, std::string(index().name) + " to standard error\n");
    // The name must select the standard error stream, not create a file called "cerr".
    EXPECT_FALSE(std::filesystem::exists(pathOf("cerr")));
}

/// Writers log through one channel while another thread moves it between two host sinks and a
/// file and changes its level: every line a writer wrote arrives whole, in exactly one sink.
TEST_F(ChannelSettingsTest, ChangesRaceWithWritingThreads) {
    constexpr int kWriters = 4;
    constexpr int kLines = 400;
    KeepingSink sinks[2];
    manager().configureChannel(index(), fileSettings("race.log", 1));
    std::atomic<int> written{0};
    std::atomic<int> rounds{0};
    std::atomic<int> writersDone{0};
    vor::test::onThreads(kWriters + 1, [&](int thread) {
        if (thread == kWriters) {
            // Keeps changing until the last writer is done, so the changes span the writers' whole
            // run.
            for (int round = 0; writersDone.load() < kWriters; ++round) {
                ChannelSettings settings = fileSettings("race.log", 1);
                // Rounds 0 and 1 go to the two host sinks and round 2 to race.log; round 3 starts
                // over with the first sink.
                if (round % 3 != 2)
                    settings.hostSink = &sinks[round % 3];
                manager().configureChannel(index(), settings);
                // Odd rounds drop to level 0 for a moment, which shuts out the writers' level 1
                // lines; the next call lets them in again.
                manager().setLevel(index(), round % 2 == 0 ? 1 : 0);
                manager().setLevel(index(), 1);
                ++rounds;
            }
            return;
        }
        while (rounds.load() == 0)
            std::this_thread::yield(); // the changes have begun
        // The counter is raised inside the streamed expression, so a statement skipped at level 0
        // is not counted. The total may thus stay below 4 * 400 = 1600.
        for (int i = 0; i < kLines; ++i)
            VOR_LOG_LEVEL(1, index()) << "writer " << thread << " line " << (written++, i);
        ++writersDone;
    });
    // Writers wait for the first round, so a second one proves that a change began before all of
    // them had finished.
    EXPECT_GT(rounds.load(), 1);

    // Each destination's lines: whole, and each writer's in the order it wrote them.
    std::vector<std::vector<std::string>> destinations = {vor::test::splitLines(log("race.log"))};
    for (const KeepingSink& sink : sinks) {
        destinations.emplace_back();
        for (const std::string& text : sink.texts) {
            const std::vector<std::string> received = vor::test::splitLines(text);
            // One text handed to a host sink holds one statement's line, neither split nor merged
            // with another.
            EXPECT_EQ(received.size(), 1u) << text;
            destinations.back().insert(destinations.back().end(), received.begin(), received.end());
        }
    }
    const std::regex whole(R"(writer (\d) line (\d+))");
    int lines = 0;
    for (const std::vector<std::string>& destination : destinations) {
        int last[kWriters] = {-1, -1, -1, -1};
        for (const std::string& line : destination) {
            std::smatch match;
            // Stops the test on a torn line, before its pieces are used as a number and an array
            // index.
            ASSERT_TRUE(std::regex_match(line, match, whole)) << line;
            int& previous = last[std::stoi(match[1])];
            // Gaps are fine, as lines go to other sinks or are skipped: 3 then 7 passes, while 7
            // then 7 or 7 then 5 fails.
            EXPECT_GT(std::stoi(match[2]), previous) << line;
            previous = std::stoi(match[2]);
            ++lines;
        }
    }
    EXPECT_EQ(lines, written.load());
}

/// Writers log through one channel, leveled and not, while another thread switches it to a new
/// file each round: every switch publishes a stream built after the writers started, and a
/// writer that finds it must find it built (which ThreadSanitizer checks). Every line arrives.
TEST_F(ChannelSettingsTest, WritersFindEachNewStreamBuilt) {
    constexpr int kWriters = 3;
    constexpr int kRounds = 300;
    std::atomic<int> written{0};
    std::atomic<bool> switching{true};
    const auto roundFile = [](int round) { return "round" + std::to_string(round) + ".log"; };
    vor::test::onThreads(kWriters + 1, [&](int thread) {
        if (thread == kWriters) {
            for (int round = 0; round < kRounds; ++round)
                manager().configureChannel(index(), fileSettings(roundFile(round).c_str(), 0));
            // Cleared after the last switch, so writers keep logging through all 300 of them.
            switching = false;
            return;
        }
        while (switching) {
            // The comma expression counts the line but streams the thread number, and only runs if
            // the statement is enabled.
            VOR_LOG(index()) << "writer " << (written++, thread);
            VOR_LOG_LEVEL(0, index()) << "leveled writer " << (written++, thread);
        }
    });
    std::size_t lines = 0;
    for (int round = 0; round < kRounds; ++round)
        lines += vor::test::splitLines(log(roundFile(round).c_str())).size();
    // A line may land in any round's file, so only the sum over all of them can be compared.
    EXPECT_EQ(lines, std::size_t(written.load()));
}

} // namespace
