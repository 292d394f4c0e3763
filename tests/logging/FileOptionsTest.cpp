// Appending to a log file across starts, and rotating it by size.
#include "CaseName.h"
#include "LoggingTestSupport.h"
#include "Threads.h"

#include <vor/core/logging/Log.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

using VOR::Logging::ChannelSettings;
using VOR::Logging::LogManager;
using VOR::Logging::LogStream;
using VOR::Logging::LogStreamLocker;

namespace {

class FileOptionsTest : public vor::test::ChannelTest {
protected:
    void SetUp() override {
        ChannelTest::SetUp();
        setChannelVariable("_LOG", "options.log");
    }
    void TearDown() override {
        if (started_)
            stop();
        ChannelTest::TearDown();
    }

    void start() {
        LogManager::initialize();
        started_ = true;
    }
    void stop() {
        LogManager::terminate();
        started_ = false;
    }
    /// The text of options.log, or of options.log.<number>.
    std::string file(int number = 0) const {
        return vor::test::readLog(
            pathOf(number ? "options.log." + std::to_string(number) : "options.log"));
    }
    bool exists(int number) const {
        return std::filesystem::exists(pathOf("options.log." + std::to_string(number)));
    }
    /// Writes `lines` lines "<first>..<first + lines - 1>" of ten characters each under one lock.
    void writeLocker(int first, int lines) {
        LogStream& stream = LogManager::instance().getLogStream(index());
        LogStreamLocker locker(&stream);
        for (int i = first; i < first + lines; ++i)
            stream.ostr() << "line " << 1000 + i << '\n';
    }

private:
    bool started_ = false;
};

TEST_F(FileOptionsTest, AppendKeepsTheTextOfEarlierStarts) {
    setChannelVariable("_APPEND", "1");
    for (const char* run : {"first run", "second run"}) {
        start();
        VOR_LOG(index()) << run;
        stop();
    }
    EXPECT_EQ(file(), "first run\nsecond run\n");
}

TEST_F(FileOptionsTest, WithoutAppendEachStartEmptiesTheFile) {
    for (const char* value : {"", "0", "yes", "1 "}) {
        setChannelVariable("_APPEND", value);
        for (const char* run : {"first run", "second run"}) {
            start();
            VOR_LOG(index()) << run;
            stop();
        }
        EXPECT_EQ(file(), "second run\n") << "N_APPEND=\"" << value << "\"";
    }
}

TEST_F(FileOptionsTest, AppendFromCode) {
    std::ofstream("options.log") << "kept\n";
    start();
    ChannelSettings settings;
    settings.sink = "options.log";
    settings.file.append = true;
    LogManager::instance().configureChannel(index(), settings);
    VOR_LOG(index()) << "added";
    EXPECT_EQ(file(), "kept\nadded\n");
}

// Lines are ten bytes with their line feed: the size counts a line feed as one byte, also where
// the file holds two (Windows).
constexpr int kLineBytes = 10;

TEST_F(FileOptionsTest, RotationKeepsLockersWholeAndTheFileCount) {
    setChannelVariable("_ROTATE", std::to_string(5 * kLineBytes) + ":2");
    start();
    // Lockers of two lines: a file of five lines' room takes two of them.
    for (int first = 0; first < 20; first += 2) {
        writeLocker(first, 2);
        EXPECT_LE(file().size(), 4u * 10) << "every line in the file at once";
    }
    EXPECT_FALSE(exists(3));
    // The newest files hold the last lockers, whole and in order.
    EXPECT_EQ(file(2) + file(1) + file(),
              "line 1008\nline 1009\nline 1010\nline 1011\nline 1012\nline 1013\n"
              "line 1014\nline 1015\nline 1016\nline 1017\nline 1018\nline 1019\n");
    EXPECT_EQ(file(), "line 1016\nline 1017\nline 1018\nline 1019\n");
}

TEST_F(FileOptionsTest, LockerLargerThanTheSizeHasAFileOfItsOwn) {
    setChannelVariable("_ROTATE", std::to_string(3 * kLineBytes) + ":1");
    start();
    writeLocker(0, 1);
    writeLocker(1, 5);
    writeLocker(6, 1);
    EXPECT_EQ(file(1), "line 1001\nline 1002\nline 1003\nline 1004\nline 1005\n");
    EXPECT_EQ(file(), "line 1006\n");
}

TEST_F(FileOptionsTest, AppendedFileRotatesWhenFull) {
    std::ofstream("options.log") << "line 0999\n";
    setChannelVariable("_APPEND", "1");
    // Room for two and a half lines, whether the file's line counts one byte or two.
    setChannelVariable("_ROTATE", std::to_string(5 * kLineBytes / 2) + ":1");
    start();
    writeLocker(0, 1);
    writeLocker(1, 1);
    EXPECT_EQ(file(1), "line 0999\nline 1000\n");
    EXPECT_EQ(file(), "line 1001\n");
}

/// Something other than a file at one of the numbered names.
struct BlockedName {
    const char* name;
    int files;   ///< how many earlier files rotation keeps
    int blocked; ///< the number of the name that holds a folder
    bool empty;  ///< whether the folder is empty
};

void PrintTo(const BlockedName& c, std::ostream* os) {
    *os << c.name;
}

class BlockedNameTest : public FileOptionsTest,
                        public ::testing::WithParamInterface<BlockedName> {};

// A rename or remove that fails (or would move or remove a folder) stops rotation: the file
// grows on, every kept file stays, and the folder stays where it was.
TEST_P(BlockedNameTest, KeepsEveryLineAndTheFolder) {
    const BlockedName& c = GetParam();
    const std::string folder = pathOf("options.log." + std::to_string(c.blocked));
    std::filesystem::create_directory(folder);
    if (!c.empty)
        std::ofstream(folder + "/in the way") << "x";
    setChannelVariable("_ROTATE", std::to_string(kLineBytes) + ":" + std::to_string(c.files));
    start();
    constexpr int kLines = 6;
    for (int i = 0; i < kLines; ++i)
        writeLocker(i, 1);
    std::string kept;
    for (int number = c.files; number >= 0; --number) {
        if (number != c.blocked)
            kept += file(number);
    }
    EXPECT_EQ(kept, "line 1000\nline 1001\nline 1002\nline 1003\nline 1004\nline 1005\n");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(std::filesystem::is_empty(folder), c.empty);
    for (int number = 1; number <= c.files; ++number)
        EXPECT_TRUE(number == c.blocked ||
                    !std::filesystem::is_directory(pathOf("options.log." + std::to_string(number))))
            << "the folder moved to " << number;
}

const BlockedName kBlockedNames[] = {
    {"OnlyNumber", 1, 1, false}, {"BelowTheLast", 3, 2, false}, {"EmptyBelowTheLast", 3, 2, true},
    {"TheLast", 3, 3, false},    {"EmptyTheLast", 3, 3, true},
};

INSTANTIATE_TEST_SUITE_P(Folders, BlockedNameTest, ::testing::ValuesIn(kBlockedNames),
                         vor::test::caseName);

// Each rotation touches only the numbered names that exist: the largest count costs no more
// than a small one.
TEST_F(FileOptionsTest, LargestFileCountInCodeRotatesAsASmallOne) {
    start();
    ChannelSettings settings;
    settings.sink = "options.log";
    settings.file.rotateBytes = kLineBytes;
    settings.file.rotateFiles = 4294967295u;
    LogManager::instance().configureChannel(index(), settings);
    for (int i = 0; i < 3; ++i)
        writeLocker(i, 1);
    EXPECT_EQ(file(2) + file(1) + file(), "line 1000\nline 1001\nline 1002\n");
}

struct Leftover {
    const char* name;
    const char* text; ///< what the file holds before the appending start
    const char* expected;
};

void PrintTo(const Leftover& c, std::ostream* os) {
    *os << c.name;
}

class AppendAfterTest : public FileOptionsTest, public ::testing::WithParamInterface<Leftover> {};

// A run killed while its text went out leaves part of a line: the next run's first line still
// starts a line of its own.
TEST_P(AppendAfterTest, FirstLineStartsALine) {
    std::ofstream(pathOf("options.log"), std::ios::binary) << GetParam().text;
    setChannelVariable("_APPEND", "1");
    start();
    VOR_LOG(index()) << "added";
    EXPECT_EQ(file(), GetParam().expected);
}

const Leftover kLeftovers[] = {
    {"EmptyFile", "", "added\n"},
    {"WholeLines", "kept\n", "kept\nadded\n"},
    {"PartOfALine", "kept\npar", "kept\npar\nadded\n"},
};

INSTANTIATE_TEST_SUITE_P(Leftovers, AppendAfterTest, ::testing::ValuesIn(kLeftovers),
                         vor::test::caseName);

// Within a process one file is one stream, whatever the spelling of its name: a second opening
// would empty what the first stream wrote.
TEST_F(FileOptionsTest, TwoSpellingsOfOneFileShareOneStream) {
    const std::string spellings[] = {"./options.log", pathOf("options.log")};
    for (const std::string& spelling : spellings) {
        SCOPED_TRACE(spelling);
        start();
        LogManager& manager = LogManager::instance();
        const LogManager::LogIndex other = {1, "unused"};
        ChannelSettings settings;
        settings.sink = spelling.c_str();
        VOR_LOG(index()) << "first";
        manager.configureChannel(other, settings);
        VOR_LOG(other) << "second";
        VOR_LOG(index()) << "third";
        EXPECT_EQ(&manager.getLogStream(other), &manager.getLogStream(index()));
        EXPECT_EQ(file(), "first\nsecond\nthird\n");
        stop();
    }
}

/// Threads release lockers of three lines together, so that writes carry the texts of several:
/// every file still holds whole lockers, and no line is lost.
TEST_F(FileOptionsTest, RotationUnderThreadsKeepsEveryLockerWhole) {
    constexpr int kThreads = 4;
    constexpr int kLockers = 40;
    setChannelVariable("_ROTATE", "200:100");
    start();
    LogStream& stream = LogManager::instance().getLogStream(index());
    vor::test::onThreads(kThreads, [&stream](int thread) {
        for (int i = 0; i < kLockers; ++i) {
            LogStreamLocker locker(&stream);
            for (int part = 0; part < 3; ++part)
                stream.ostr() << "thread " << thread << " locker " << i << " part " << part << '\n';
        }
    });
    int files = 0;
    std::size_t lines = 0;
    for (int number = 0; number == 0 || exists(number); ++number, ++files) {
        const std::vector<std::string> text = vor::test::splitLines(file(number));
        ASSERT_EQ(text.size() % 3, 0u) << "file " << number;
        EXPECT_LE(file(number).size(), 200u) << "file " << number;
        for (std::size_t first = 0; first < text.size(); first += 3) {
            const std::string locker = text[first].substr(0, text[first].size() - 1);
            EXPECT_EQ(text[first + 1], locker + "1") << "file " << number;
            EXPECT_EQ(text[first + 2], locker + "2") << "file " << number;
        }
        lines += text.size();
    }
    EXPECT_EQ(lines, std::size_t(3 * kThreads * kLockers));
    EXPECT_GT(files, 10);
}

// A line that crosses the end of the sink's buffer is weighed whole: were its first part
// weighed alone, the line could fit where it does not. Lines of 41 to 121 bytes wrap the buffer
// some ten times per thread count.
TEST_F(FileOptionsTest, LinesAcrossTheBufferEndNeverTakeAFilePastItsSize) {
    constexpr std::uintmax_t kSize = 540;
    constexpr int kShortest = 41;
#ifdef _WIN32
    constexpr std::uintmax_t kLimit = kSize + kSize / kShortest; // a line feed takes two bytes
#else
    constexpr std::uintmax_t kLimit = kSize;
#endif
    setChannelVariable("_ROTATE", std::to_string(kSize) + ":2");
    for (const int threads : {1, 8}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        start();
        LogStream& stream = LogManager::instance().getLogStream(index());
        std::atomic<int> oversized{0};
        vor::test::onThreads(threads, [&](int thread) {
            for (int i = 0; i < 10000 / threads; ++i) {
                {
                    LogStreamLocker locker(&stream);
                    stream.ostr() << std::string(kShortest - 1 + (i * 7 + thread) % 81, 'x')
                                  << '\n';
                }
                std::error_code error; // the file may be between its two names
                const std::uintmax_t size = std::filesystem::file_size("options.log", error);
                if (!error && size > kLimit)
                    ++oversized;
            }
        });
        EXPECT_EQ(oversized, 0);
        stop();
    }
}

/// Whether `done()` holds within some seconds: far longer than any interval the tests ask, so
/// that only text that is never written fails.
template <class Done>
bool soon(Done done) {
    for (int wait = 0; wait < 2000 && !done(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

// A held line reaches the file with no further statement; meanwhile it is in the held file,
// which has the log's permissions and goes at the stop.
TEST_F(FileOptionsTest, HeldLineReachesTheFileWhileTheProcessIdles) {
    setChannelVariable("_FLUSH", "50");
    start();
    VOR_LOG(index()) << "held";
    const std::string held = pathOf("options.log.held");
    ASSERT_TRUE(std::filesystem::exists(held));
#ifndef _WIN32
    EXPECT_EQ(std::filesystem::status(held).permissions(),
              std::filesystem::status(pathOf("options.log")).permissions());
#endif
    EXPECT_TRUE(soon([&] { return file() == "held\n"; })) << file();
    stop();
    EXPECT_FALSE(std::filesystem::exists(held));
}

// A second stream on a file whose held file another stream of the process has leaves it alone:
// taking its text would write it twice.
TEST_F(FileOptionsTest, SecondStreamLeavesTheHeldFileOfTheFirst) {
    VOR::Logging::FileOptions appending;
    appending.append = true;
    {
        LogStream first("options.log");
        first.setFlushInterval(60000);
        {
            LogStreamLocker locker(&first);
            first.ostr() << "held\n";
        }
        LogStream second("options.log", appending);
    }
    EXPECT_EQ(file(), "held\n");
}

#ifdef __linux__
// Nothing is made beside a device: its text is written through.
TEST_F(FileOptionsTest, DeviceIsWrittenThrough) {
    LogStream stream("/dev/null");
    stream.setFlushInterval(60000);
    LogStreamLocker locker(&stream);
    stream.ostr() << "dropped\n";
    EXPECT_FALSE(std::filesystem::exists("/dev/null.held"));
}
#endif

// The smallest interval asked for a sink holds; 0 writes through again.
TEST_F(FileOptionsTest, SinkTakesTheSmallestIntervalAsked) {
    start();
    LogManager& manager = LogManager::instance();
    const LogManager::LogIndex other = {1, "unused"};
    ChannelSettings settings;
    settings.sink = "options.log";
    manager.configureChannel(other, settings);
    manager.setFlushInterval(index(), 60000);
    VOR_LOG(index()) << "first";
    EXPECT_EQ(file(), "");
    manager.setFlushInterval(other, 20);
    EXPECT_TRUE(soon([&] { return file() == "first\n"; })) << file();
    manager.setFlushInterval(other, 0);
    VOR_LOG(other) << "second";
    EXPECT_EQ(file(), "first\nsecond\n");
    EXPECT_FALSE(std::filesystem::exists(pathOf("options.log.held")));
}

struct BadRotation {
    const char* name;
    const char* value;
};

void PrintTo(const BadRotation& c, std::ostream* os) {
    *os << c.name;
}

class BadRotationTest : public FileOptionsTest,
                        public ::testing::WithParamInterface<BadRotation> {};

TEST_P(BadRotationTest, GivesAFileThatGrows) {
    setChannelVariable("_ROTATE", GetParam().value);
    start();
    for (int i = 0; i < 3; ++i)
        writeLocker(i, 1);
    EXPECT_EQ(file(), "line 1000\nline 1001\nline 1002\n");
    EXPECT_FALSE(exists(1));
}

const BadRotation kBadRotations[] = {
    {"NoFileCount", "10"},
    {"EmptyFileCount", "10:"},
    {"NoSize", ":2"},
    {"ZeroSize", "0:2"},
    {"ZeroFiles", "10:0"},
    {"WordSize", "ten:2"},
    {"TrailingLetters", "10:2x"},
    {"NegativeSize", "-10:2"},
    {"BlankInside", "10: 2"},
    {"TooManyFiles", "10:1001"},
    {"HugeSize", "99999999999999999999:2"},
};

INSTANTIATE_TEST_SUITE_P(Values, BadRotationTest, ::testing::ValuesIn(kBadRotations),
                         vor::test::caseName);

} // namespace
