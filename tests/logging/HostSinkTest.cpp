// Host sinks: each locker's whole text in one call, in lock order, and a sink that throws or
// logs itself.
#include "LoggingTestSupport.h"

#include <vor/core/logging/Log.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#ifdef __linux__
#include "HeldWrites.h"

#include <sys/syscall.h>
#endif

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
        settings.hostSink = &sink_;
        settings.prefixItems = LoggingInserter::PREFIX_CHANNEL;
        LogManager::instance().configureChannel(index(), settings);
    }
    void TearDown() override {
        LogManager::terminate();
        ChannelTest::TearDown();
    }

    std::string line(const std::string& text) const { return name() + " " + text + "\n"; }
    /// Settings that give the channel `sink`, with the channel's name before each line.
    static ChannelSettings hostSettings(VOR::Logging::LogSink& sink) {
        ChannelSettings settings;
        settings.hostSink = &sink;
        settings.prefixItems = LoggingInserter::PREFIX_CHANNEL;
        return settings;
    }

    TestSink sink_;
};

TEST_F(HostSinkTest, ReceivesEachLockersWholeTextInOrder) {
    VOR_LOG(index()) << "one";
    {
        LogStream& stream = LogManager::instance().getLogStream(index());
        LogStreamLocker outer(&stream, index());
        stream.ostr() << "two\n";
        {
            LogStreamLocker inner(&stream, index());
            stream.ostr() << "three\n";
        }
        stream.ostr() << "four\n";
    }
    { VOR_TRACE_FUNCTION("Scope", index()); }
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
    EXPECT_EQ(sink_.texts, std::vector<std::string>{otherName + " from the other\n"});
}

TEST_F(HostSinkTest, ThrowingSinkDropsOnlyThatText) {
    sink_.throwAt = {0, 2};
    VOR_LOG(index()) << "dropped";
    VOR_LOG(index()) << "kept";
    VOR_LOG(index()) << "dropped too";
    VOR_LOG(index()) << "kept too";
    EXPECT_EQ(sink_.texts, (std::vector<std::string>{line("kept"), line("kept too")}));
}

TEST_F(HostSinkTest, TextTheSinkLogsItselfComesWithTheNextText) {
    const LogManager::LogIndex channel = index();
    sink_.echo = &channel;
    VOR_LOG(index()) << "first";
    VOR_LOG(index()) << "second";
    EXPECT_EQ(sink_.texts,
              (std::vector<std::string>{line("first"), line("echo of call 0") + line("second")}));
}

// What is not a std::exception is caught as well: a host's failure never ends the program.
TEST_F(HostSinkTest, SinkThrowingAnythingDropsOnlyThatText) {
    struct ThrowingOnce : vor::test::KeepingSink {
        void write(const char* text, std::size_t size) override {
            if (!bThrown) {
                bThrown = true;
                throw 42;
            }
            KeepingSink::write(text, size);
        }
        bool bThrown = false;
    } sink;
    LogManager::instance().configureChannel(index(), hostSettings(sink));
    VOR_LOG(index()) << "dropped";
    VOR_LOG(index()) << "kept";
    EXPECT_EQ(sink.texts, std::vector<std::string>{line("kept")});
}

TEST_F(HostSinkTest, HostSinkWinsOverANamedSink) {
    ChannelSettings settings = hostSettings(sink_);
    settings.sink = "named.log";
    LogManager::instance().configureChannel(index(), settings);
    VOR_LOG(index()) << "to the host";
    EXPECT_EQ(sink_.texts, std::vector<std::string>{line("to the host")});
    EXPECT_FALSE(std::filesystem::exists(pathOf("named.log")));
}

TEST_F(HostSinkTest, LockerWithoutTextMakesNoCall) {
    LogStream& stream = LogManager::instance().getLogStream(index());
    { LogStreamLocker locker(&stream, index()); }
    {
        LogStreamLocker outer(&stream, index());
        LogStreamLocker inner(&stream, index());
    }
    EXPECT_EQ(sink_.calls, 0);
}

#ifdef __linux__
// The sink is called while the stream's lock is held: a thread that logs meanwhile waits for the
// call to return, and its text then has a call of its own before its statement returns.
TEST_F(HostSinkTest, TextLoggedDuringACallArrivesWithItsOwnStatement) {
    if (!vor::test::systemCallsVisible())
        GTEST_SKIP() << "the system calls of this process's threads are not visible";
    std::optional<vor::test::ObservedThread> other;
    struct CallingSink : vor::test::KeepingSink {
        void write(const char* text, std::size_t size) override {
            KeepingSink::write(text, size);
            if (duringFirstCall)
                std::exchange(duringFirstCall, nullptr)();
        }
        std::function<void()> duringFirstCall;
    } sink;
    const LogManager::LogIndex channel = index();
    sink.duringFirstCall = [&] {
        other.emplace([&] { VOR_LOG(channel) << "second"; });
        // Blocked on the stream's lock, or through its statement where the call holds no lock.
        const auto stuck = std::chrono::steady_clock::now() + vor::test::kStuckAfter;
        while (!other->blockedIn(SYS_futex, std::chrono::milliseconds(1)) &&
               !other->finished(std::chrono::milliseconds(1)) &&
               std::chrono::steady_clock::now() < stuck) {
        }
    };
    LogManager::instance().configureChannel(index(), hostSettings(sink));
    VOR_LOG(index()) << "first";
    other.reset();
    EXPECT_EQ(sink.texts, (std::vector<std::string>{line("first"), line("second")}));
}
#endif

} // namespace
