/*
 * Checks how the log manager turns environment variables into channels: `_LOG` names the sink,
 * `_LEVEL` the highest level that passes and `_PREFIX` the items before each line. A channel is
 * found by its id and reads its variables at its first use, so tests set them after the manager
 * has started but before they first ask about the channel. Later changes count only for a new
 * manager. Further tests cover the sharing of one sink's stream, the growth of the channel table,
 * and threads that configure or query channels at the same time.
 */
#include "CaseName.h"
#include "Environment.h"
#include "LoggingTestSupport.h"
#include "Threads.h"
#include "Throws.h"

#include <vor/core/ThreadID.h>
#include <vor/core/exceptions/InternalException.h>
#include <vor/core/exceptions/ParameterException.h>
#include <vor/core/logging/LogManager.h>
#include <vor/core/logging/LogStream.h>

#include <atomic>
#include <climits>
#include <filesystem>
#include <list>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#ifdef __linux__
#include "HeldWrites.h"

#include <sys/syscall.h>
#endif

using VOR::Logging::LogManager;
using VOR::Logging::LogStream;
using VOR::Logging::LogStreamLocker;

using vor::test::throws;

namespace {

// The source file named in each expected exception, passed to `throws` together with the text of
// the failed condition.
const char* const kManagerFile = "core/logging/LogManager.cpp";

/// The log manager started for each test, and channels named after the test.
class LogManagerTest : public vor::test::LoggingTest {
protected:
    // The manager starts before any variable is set; this works because starting it reads no
    // channel's configuration.
    void SetUp() override {
        LoggingTest::SetUp();
        LogManager::initialize();
    }
    void TearDown() override {
        LogManager::terminate();
        LoggingTest::TearDown();
    }

    /// A channel with the given id whose variables are named after the test and `suffix`.
    LogManager::LogIndex channel(std::uint32_t id, const std::string& suffix = "") {
        // A list never moves its elements, so the pointers in indexes handed out earlier stay
        // valid. In a vector, growth could move the strings and leave those pointers dangling.
        names_.push_back(channelName(suffix));
        return {id, names_.back().c_str()};
    }
    // Has an effect only before the channel's first use under the current manager.
    void configure(const LogManager::LogIndex& index, const std::string& variable,
                   const std::string& value) {
        setVariable(index.name + variable, value);
    }
    /// Writes one line "x" to the channel and returns the first line of the sink file.
    std::string writtenLine(const LogManager::LogIndex& index, const std::string& file) {
        // The channel must have a sink: for a disabled one this call throws.
        LogStream& stream = LogManager::instance().getLogStream(index);
        {
            // The locker's scope ends before the file is read, so the line is finished by then.
            LogStreamLocker locker(&stream);
            stream.ostr() << "x\n";
        }
        const std::vector<std::string> lines = vor::test::splitLines(vor::test::readLog(file));
        // A sink that could not be opened leaves no lines, which gives the empty string.
        return lines.empty() ? std::string() : lines.front();
    }

    LogManager& manager() { return LogManager::instance(); }

private:
    std::list<std::string> names_; // stable storage for the channels' name texts
};

// Uses no fixture, because it has to begin and end without a manager. Starting twice and stopping
// without a manager both throw.
TEST(LogManagerSingletonTest, ReportsMissingAndDuplicateManagers) {
    EXPECT_TRUE(throws<VOR::InternalException>([] { LogManager::instance(); }, kManagerFile,
                                               "pLogManager_"));
    EXPECT_TRUE(throws<VOR::InternalException>([] { LogManager::terminate(); }, kManagerFile,
                                               "pLogManager_"));
    LogManager::initialize();
    LogManager* first = &LogManager::instance();
    EXPECT_TRUE(throws<VOR::InternalException>([] { LogManager::initialize(); }, kManagerFile,
                                               "!pLogManager_"));
    // The refused second start has left the first manager in place.
    EXPECT_EQ(&LogManager::instance(), first);
    LogManager::terminate();
    EXPECT_TRUE(throws<VOR::InternalException>([] { LogManager::terminate(); }, kManagerFile,
                                               "pLogManager_"));
}

// A level of 100 does not help: without `_LOG` the channel is off whatever its level.
TEST_F(LogManagerTest, ChannelWithoutSinkIsDisabledAtEveryLevel) {
    const LogManager::LogIndex unset = channel(0, "_UNSET");
    configure(unset, "_LEVEL", "100");
    // `INT_MIN` matters here, as it passes even an unset level once there is a sink. Its refusal
    // shows that the missing sink decides.
    for (int level : {INT_MIN, 0, INT_MAX}) {
        EXPECT_FALSE(manager().isEnabled(level, unset));
    }
    EXPECT_FALSE(manager().isEnabled(unset));
    EXPECT_TRUE(throws<VOR::InternalException>([&] { manager().getLogStream(unset); }, kManagerFile,
                                               "isEnabled(index)"));
    // Asked again to show that the failed `getLogStream` has not changed the channel.
    EXPECT_FALSE(manager().isEnabled(unset));
#ifndef _WIN32 // the Windows C runtime cannot hold an empty variable
    const LogManager::LogIndex empty = channel(1, "_EMPTY");
    configure(empty, "_LOG", "");
    // An empty `_LOG` counts as no sink, just like an unset one.
    EXPECT_FALSE(manager().isEnabled(empty));
    EXPECT_FALSE(manager().isEnabled(INT_MIN, empty));
#endif
}

// One value of `_LEVEL` and one queried level; the query passes when it is not above the level
// read from the value.
struct LevelCase {
    const char* name;
    std::optional<std::string> level; // unset when empty
    int query;
    bool passes;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case's name in failure
// messages instead of its raw bytes.
void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << c.name;
}

// An unset level reads as `INT_MIN`, so only that query passes. Text is read as a leading number:
// " 7x" is 7, which passes 7 and refuses 8, while "word" is 0. Numbers outside the range of int
// stop at its ends: "2147483648" becomes `INT_MAX` and "-2147483649" becomes `INT_MIN`.
const LevelCase kLevelCases[] = {
    {"UnsetPassesOnlyTheSmallestInt", std::nullopt, INT_MIN, true},
    {"UnsetRefusesAnythingAbove", std::nullopt, INT_MIN + 1, false},
    {"UnsetRefusesZero", std::nullopt, 0, false},
    {"AtTheLevel", "3", 3, true},
    {"BelowTheLevel", "3", 0, true},
    {"NegativeBelowTheLevel", "3", -7, true},
    {"AboveTheLevel", "3", 4, false},
    {"WordIsZero", "word", 0, true},
    {"WordIsNotOne", "word", 1, false},
    {"LeadingBlankAndTrailingLetters", " 7x", 7, true},
    {"LeadingBlankAndTrailingLettersAbove", " 7x", 8, false},
    {"NegativeLevel", "-2", -2, true},
    {"NegativeLevelAbove", "-2", -1, false},
    {"LargestInt", "2147483647", INT_MAX, true},
    {"BeyondTheLargestIntPassesEveryLevel", "2147483648", INT_MAX, true},
    {"FarBeyondTheLargestIntPassesEveryLevel", "99999999999999999999999", INT_MAX, true},
    {"SmallestInt", "-2147483648", INT_MIN, true},
    {"SmallestIntRefusesAbove", "-2147483648", INT_MIN + 1, false},
    {"BelowTheSmallestIntPassesOnlyIt", "-2147483649", INT_MIN, true},
    {"BelowTheSmallestIntRefusesAbove", "-2147483649", INT_MIN + 1, false},
    {"FarBelowTheSmallestIntRefusesZero", "-99999999999999999999999", 0, false},
#ifndef _WIN32
    {"EmptyIsZero", "", 0, true},
    {"EmptyIsNotOne", "", 1, false},
#endif
};

class LogLevelTest : public LogManagerTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LogLevelTest, LeveledQueryComparesWithTheConfiguredLevel) {
    const LevelCase& c = GetParam();
    const LogManager::LogIndex index = channel(3);
    configure(index, "_LOG", "level.log");
    if (c.level)
        configure(index, "_LEVEL", *c.level);
    // This is the channel's first use, so both variables must be set above it.
    EXPECT_EQ(manager().isEnabled(c.query, index), c.passes);
    // The query without a level asks only for a sink, so it is true even where the level refuses
    // the query above.
    EXPECT_TRUE(manager().isEnabled(index));
}

INSTANTIATE_TEST_SUITE_P(Levels, LogLevelTest, ::testing::ValuesIn(kLevelCases),
                         vor::test::caseName);

// One value of `_PREFIX` and the items expected at the start of a line.
struct PrefixCase {
    const char* name;
    std::string prefix;
    bool threadId;
    bool dateTime;
};

void PrintTo(const PrefixCase& c, std::ostream* os) {
    *os << c.name;
}

// Items are separated by semicolons, and blanks or tabs around them are dropped. Of an item with
// several words only the first counts, so "datetime threadid" gives the date alone. Names match in
// lower case only, and unknown or empty items are skipped without spoiling the others.
const PrefixCase kPrefixCases[] = {
    {"Both", "datetime;threadid", true, true},
    {"BothWithBlanksAndTabs", " threadid\t;  datetime ", true, true},
    {"LeadingTab", "\tthreadid", true, false},
    {"BlankSeparatedKeepsTheFirstWord", "datetime threadid", false, true},
    {"CapitalsNameNothing", "DATETIME;ThreadId", false, false},
    {"EmptyItemsIgnored", ";;threadid;", true, false},
    {"UnknownItemsIgnored", "colour;threadid;date", true, false},
    {"OnlyBlanks", "   ", false, false},
};

class LogPrefixTest : public LogManagerTest, public ::testing::WithParamInterface<PrefixCase> {};

TEST_P(LogPrefixTest, PrefixVariableSelectsTheLineItems) {
    const PrefixCase& c = GetParam();
    const LogManager::LogIndex index = channel(2);
    configure(index, "_LOG", "prefix.log");
    configure(index, "_PREFIX", c.prefix);
    // The line is written by this same thread, so its id is the one to expect.
    const VOR::String id = VOR::ThreadID().asString();
    std::string pattern;
    // The thread id comes before the date whatever order the variable has: "datetime;threadid" and
    // its reverse expect the same pattern.
    if (c.threadId)
        pattern += std::string(id.data(), id.size()) + " ";
    if (c.dateTime)
        pattern += R"(\d+/\d\d/\d\d \d\d:\d\d:\d\d )";
    const std::string line = writtenLine(index, pathOf("prefix.log"));
    // `regex_match` has to cover the whole line, so an item that was not asked for fails the test
    // as well. With no items the line must be just "x".
    EXPECT_TRUE(std::regex_match(line, std::regex(pattern + "x"))) << line;
}

INSTANTIATE_TEST_SUITE_P(Items, LogPrefixTest, ::testing::ValuesIn(kPrefixCases),
                         vor::test::caseName);

// A megabyte of prefix value is read whole. How fast is the C1 row of compare_bench: the value
// is read in one pass, where a quadratic reading took seconds under the manager's lock.
TEST_F(LogManagerTest, MegabytePrefixValueGivesItsItems) {
#ifdef _WIN32
    constexpr std::size_t kValueSize = 32000; // Windows keeps no longer value
#else
    constexpr std::size_t kValueSize = 1u << 20;
#endif
    std::string value;
    // Each "a;" is an unknown item to skip. With the larger size the loop adds 524288 of them,
    // exactly 1048576 characters.
    while (value.size() < kValueSize)
        value += "a;";
    // The only known item stands at the very end, so a value cut short anywhere would lose it and
    // the line would have no thread id.
    value += "threadid";
    const LogManager::LogIndex index = channel(2);
    configure(index, "_LOG", "long.log");
    configure(index, "_PREFIX", value);
    EXPECT_TRUE(manager().isEnabled(index));
    const VOR::String id = VOR::ThreadID().asString();
    EXPECT_EQ(writtenLine(index, pathOf("long.log")), std::string(id.data(), id.size()) + " x");
}

// The stream belongs to the sink, the level to the channel.
TEST_F(LogManagerTest, ChannelsNamingOneSinkShareItsStreamWithTheirOwnLevels) {
    const LogManager::LogIndex first = channel(0, "_A");
    const LogManager::LogIndex second = channel(1, "_B");
    const LogManager::LogIndex sameFileOtherSpelling = channel(2, "_C");
    configure(first, "_LOG", "shared.log");
    configure(first, "_LEVEL", "1");
    configure(first, "_PREFIX", "threadid");
    configure(second, "_LOG", "shared.log");
    configure(second, "_LEVEL", "5");
    configure(second, "_PREFIX", "datetime");
    // The spelling differs but the file is the same, so the channel must get the same stream, not
    // a second one on that file.
    configure(sameFileOtherSpelling, "_LOG", "./shared.log");

    EXPECT_EQ(&manager().getLogStream(first), &manager().getLogStream(second));
    EXPECT_EQ(&manager().getLogStream(first), &manager().getLogStream(sameFileOtherSpelling));
    // Level 3 is refused by the first channel's level 1 and passed by the second's 5, though both
    // write to one stream.
    EXPECT_FALSE(manager().isEnabled(3, first));
    EXPECT_TRUE(manager().isEnabled(3, second));
    const VOR::String id = VOR::ThreadID().asString();
    // Written through the first channel, which asked only for the thread id. The date comes from
    // the second channel: the prefix items of all channels on a stream are combined.
    const std::string line = writtenLine(first, pathOf("shared.log"));
    EXPECT_TRUE(std::regex_match(
        line, std::regex(std::string(id.data(), id.size()) + R"( \d+/\d\d/\d\d \d\d:\d\d:\d\d x)")))
        << line;
}

// Using id 7 must not settle the ids below it. The variable for id 3 is set only afterwards and
// still counts.
TEST_F(LogManagerTest, LowerIdsStayUnconfiguredUntilTheirOwnFirstUse) {
    const LogManager::LogIndex seven = channel(7, "_SEVEN");
    const LogManager::LogIndex three = channel(3, "_THREE");
    configure(seven, "_LOG", "seven.log");
    EXPECT_TRUE(manager().isEnabled(seven));
    configure(three, "_LOG", "three.log");
    EXPECT_TRUE(manager().isEnabled(three));
    // The query alone has created the file: the sink is opened at the first use, not at the first
    // write. Its relative name is resolved against the current folder.
    EXPECT_TRUE(std::filesystem::exists("three.log"));
}

TEST_F(LogManagerTest, LargeIdsAreConfiguredLikeSmallOnes) {
    // The last id of a grown channel table and the first id beyond it.
    const LogManager::LogIndex last = channel(62, "_LAST");
    const LogManager::LogIndex next = channel(63, "_NEXT");
    configure(last, "_LOG", "last.log");
    configure(last, "_LEVEL", "2");
    EXPECT_TRUE(manager().isEnabled(2, last));
    // This first use of id 63 comes between two queries of id 62, so the second one shows that id
    // 62 still has its level of 2.
    EXPECT_FALSE(manager().isEnabled(next));
    EXPECT_FALSE(manager().isEnabled(3, last));
}

TEST_F(LogManagerTest, ConfiguredChannelsKeepTheirSettingsWhenTheTableGrows) {
    // Ids 0, 1, 3 and 7 are each the last entry of the table their first use makes (the table
    // at least doubles); each new id then grows the table past the channels before it. The
    // changed variables show a channel configured again.
    std::vector<LogManager::LogIndex> configured;
    for (const std::uint32_t id : {0u, 1u, 3u, 7u, 8u}) {
        const LogManager::LogIndex index = channel(id, "_" + std::to_string(id));
        configure(index, "_LOG", "grown.log");
        configure(index, "_LEVEL", "1");
        EXPECT_TRUE(manager().isEnabled(1, index));
        for (const LogManager::LogIndex& earlier : configured) {
            EXPECT_TRUE(manager().isEnabled(1, earlier)) << "id " << earlier.id;
            EXPECT_FALSE(manager().isEnabled(2, earlier)) << "id " << earlier.id;
        }
        // Changes the variable only after the channel has read "1". If a later round read it
        // again, level 2 would pass and the check on `earlier` would fail.
        configure(index, "_LEVEL", "2");
        configured.push_back(index);
    }
}

TEST_F(LogManagerTest, ConfiguredChannelsAnswerWhileOtherThreadsGrowTheTable) {
    const LogManager::LogIndex configured = channel(0, "_CONFIGURED");
    configure(configured, "_LOG", "configured.log");
    // Taken before the threads start, both to configure id 0 and to have the address that each
    // later answer must equal.
    LogStream* const stream = &manager().getLogStream(configured);
    // Each thread configures its own run of new ids (all off, one name) and keeps asking the
    // configured channel, whose table is replaced under it again and again.
    const LogManager::LogIndex off = channel(1, "_OFF");
    constexpr std::uint32_t kThreads = 4, kIdsPerThread = 500;
    // Each thread counts in its own element, so the counts need no lock; they are compared only
    // after the threads have run.
    std::vector<int> failures(kThreads, 0);
    vor::test::onThreads(kThreads, [&](int thread) {
        const std::uint32_t t = std::uint32_t(thread);
        for (std::uint32_t k = 1; k <= kIdsPerThread; ++k) {
            // With 4 threads and k from 1 to 500 the ids run from 4 to 2003, each used by one
            // thread: k = 1 gives 4, 5, 6 and 7. Ids 0 and 1 are never touched, so the configured
            // channel keeps its own.
            const LogManager::LogIndex fresh{k * kThreads + t, off.name};
            failures[t] += manager().isEnabled(fresh) ? 1 : 0;
            failures[t] += manager().isEnabled(configured) ? 0 : 1;
            failures[t] += &manager().getLogStream(configured) == stream ? 0 : 1;
        }
    });
    EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
    EXPECT_TRUE(manager().isEnabled(configured));
}

#ifdef __linux__
TEST_F(LogManagerTest, ThreadsConfiguringOneChannelAtOnceGetOneAnswer) {
    if (!vor::test::systemCallsVisible())
        GTEST_SKIP() << "the system calls of this process's threads are not visible";
    // The first thread opens the sink, a named pipe without a reader, and blocks in the open
    // with the manager's lock held. Meanwhile the variable goes away and a second thread asks,
    // blocking on the lock: it must find the first thread's configuration, not read anew.
    const LogManager::LogIndex index = channel(2);
    const std::string path = pathOf("sink.pipe");
    // Opening a pipe for writing blocks until a reader opens it, which holds the first thread at a
    // known point.
    vor::test::NamedPipe pipe(path);
    configure(index, "_LOG", path);
    std::atomic<bool> firstEnabled{false}, secondEnabled{false};
    {
        vor::test::ObservedThread first([&] { firstEnabled = manager().isEnabled(index); });
        // The variable may go away only once the first thread is in the open, as it has then read
        // the sink's name. Removed earlier, it could leave the channel without a sink.
        ASSERT_TRUE(first.blockedIn(SYS_openat));
        vor::test::unsetEnv(std::string(index.name) + "_LOG");
        vor::test::ObservedThread second([&] { secondEnabled = manager().isEnabled(index); });
        // Waits until the second thread is blocked as well; otherwise it might ask only after the
        // first had finished, and the test would show nothing about the overlap.
        ASSERT_TRUE(second.blockedIn(SYS_futex));
        // The reader lets the first thread's open return, and with it the lock is released to the
        // second.
        pipe.openReader();
    }
    EXPECT_TRUE(firstEnabled);
    EXPECT_TRUE(secondEnabled);
    EXPECT_TRUE(manager().isEnabled(index));
}
#endif

// The id alone selects the channel. "_OTHER" has no variables and would be off by itself, yet it
// gets the stream that the first name configured.
TEST_F(LogManagerTest, FirstNameUsedForAnIdDecidesItsConfiguration) {
    const LogManager::LogIndex enabled = channel(4, "_ENABLED");
    const LogManager::LogIndex sameId = channel(4, "_OTHER");
    configure(enabled, "_LOG", "first.log");
    EXPECT_TRUE(manager().isEnabled(enabled));
    EXPECT_TRUE(manager().isEnabled(sameId));
    EXPECT_EQ(&manager().getLogStream(sameId), &manager().getLogStream(enabled));
}

TEST_F(LogManagerTest, EnvironmentIsReadOncePerManager) {
    const LogManager::LogIndex index = channel(5);
    configure(index, "_LOG", "once.log");
    configure(index, "_LEVEL", "1");
    // This first use fixes the level at 1 and the sink, so the two changes below have no effect on
    // this manager.
    EXPECT_FALSE(manager().isEnabled(2, index));
    configure(index, "_LEVEL", "2");
    vor::test::unsetEnv(std::string(index.name) + "_LOG");
    EXPECT_FALSE(manager().isEnabled(2, index));
    EXPECT_TRUE(manager().isEnabled(index));

    LogManager::terminate();
    LogManager::initialize();
    // The new manager reads the variables afresh and finds no sink. That answer is kept too, so
    // setting `_LOG` again needs another restart to count.
    EXPECT_FALSE(manager().isEnabled(index));
    configure(index, "_LOG", "once.log");
    LogManager::terminate();
    LogManager::initialize();
    // Level 2 passes now: the "2" set under the first manager is read at last.
    EXPECT_TRUE(manager().isEnabled(2, index));
}

TEST_F(LogManagerTest, NullNameIsRefusedAndLeavesTheChannelUnconfigured) {
    const LogManager::LogIndex named = channel(9);
    configure(named, "_LOG", "named.log");
    const LogManager::LogIndex unnamed{9, nullptr};
    // The second attempt shows that the first one stored nothing: it throws again instead of
    // answering from a half-made configuration.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_TRUE(throws<VOR::ParameterException>([&] { manager().isEnabled(unnamed); },
                                                    kManagerFile, "index.name"));
    }
    EXPECT_TRUE(manager().isEnabled(named));
    EXPECT_TRUE(manager().isEnabled(unnamed)); // configured now: the name is not read again
}

// Unlike the items of a prefix, a sink's name keeps its leading blank and so names a different
// file.
TEST_F(LogManagerTest, SinkNameIsTakenAsWritten) {
    const LogManager::LogIndex index = channel(6);
    configure(index, "_LOG", " leading-blank.log");
    // Called only to create the file; the returned line does not matter here.
    writtenLine(index, " leading-blank.log");
    EXPECT_TRUE(std::filesystem::exists(" leading-blank.log"));
    EXPECT_FALSE(std::filesystem::exists("leading-blank.log"));
}

// Whether a channel is enabled depends on its variables, not on whether the open succeeded.
// Writing to it throws nothing and the text is lost.
TEST_F(LogManagerTest, UnopenableSinkStillCountsAsEnabled) {
    const LogManager::LogIndex index = channel(1);
    configure(index, "_LOG", "no-such-folder/file.log");
    configure(index, "_LEVEL", "0");
    EXPECT_TRUE(manager().isEnabled(0, index));
    EXPECT_EQ(writtenLine(index, "no-such-folder/file.log"), "");
    // The missing folder is not created for the sink.
    EXPECT_FALSE(std::filesystem::exists("no-such-folder"));
}

} // namespace
