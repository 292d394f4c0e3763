/*
 * Checks where a LogStream sends its text, which depends on the exact sink name it is built with:
 * "cout", "cerr" and "debugger" are special and other names are files. Most tests write through
 * writeLine, which holds a LogStreamLocker for one line, and look at the sink once that locker is
 * gone, because its release hands the text on. The fixture makes the temporary folder the working
 * folder, so filesIn(tempDir()) shows whether a relative name was taken as a file. The remaining
 * tests cover opening and closing files, the indentation and the lock.
 */
#include "CaseName.h"
#include "LoggingTestSupport.h"

#include <vor/core/logging/DebuggerStream.h>
#include <vor/core/logging/LogStream.h>
#include <vor/core/logging/LoggingInserter.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sys/socket.h>
#include <unistd.h>
#endif

using VOR::Logging::LoggingInserter;
using VOR::Logging::LogStream;
using VOR::Logging::LogStreamLocker;

namespace {

using LogStreamTest = vor::test::LoggingTest;

void writeLine(LogStream& stream, const std::string& text) {
    LogStreamLocker locker(&stream);
    stream.ostr() << text << '\n';
}

/// The contents of every file in `folder`, found recursively.
std::vector<std::string> filesIn(const std::filesystem::path& folder) {
    std::vector<std::string> contents;
    // The iterator visits files in no fixed order, so the result can be compared as a whole only
    // while at most one file is expected, as the callers here do.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            contents.push_back(vor::test::readLog(entry.path()));
    }
    return contents;
}

TEST_F(LogStreamTest, CoutIsStandardOutput) {
    ::testing::internal::CaptureStdout();
    {
        LogStream stream("cout");
        writeLine(stream, "to standard output");
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "to standard output\n");
    EXPECT_TRUE(filesIn(tempDir()).empty());
}

#ifdef __linux__
// Standard error is shared with the rest of the process: a prefixed line goes to it in one write,
// so that no other writer's text lands inside it. Each write into a packet socket is one packet.
TEST_F(LogStreamTest, CerrGetsEachLockersTextInOneWrite) {
    // SOCK_SEQPACKET keeps the boundaries between writes, which a pipe or a file would lose, so
    // the packets received count the writes made.
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
    const int savedError = dup(STDERR_FILENO);
    ASSERT_GE(savedError, 0);
    ASSERT_EQ(dup2(ends[1], STDERR_FILENO), STDERR_FILENO);
    {
        LogStream stream("cerr");
        stream.setPrefixItems(LoggingInserter::PREFIX_THREADID | LoggingInserter::PREFIX_DATETIME);
        LogStreamLocker locker(&stream);
        stream.setIndent(2);
        stream.ostr() << "first line\n"
                      << "second line\n";
    }
    // The block above has already destroyed the locker and the stream, so all their output went to
    // the socket. Later failure messages reach the real standard error again.
    dup2(savedError, STDERR_FILENO);
    close(savedError);
    close(ends[1]);
    std::vector<std::string> writes;
    char packet[4096];
    // A size of 0 (the other end is closed) or below 0 (nothing is queued, which MSG_DONTWAIT
    // reports instead of waiting) ends the loop.
    for (ssize_t size; (size = recv(ends[0], packet, sizeof packet, MSG_DONTWAIT)) > 0;)
        writes.emplace_back(packet, static_cast<std::size_t>(size));
    close(ends[0]);
    ASSERT_EQ(writes.size(), 1u);
    const std::vector<std::string> lines = vor::test::splitLines(writes[0]);
    ASSERT_EQ(lines.size(), 2u);
    // The prefix varies with thread and time, so only the tail is compared: 2 blanks of
    // indentation plus the 11 characters of "second line" make 13.
    EXPECT_EQ(lines[1].substr(lines[1].size() - 13), "  second line");
}
#endif

struct SinkNameCase {
    const char* name;
    const char* sink;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. The quotes make
// the trailing blank of "cout " visible.
void PrintTo(const SinkNameCase& c, std::ostream* os) {
    *os << '"' << c.sink << '"';
}

const SinkNameCase kSinkNameCases[] = {
    {"Capitals", "COUT"},
    {"TrailingBlank", "cout "},
    {"InAFolder", "sub/cout"},
    {"CapitalDebugger", "Debugger"},
    {"DebuggerWithBlank", "debugger "},
};

class SinkNameTest : public vor::test::LoggingTest,
                     public ::testing::WithParamInterface<SinkNameCase> {};

TEST_P(SinkNameTest, NamesOtherThanExactlyCoutAreFiles) {
    // Needed by the "sub/cout" case, as a stream does not create missing folders. For the other
    // cases the empty folder adds nothing to filesIn, which counts regular files only.
    std::filesystem::create_directory("sub");
    ::testing::internal::CaptureStdout();
    {
        LogStream stream(GetParam().sink);
        writeLine(stream, "to a file");
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(filesIn(tempDir()), std::vector<std::string>{"to a file\n"});
}

INSTANTIATE_TEST_SUITE_P(LookAlikes, SinkNameTest, ::testing::ValuesIn(kSinkNameCases),
                         vor::test::caseName);

TEST_F(LogStreamTest, DebuggerWithoutDebuggerDropsTextSilently) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    {
        LogStream stream("debugger");
        writeLine(stream, "for a debugger");
        EXPECT_TRUE(stream.ostr().good());
    }
    {
        // std::endl also flushes, so the check below covers a flush with no debugger attached.
        VOR::Logging::DebuggerOstream direct; // hosts may use the debugger stream on its own
        direct << "also for a debugger " << 42 << std::endl;
        EXPECT_TRUE(direct.good());
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(filesIn(tempDir()).empty());
}

TEST_F(LogStreamTest, FileSinkIsEmptiedAndHoldsEveryReleasedLineWhileOpen) {
    const std::string path = pathOf("existing.log");
    // The temporary ofstream closes at the end of this statement, so the old text is on disk
    // before the stream opens the file.
    std::ofstream(path) << "old contents\n";
    LogStream stream(VOR::String(path.c_str()));
    EXPECT_EQ(vor::test::readLog(path), "");
    writeLine(stream, "first");
    EXPECT_EQ(vor::test::readLog(path), "first\n");
    writeLine(stream, "second");
    EXPECT_EQ(vor::test::readLog(path), "first\nsecond\n");
}

TEST_F(LogStreamTest, DestroyingTheStreamWritesOutWhatIsStillBuffered) {
    const std::string path = pathOf("closing.log");
    {
        LogStream stream(VOR::String(path.c_str()));
        // No locker is taken, so no release flushes this text and only the destructor can write it
        // out.
        stream.ostr() << "unflushed";
    }
    EXPECT_EQ(vor::test::readLog(path), "unflushed");
}

TEST_F(LogStreamTest, UnopenableFileDropsTextWithoutReport) {
    const std::string path = pathOf("missing-folder/file.log");
    LogStream stream(VOR::String(path.c_str()));
    writeLine(stream, "lost");
    EXPECT_TRUE(stream.ostr().bad());
    writeLine(stream, "lost too");
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(LogStreamTest, IndentIsPerThreadAndStartsAtZero) {
    LogStream stream(VOR::String(pathOf("indent.log").c_str()));
    EXPECT_EQ(stream.getIndent(), 0);
    stream.setIndent(6);
    // Differs from the expected 0, so the check below also fails if the thread never stored a
    // value.
    int otherIndent = -1;
    std::thread([&] { otherIndent = stream.getIndent(); }).join();
    EXPECT_EQ(otherIndent, 0);
    EXPECT_EQ(stream.getIndent(), 6);
}

TEST_F(LogStreamTest, LockIsRecursiveAndExcludesOtherThreads) {
    LogStream stream(VOR::String(pathOf("lock.log").c_str()));
    std::atomic<bool> otherWrote{false};
    std::thread other;
    {
        LogStreamLocker outer(&stream);
        {
            // Releasing this inner locker must neither unlock the stream nor end the line: "main "
            // and "line" have to come out as one line, ahead of "other".
            LogStreamLocker inner(&stream); // the same thread again: must not block
            stream.ostr() << "main ";
            other = std::thread([&] {
                writeLine(stream, "other");
                otherWrote = true;
            });
        }
        // The outer locker still holds the lock.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The sleep gives the other thread time to reach the lock. If it is too short, a broken
        // lock may go unnoticed, but a working one never fails here.
        EXPECT_FALSE(otherWrote);
        stream.ostr() << "line\n";
    }
    // Joining inside the block above would deadlock, since the other thread waits for the outer
    // locker.
    other.join();
    EXPECT_TRUE(otherWrote);
    EXPECT_EQ(vor::test::readLog(pathOf("lock.log")), "main line\nother\n");
}

TEST(LogStreamLockerTest, NullStreamDoesNothing) {
    LogStreamLocker locker(nullptr);
}

} // namespace
