// Host sinks: each locker's whole text in one call, in lock order, and a sink that throws or
// logs itself.
#include "LoggingTestSupport.h"

#include <vor/core/logging/Log.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using VOR::Logging::ChannelSettings;
using VOR::Logging::LoggingInserter;
using VOR::Logging::LogManager;
using VOR::Logging::LogStream;
using VOR::Logging::LogStreamLocker;

namespace {

/// Keeps every text; throws instead for the calls whose number (from 0) is in `throwAt`, and
/// logs to `echo` during the call when it is set.
class TestSink : public vor::test::KeepingSink {
public:
    // The number is taken before anything can throw, so failing calls are counted too. The text is
    // kept last, which means that a call that throws leaves nothing in `texts`.
    void write(const char* text, std::size_t size) override {
        const int call = calls++;
        if (echo)
            VOR_LOG(*echo) << "echo of call " << call;
        for (int failing : throwAt) {
            if (failing == call)
                throw std::runtime_error("host failure");
        }
        KeepingSink::write(text, size);
    }
    std::vector<int> throwAt;
    const LogManager::LogIndex* echo = nullptr;
    int calls = 0;
};

class HostSinkTest : public vor::test::ChannelTest {
protected:
    void SetUp() override {
        ChannelTest::SetUp();
        LogManager::initialize();
        ChannelSettings settings;
        // The settings hold a plain pointer to the fixture's sink. TearDown terminates the manager
        // while `sink_` still exists.
        settings.hostSink = &sink_;
        settings.prefixItems = LoggingInserter::PREFIX_CHANNEL;
        LogManager::instance().configureChannel(index(), settings);
    }
    void TearDown() override {
        LogManager::terminate();
        ChannelTest::TearDown();
    }

    // The expected form of a line under PREFIX_CHANNEL: the channel's name, a blank, the text and
    // a line feed.
    std::string line(const std::string& text) const { return name() + " " + text + "\n"; }

    TestSink sink_;
};

TEST_F(HostSinkTest, ReceivesEachLockersWholeTextInOrder) {
    VOR_LOG(index()) << "one";
    {
        LogStream& stream = LogManager::instance().getLogStream(index());
        LogStreamLocker outer(&stream, index());
        stream.ostr() << "two\n";
        {
            // The same thread locks the stream a second time. The inner locker's end must not hand
            // over its text alone: lines two to four reach the sink in one call when the outer
            // locker ends.
            LogStreamLocker inner(&stream, index());
            stream.ostr() << "three\n";
        }
        stream.ostr() << "four\n";
    }
    { VOR_TRACE_FUNCTION("Scope", index()); }
    // The traced scope gives two separate texts, because its enter and exit lines are each written
    // under their own lock.
    EXPECT_EQ(sink_.texts, (std::vector<std::string>{
                               line("one"), line("two") + line("three") + line("four"),
                               line("Enter Scope::TestBody"), line("Exit  Scope::TestBody")}));
}

TEST_F(HostSinkTest, ChannelsGivenOneSinkShareItsStream) {
    const std::string otherName = channelName("_OTHER");
    const LogManager::LogIndex other = {1, otherName.c_str()};
    ChannelSettings settings;
    settings.hostSink = &sink_;
    LogManager::instance().configureChannel(other, settings);
    EXPECT_EQ(&LogManager::instance().getLogStream(other),
              &LogManager::instance().getLogStream(index()));
    VOR_LOG(other) << "from the other";
    // Although the stream is shared, the prefix names the channel that logged, not the one that
    // set the stream up first.
    EXPECT_EQ(sink_.texts, std::vector<std::string>{otherName + " from the other\n"});
}

TEST_F(HostSinkTest, ThrowingSinkDropsOnlyThatText) {
    // Calls 0 and 2 are the first and third statements. The exception must not leave the logging
    // statement, or the test would end there.
    sink_.throwAt = {0, 2};
    VOR_LOG(index()) << "dropped";
    VOR_LOG(index()) << "kept";
    VOR_LOG(index()) << "dropped too";
    VOR_LOG(index()) << "kept too";
    EXPECT_EQ(sink_.texts, (std::vector<std::string>{line("kept"), line("kept too")}));
}

// The sink logs during every call: its text comes in a call of its own right after, and what it
// logs during that call goes to standard error, so that the sink does not feed itself for ever.
TEST_F(HostSinkTest, TextTheSinkLogsItselfIsDeliveredRightAfterItsCall) {
    const LogManager::LogIndex channel = index();
    sink_.echo = &channel;
    ::testing::internal::CaptureStderr();
    VOR_LOG(index()) << "first";
    LogManager::terminate();
    LogManager::initialize();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), line("echo of call 1"));
    EXPECT_EQ(sink_.texts, (std::vector<std::string>{line("first"), line("echo of call 0")}));
}

/// Forwards each text it receives, once, to the other sink's channel.
class ForwardingSink : public vor::test::KeepingSink {
public:
    void write(const char* text, std::size_t size) override {
        KeepingSink::write(text, size);
        if (std::string(text, size).rfind("forwarded", 0) != 0)
            VOR_LOG(*pOther) << "forwarded " << std::string(text, size - 1);
    }
    const LogManager::LogIndex* pOther = nullptr;
};

TEST_F(HostSinkTest, SinksForwardingToEachOthersChannelsDoNotDeadlock) {
    constexpr int kLines = 5000;
    const std::string names[2] = {channelName("_A"), channelName("_B")};
    const LogManager::LogIndex channels[2] = {{1, names[0].c_str()}, {2, names[1].c_str()}};
    ForwardingSink sinks[2];
    for (int i = 0; i < 2; ++i) {
        sinks[i].pOther = &channels[1 - i];
        ChannelSettings settings;
        settings.hostSink = &sinks[i];
        LogManager::instance().configureChannel(channels[i], settings);
    }
    std::atomic<int> done{0};
    std::thread writers[2];
    for (int i = 0; i < 2; ++i) {
        writers[i] = std::thread([&, i] {
            for (int n = 0; n < kLines; ++n)
                VOR_LOG(channels[i]) << "line " << n;
            ++done;
        });
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (done < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (done < 2) {
        std::fprintf(stderr, "the writers are deadlocked\n");
        std::abort(); // they cannot be joined
    }
    for (std::thread& writer : writers)
        writer.join();
    LogManager::terminate(); // every text is delivered once the library stops
    LogManager::initialize();
    for (const ForwardingSink& sink : sinks)
        EXPECT_EQ(sink.texts.size(), std::size_t(2 * kLines));
}

} // namespace
