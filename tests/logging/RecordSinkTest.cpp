// Record sinks: a channel bridged into a host's own logger by fields, with no text parsing.
#include "LoggingTestSupport.h"
#include "Threads.h"

#include <vor/core/ThreadID.h>
#include <vor/core/logging/Log.h>
#include <vor/core/logging/LogRecord.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using VOR::Logging::ChannelSettings;
using VOR::Logging::LogManager;
using VOR::Logging::LogRecord;
using VOR::Logging::LogStream;
using VOR::Logging::LogStreamLocker;

namespace {

/// A record's fields, copied out of the call.
struct Kept {
    // Holds "" where the record gave a null pointer; the same goes for file and function.
    std::string channel;
    std::uint32_t id;
    bool leveled;
    int level;
    std::uint32_t thread;
    std::chrono::system_clock::time_point time;
    std::string file;
    int line;
    std::string function;
    int indentation;
    std::string text;
};

/// Keeps every record; throws instead for the records whose number (from 0) is in `throwAt`.
class KeepingRecordSink : public VOR::Logging::RecordSink {
public:
    void write(const LogRecord& record) override {
        std::lock_guard<std::mutex> guard(mutex);
        // A record uses up its number even when the sink throws for it: with throwAt = {1},
        // records 0 and 2 are kept and only record 1 is missing.
        const int call = calls++;
        for (int failing : throwAt) {
            if (failing == call)
                throw std::runtime_error("host failure");
        }
        // The null checks matter because a std::string must not be built from a null pointer. The
        // thread id is read back from its decimal text, so it can be compared as a number.
        kept.push_back(
            {record.channelName() ? record.channelName() : "", record.channelId(),
             record.isLeveled(), record.level(),
             static_cast<std::uint32_t>(std::stoul(record.threadId().asString().c_str())),
             record.time(), record.file() ? record.file() : "", record.line(),
             record.function() ? record.function() : "", record.indentation(),
             std::string(record.text())});
    }
    // Reads kept without taking the mutex, so call it only while no other thread is logging to
    // this sink.
    std::vector<std::string> texts() const {
        std::vector<std::string> texts;
        for (const Kept& k : kept)
            texts.push_back(k.text);
        return texts;
    }

    // Guards calls and kept inside write. throwAt has to be filled before the sink is added to a
    // channel.
    std::mutex mutex;
    std::vector<Kept> kept;
    std::vector<int> throwAt;
    int calls = 0;
};

/// How far a record's time may lie from the system clock's readings around the statement.
constexpr std::chrono::microseconds kTimeTolerance(200);

/// A started manager; the test's channel writes to "bridge.log" at level 3 with the thread id.
class RecordSinkTest : public vor::test::ChannelTest {
protected:
    // The variables are set before the manager starts, so that the channel's first use finds them.
    void SetUp() override {
        ChannelTest::SetUp();
        setChannelVariable("_LOG", "bridge.log");
        setChannelVariable("_LEVEL", "3");
        setChannelVariable("_PREFIX", "threadid");
        LogManager::initialize();
    }
    // The manager stops first, while the temporary folder and the variables still exist.
    void TearDown() override {
        LogManager::terminate();
        ChannelTest::TearDown();
    }

    LogManager& manager() { return LogManager::instance(); }
    std::string log() const { return vor::test::readLog(pathOf("bridge.log")); }

    // Tests add this sink without removing it: as a fixture member it outlives the manager, which
    // TearDown stops before members are destroyed.
    KeepingRecordSink sink_;
};

// Keep the two statements on adjacent lines with nothing between them, since a test expects the
// second record's line to be the first's plus one. Level 2 is within the channel's level 3, so the
// Enter and Exit lines are written and "inside" is indented by two.
void traced(const LogManager::LogIndex& index) {
    VOR_TRACE_FUNCTION_LEVEL("Scope", 2, index);
    VOR_LOG(index) << "inside";
}

TEST_F(RecordSinkTest, BridgesEveryFieldBesideTheFile) {
    manager().addRecordSink(index(), sink_);
    const auto before = std::chrono::system_clock::now();
    // The line after this statement must follow directly: it computes this statement's number as
    // its own minus one.
    VOR_LOG_LEVEL(2, index()) << "tile " << 7;
    const int statementLine = __LINE__ - 1;
    traced(index());
    {
        LogStream& stream = manager().getLogStream(index());
        LogStreamLocker locker(&stream);
        // The last piece has no line feed. The locker's release still delivers it as a record, and
        // the file gets it without a line end.
        stream.ostr() << "first\nsecond\nunended";
    }
    const auto after = std::chrono::system_clock::now();

    const std::string thread = VOR::ThreadID().asString().c_str();
    EXPECT_EQ(log(), thread + " tile 7\n" + thread + " Enter Scope::traced\n" + thread +
                         "   inside\n" + thread + " Exit  Scope::traced\n" + thread + " first\n" +
                         thread + " second\n" + thread + " unended");
    // A record's text carries neither prefix nor indentation: the file's "   inside" after the
    // thread id is one separating blank plus two of indentation, while the record has "inside" and
    // an indentation of 2.
    ASSERT_EQ(sink_.texts(),
              (std::vector<std::string>{"tile 7", "Enter Scope::traced", "inside",
                                        "Exit  Scope::traced", "first", "second", "unended"}));
    const Kept& statement = sink_.kept[0];
    EXPECT_EQ(statement.channel, name());
    EXPECT_EQ(statement.id, 0u);
    EXPECT_TRUE(statement.leveled);
    EXPECT_EQ(statement.level, 2);
    EXPECT_EQ(std::to_string(statement.thread), thread);
    EXPECT_LE(before - kTimeTolerance, statement.time);
    EXPECT_LE(statement.time, after + kTimeTolerance);
    EXPECT_NE(statement.file.find("RecordSinkTest.cpp"), std::string::npos) << statement.file;
    EXPECT_EQ(statement.line, statementLine);
    // GoogleTest turns the body of a TEST_F into a method of this name.
    EXPECT_EQ(statement.function, "TestBody");
    EXPECT_EQ(statement.indentation, 0);
    // The trace and the statement inside it: leveled or not, indented, sited in the function.
    EXPECT_TRUE(sink_.kept[1].leveled);
    EXPECT_EQ(sink_.kept[1].function, "traced");
    EXPECT_EQ(sink_.kept[3].function, "traced");
    // The Exit record names the line of the trace statement, not the line where the function ends.
    EXPECT_EQ(sink_.kept[3].line, sink_.kept[1].line);
    EXPECT_FALSE(sink_.kept[2].leveled);
    EXPECT_EQ(sink_.kept[2].indentation, 2);
    EXPECT_EQ(sink_.kept[2].line, sink_.kept[1].line + 1);
    // A locker made with the stream alone: no channel name, no site.
    for (std::size_t i = 4; i < 7; ++i) {
        EXPECT_EQ(sink_.kept[i].channel, "");
        EXPECT_EQ(sink_.kept[i].id, 0u);
        EXPECT_EQ(sink_.kept[i].file, "");
        EXPECT_EQ(sink_.kept[i].line, 0);
    }
}

// Both channels name one file and so share a stream. What separates their records is therefore the
// channel of each statement, not the stream it goes through.
TEST_F(RecordSinkTest, SeveralSinksEachGetTheirChannelsLines) {
    const std::string otherName = channelName("_OTHER");
    const LogManager::LogIndex other = {5, otherName.c_str()};
    setVariable(otherName + "_LOG", "bridge.log"); // the same stream
    KeepingRecordSink second;
    KeepingRecordSink otherSink;
    manager().addRecordSink(index(), sink_);
    manager().addRecordSink(index(), second);
    manager().addRecordSink(other, otherSink);
    VOR_LOG(index()) << "mine";
    VOR_LOG(other) << "other's";
    EXPECT_EQ(sink_.texts(), std::vector<std::string>{"mine"});
    EXPECT_EQ(second.texts(), std::vector<std::string>{"mine"});
    ASSERT_EQ(otherSink.texts(), std::vector<std::string>{"other's"});
    EXPECT_EQ(otherSink.kept[0].id, 5u);
    // Removal takes one sink off the channel; sink_, on the same channel, must go on receiving.
    manager().removeRecordSink(index(), second);
    VOR_LOG(index()) << "after";
    EXPECT_EQ(second.texts(), std::vector<std::string>{"mine"});
    EXPECT_EQ(sink_.texts(), (std::vector<std::string>{"mine", "after"}));
}

TEST_F(RecordSinkTest, ThrowingSinkLosesThatRecordOnly) {
    KeepingRecordSink second;
    // Record 1 is "two". The exception must not reach the writing code, must not stop "three" from
    // arriving, and must not keep "two" from the sink added after this one.
    sink_.throwAt = {1};
    manager().addRecordSink(index(), sink_);
    manager().addRecordSink(index(), second);
    {
        LogStream& stream = manager().getLogStream(index());
        LogStreamLocker locker(&stream, index());
        stream.ostr() << "one\ntwo\nthree\n";
    }
    EXPECT_EQ(sink_.texts(), (std::vector<std::string>{"one", "three"}));
    EXPECT_EQ(second.texts(), (std::vector<std::string>{"one", "two", "three"}));
}

TEST_F(RecordSinkTest, ChannelWithOnlyARecordSinkIsOnAndLevelsAreRead) {
    const std::string offName = channelName("_OFF");
    const LogManager::LogIndex off = {1, offName.c_str()};
    EXPECT_FALSE(manager().isEnabled(off));
    // Without a sink or a level of its own the channel reports the lowest int, below any level a
    // statement could pass.
    EXPECT_EQ(manager().getLevel(off), INT_MIN);
    EXPECT_EQ(manager().getLevel(index()), 3);
    // A level alone does not open a sink; the record sink added below is what turns the channel
    // on.
    manager().setLevel(off, 4);
    EXPECT_EQ(manager().getLevel(off), 4);
    manager().addRecordSink(off, sink_);
    EXPECT_TRUE(manager().isEnabled(4, off));
    VOR_LOG_LEVEL(4, off) << "only a record";
    EXPECT_EQ(sink_.texts(), std::vector<std::string>{"only a record"});
    // Nothing strays into the fixture channel's file. readLog also gives "" for a file that does
    // not exist.
    EXPECT_EQ(log(), "");
}

// A channel without a file takes its statements' records by a path of its own: each thread's
// records keep their order and fields, the line its thread's indentation, and a statement inside a
// locker of the same stream stays in that locker's text.
TEST_F(RecordSinkTest, ChannelWithOnlyARecordSinkKeepsOrderFieldsAndLockers) {
    constexpr int kThreads = 4;
    constexpr int kLines = 300;
    const std::string onlyName = channelName("_ONLY");
    const LogManager::LogIndex only = {2, onlyName.c_str()};
    // The statements below use levels 0, 1 and 2 (line % 3), so level 3 lets them all through and
    // none may be missing from the count of 4 * 300 = 1200.
    manager().setLevel(only, 3);
    manager().addRecordSink(only, sink_);
    vor::test::onThreads(kThreads, [&](int thread) {
        for (int line = 0; line < kLines; ++line)
            VOR_LOG_LEVEL(line % 3, only) << thread << ' ' << line;
    });
    ASSERT_EQ(sink_.kept.size(), std::size_t(kThreads * kLines));
    // The line number due next from each thread. Records of different threads may interleave
    // freely, but each thread's own must count 0, 1, 2 and so on.
    std::vector<int> next(kThreads, 0);
    std::vector<std::uint32_t> threads(kThreads, 0);
    for (const Kept& record : sink_.kept) {
        const int thread = std::stoi(record.text);
        const int line = std::stoi(record.text.substr(record.text.find(' ') + 1));
        ASSERT_EQ(line, next[thread]++) << record.text;
        EXPECT_EQ(record.channel, onlyName);
        EXPECT_EQ(record.id, 2u);
        EXPECT_TRUE(record.leveled);
        EXPECT_EQ(record.level, line % 3);
        EXPECT_NE(record.file.find("RecordSinkTest.cpp"), std::string::npos) << record.file;
        EXPECT_NE(record.line, 0);
        // Zero marks a thread with no record yet. Its first record sets the id that its later ones
        // must repeat.
        if (threads[thread] == 0)
            threads[thread] = record.thread;
        EXPECT_EQ(record.thread, threads[thread]);
    }

    // The checks below index kept from 0 again.
    sink_.kept.clear();
    LogStream& stream = manager().getLogStream(only);
    {
        LogStreamLocker locker(&stream, only);
        stream.ostr() << "before ";
        // Takes the stream's lock again on the same thread. Its text continues "before " and its
        // end closes that line, which gives the record "before inside"; "after" then becomes a
        // record of its own when the locker goes.
        VOR_LOG(only) << "inside";
        stream.ostr() << "after";
    }
    // Set outside any locker, for this thread only. Both lines of the two-line statement must
    // carry it, which is why record 4, "two lines", is checked too.
    stream.setIndent(2);
    VOR_LOG(only) << "alone";
    VOR_LOG(only) << "in\ntwo lines";
    stream.setIndent(0);
    ASSERT_EQ(sink_.texts(),
              (std::vector<std::string>{"before inside", "after", "alone", "in", "two lines"}));
    EXPECT_FALSE(sink_.kept[0].leveled);
    EXPECT_EQ(sink_.kept[2].indentation, 2);
    EXPECT_EQ(sink_.kept[4].indentation, 2);
}

TEST_F(RecordSinkTest, RecordsComeInTheFilesOrderFromManyThreads) {
    constexpr int kThreads = 4;
    constexpr int kLines = 500;
    manager().addRecordSink(index(), sink_);
    vor::test::onThreads(kThreads, [&](int thread) {
        for (int line = 0; line < kLines; ++line)
            VOR_LOG(index()) << thread << ' ' << line;
    });
    // Cutting each line after its first blank removes the thread id: "41 2 17" becomes "2 17", the
    // text the sink was given. Comparing whole lists then requires the sink to be called in the
    // order the lines were written.
    std::vector<std::string> fileLines;
    for (const std::string& line : vor::test::splitLines(log()))
        fileLines.push_back(line.substr(line.find(' ') + 1));
    EXPECT_EQ(sink_.texts(), fileLines);
    // The lists would also be equal if both lacked the same lines, so the total of 4 * 500 = 2000
    // is checked separately.
    EXPECT_EQ(fileLines.size(), std::size_t(kThreads * kLines));
}

// Times are counted on from readings of the system clock: they must keep to the clock over
// many readings, in a thread that has just started as in one that has logged before.
TEST_F(RecordSinkTest, RecordTimesKeepToTheSystemClock) {
    using Clock = std::chrono::system_clock;
    manager().addRecordSink(index(), sink_);
    // Clock readings taken just before and just after each statement, in the order of the
    // statements.
    std::vector<std::pair<Clock::time_point, Clock::time_point>> brackets;
    const auto logFor = [&](std::chrono::milliseconds duration) {
        const Clock::time_point end = Clock::now() + duration;
        for (Clock::time_point now = Clock::now(); now < end; now = Clock::now()) {
            VOR_LOG(index()) << "now";
            brackets.emplace_back(now, Clock::now());
        }
    };
    logFor(std::chrono::milliseconds(5));
    // A pause without logging: the next times must bridge the gap and not continue from where the
    // last record stood.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    logFor(std::chrono::milliseconds(5));
    // Joined at once, so brackets is never used by two threads at a time.
    std::thread(logFor, std::chrono::milliseconds(5)).join();

    // Records and brackets are paired by position, so unequal counts must stop the test before the
    // loop.
    ASSERT_EQ(sink_.kept.size(), brackets.size());
    for (std::size_t i = 0; i < brackets.size(); ++i) {
        ASSERT_LE(brackets[i].first - kTimeTolerance, sink_.kept[i].time) << "record " << i;
        ASSERT_LE(sink_.kept[i].time, brackets[i].second + kTimeTolerance) << "record " << i;
    }
}

/// Counts its calls; a call after the test said it was removed is a fault.
class CountingRecordSink : public VOR::Logging::RecordSink {
public:
    void write(const LogRecord&) override {
        // Raised for the length of the call, so a removal that returned while a call was running
        // could be seen by the removing thread.
        inCall = true;
        ++calls;
        if (removed)
            ++callsAfterRemoval;
        inCall = false;
    }
    std::atomic<bool> inCall{false};
    std::atomic<bool> removed{false};
    std::atomic<int> calls{0};
    std::atomic<int> callsAfterRemoval{0};
};

TEST_F(RecordSinkTest, RemovalReturnsWhenNoCallIsUnderWay) {
    constexpr int kWriters = 3;
    constexpr int kRounds = 200;
    std::atomic<bool> stop{false};
    // A plain int is enough, because only the one removing thread changes it and it is read after
    // the threads are done.
    int busyAtRemoval = 0;
    // Threads 0 to 2 log without pause until stop is set; thread 3 adds and removes sinks
    // meanwhile.
    vor::test::onThreads(kWriters + 1, [&](int thread) {
        if (thread < kWriters) {
            for (int line = 0; !stop; ++line)
                VOR_LOG(index()) << "line " << line;
            return;
        }
        for (int round = 0; round < kRounds; ++round) {
            // Lives for one round only, so a call arriving after removeRecordSink has returned
            // could touch a destroyed object.
            CountingRecordSink sink;
            manager().addRecordSink(index(), sink);
            // Waits for a first call, so that the removal happens while the writers are really
            // delivering to this sink.
            while (sink.calls == 0)
                std::this_thread::yield();
            manager().removeRecordSink(index(), sink);
            busyAtRemoval += sink.inCall;
            sink.removed = true;
            // Leaves a late call time to arrive and be counted while the sink still exists.
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            EXPECT_EQ(sink.callsAfterRemoval, 0);
        }
        // The writers loop until this is set. The check in the loop is an EXPECT for that reason:
        // an ASSERT would return from the lambda early and leave them running forever.
        stop = true;
    });
    EXPECT_EQ(busyAtRemoval, 0);
}

TEST_F(RecordSinkTest, LocationPrefixNamesTheStatementsFileAndLine) {
    // SetUp has already started the manager with the thread id prefix, so it is restarted to read
    // the new value.
    setChannelVariable("_PREFIX", "location");
    LogManager::terminate();
    LogManager::initialize();
    // The line below must follow directly, as it derives this statement's number from its own.
    VOR_LOG(index()) << "sited";
    const int line = __LINE__ - 1;
    {
        LogStream& stream = manager().getLogStream(index());
        // This locker knows its channel but has no source location, so its line is expected
        // without any prefix.
        LogStreamLocker locker(&stream, index());
        stream.ostr() << "not sited\n";
    }
    const std::vector<std::string> lines = vor::test::splitLines(log());
    ASSERT_EQ(lines.size(), 2u);
    const std::string suffix = "RecordSinkTest.cpp:" + std::to_string(line) + " sited";
    // The folder part of the path depends on the build, so only the end is compared. std::min
    // keeps the start position from wrapping below zero: a line shorter than the suffix is
    // compared whole and simply fails.
    EXPECT_EQ(lines[0].substr(lines[0].size() - std::min(lines[0].size(), suffix.size())), suffix);
    EXPECT_EQ(lines[1], "not sited");
}

} // namespace
