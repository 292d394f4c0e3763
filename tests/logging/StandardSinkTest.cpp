// The "cout" and "cerr" sinks as a host relies on them: a broken or full standard stream harms
// neither the host nor the channel's later lines, and a standard descriptor that was closed is
// never taken over by a log file. (POSIX: the tests point the process's descriptors elsewhere.)
#ifndef _WIN32

#include "CaseName.h"
#include "ForkedChild.h"
#include "LoggingTestSupport.h"
#include "StandardDescriptors.h"

#include <vor/core/logging/Log.h>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <iostream>
#include <string>
#include <thread>

using VOR::Logging::ChannelSettings;
using VOR::Logging::LogManager;

namespace {

constexpr std::chrono::seconds kChildLimit(10);

struct StandardSinkCase {
    const char* name;
    const char* sink;
    int fd;
    std::ostream& stream;
};

void PrintTo(const StandardSinkCase& c, std::ostream* os) {
    *os << c.sink;
}

const StandardSinkCase kStandardSinkCases[] = {
    {"StandardOutput", "cout", 1, std::cout},
    {"StandardError", "cerr", 2, std::cerr},
};

class StandardSinkTest : public vor::test::ChannelTest,
                         public ::testing::WithParamInterface<StandardSinkCase> {
protected:
    void SetUp() override {
        ChannelTest::SetUp();
        setChannelVariable("_LOG", GetParam().sink);
        LogManager::initialize();
    }
    void TearDown() override {
        LogManager::terminate();
        GetParam().stream.clear(); // a failure here must not silence the later tests
        ChannelTest::TearDown();
    }
};

TEST_P(StandardSinkTest, BrokenPipeRaisesNoSignal) {
    vor::test::ForkedChild child([&] {
        vor::test::pointAtBrokenPipe(GetParam().fd);
        VOR_LOG(index()) << "into a pipe without reader";
        VOR_LOG(index()) << "and again";
        return 0;
    });
    EXPECT_EQ(child.wait(kChildLimit), 0);
}

// A host may point its standard stream at a pipe after the channel's first line (a daemon that
// hands its output to a log collector): the kind of descriptor is looked at again.
TEST_P(StandardSinkTest, PipeThatReplacesTheStreamLaterRaisesNoSignal) {
    vor::test::ForkedChild child([&] {
        vor::test::RedirectedDescriptor file(GetParam().fd, "/dev/null");
        VOR_LOG(index()) << "into a file";
        vor::test::pointAtBrokenPipe(GetParam().fd);
        const std::time_t start = std::time(nullptr);
        while (std::time(nullptr) == start) // into the next second, when the sink looks again
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        VOR_LOG(index()) << "into a pipe without reader";
        return 0;
    });
    EXPECT_EQ(child.wait(kChildLimit), 0);
}

#ifdef __linux__
TEST_P(StandardSinkTest, FailedWriteLosesOnlyItsTextAndLeavesTheHostsStream) {
    std::ostream& stream = GetParam().stream;
    {
        vor::test::RedirectedDescriptor full(GetParam().fd, "/dev/full");
        VOR_LOG(index()) << "lost on a full disk";
    }
    EXPECT_TRUE(stream.good());
    {
        vor::test::RedirectedDescriptor file(GetParam().fd, pathOf("room.txt"));
        VOR_LOG(index()) << "with room again";
        stream << "the host's own text" << std::flush;
    }
    EXPECT_EQ(vor::test::readLog(pathOf("room.txt")), "with room again\nthe host's own text");
}
#endif

TEST_P(StandardSinkTest, ClosedDescriptorIsNotTakenByALogFile) {
    vor::test::ForkedChild child([&] {
        vor::test::closeDescriptor(GetParam().fd);
        LogManager::terminate();
        LogManager::initialize();
        const std::string fileName = channelName("_FILE");
        ChannelSettings settings;
        settings.sink = "file.log";
        LogManager::instance().configureChannel({1, fileName.c_str()}, settings);
        VOR_LOG((LogManager::LogIndex{1, fileName.c_str()})) << "file line";
        VOR_LOG(index()) << "standard stream line";
        LogManager::terminate();
        LogManager::initialize();
        return 0;
    });
    EXPECT_EQ(child.wait(kChildLimit), 0);
    EXPECT_EQ(vor::test::readLog(pathOf("file.log")), "file line\n");
}

INSTANTIATE_TEST_SUITE_P(Streams, StandardSinkTest, ::testing::ValuesIn(kStandardSinkCases),
                         vor::test::caseName);

using StandardErrorOrderTest = vor::test::ChannelTest;

/// A "cerr" line flushes the host's standard output first: that write, into a broken pipe, must
/// not end the host either, also when standard error itself is no pipe.
TEST_F(StandardErrorOrderTest, FlushOfTheHostsBrokenStandardOutputRaisesNoSignal) {
    setChannelVariable("_LOG", "cerr");
    vor::test::ForkedChild child([&] {
        vor::test::pointAtBrokenPipe(1);
        vor::test::RedirectedDescriptor error(2, "/dev/null");
        LogManager::initialize();
        std::cout << "the host's text, held in its buffer";
        VOR_LOG(index()) << "log line";
        return 0;
    });
    EXPECT_EQ(child.wait(kChildLimit), 0);
}

/// Standard error is tied to standard output: a "cerr" line comes after what the host wrote to
/// std::cout before it, also when both go to one file.
TEST_F(StandardErrorOrderTest, ComesAfterTheHostsStandardOutput) {
    setChannelVariable("_LOG", "cerr");
    LogManager::initialize();
    {
        vor::test::RedirectedDescriptor out(1, pathOf("both.txt"));
        vor::test::RedirectedDescriptor error(2, "/dev/null");
        vor::test::joinDescriptor(2, 1);
        std::cout << "host line\n";
        VOR_LOG(index()) << "log line";
        std::cout << "host again\n";
        VOR_LOG(index()) << "log again";
        std::cout.flush();
    }
    LogManager::terminate();
    EXPECT_EQ(vor::test::readLog(pathOf("both.txt")),
              "host line\nlog line\nhost again\nlog again\n");
}

} // namespace

#endif
