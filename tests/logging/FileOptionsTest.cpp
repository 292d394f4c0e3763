// Appending to a log file across starts, and rotating it by size.
#include "CaseName.h"
#include "LoggingTestSupport.h"
#include "Threads.h"

#include <vor/core/logging/Log.h>

#include <filesystem>
#include <fstream>
#include <string>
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

TEST_F(FileOptionsTest, RenameThatFailsKeepsTheFileAndEveryLine) {
    // A folder with a file in it cannot be replaced by the log file.
    std::filesystem::create_directory(pathOf("options.log.1"));
    std::ofstream(pathOf("options.log.1/in the way")) << "x";
    setChannelVariable("_ROTATE", std::to_string(kLineBytes) + ":1");
    start();
    for (int i = 0; i < 3; ++i)
        writeLocker(i, 1);
    EXPECT_EQ(file(), "line 1000\nline 1001\nline 1002\n");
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

/// N"_ROTATE", the lockers written (the lines of each, from "line 1000" on), and the files they
/// leave: options.log, options.log.1 and so on.
struct RotationCase {
    const char* name;
    const char* rotate;
    std::vector<int> lockers;
    std::vector<std::string> files;
};

void PrintTo(const RotationCase& c, std::ostream* os) {
    *os << c.name;
}

class RotationPointTest : public FileOptionsTest,
                          public ::testing::WithParamInterface<RotationCase> {};

TEST_P(RotationPointTest, LeavesTheFilesOfItsLockers) {
    const RotationCase& c = GetParam();
    setChannelVariable("_ROTATE", c.rotate);
    start();
    int first = 0;
    for (int lines : c.lockers) {
        writeLocker(first, lines);
        first += lines;
    }
    for (std::size_t number = 0; number < c.files.size(); ++number)
        EXPECT_EQ(file(static_cast<int>(number)), c.files[number]) << "file " << number;
    EXPECT_FALSE(exists(static_cast<int>(c.files.size())));
}

// Lines are ten bytes (kLineBytes).
const RotationCase kRotationCases[] = {
    {"FileFilledExactlyToItsSizeStays", "20:1", {1, 1}, {"line 1000\nline 1001\n"}},
    {"TextPastTheSizeStartsTheNextFile",
     "20:1",
     {1, 1, 1},
     {"line 1002\n", "line 1000\nline 1001\n"}},
    // Rotating the empty file would only leave an empty options.log.1.
    {"FirstLockerLargerThanTheSizeStaysInTheFirstFile",
     "10:1",
     {3},
     {"line 1000\nline 1001\nline 1002\n"}},
    {"AThousandFilesAreKept", "10:1000", {1, 1}, {"line 1001\n", "line 1000\n"}},
};

INSTANTIATE_TEST_SUITE_P(Sizes, RotationPointTest, ::testing::ValuesIn(kRotationCases),
                         vor::test::caseName);

// A size without a file count, or a file count without a size, rotates nothing.
TEST_F(FileOptionsTest, RotationInCodeNeedsBothNumbers) {
    const VOR::Logging::FileOptions halves[] = {{false, kLineBytes, 0}, {false, 0, 1}};
    for (const VOR::Logging::FileOptions& options : halves) {
        {
            LogStream stream("code.log", options);
            for (int i = 0; i < 3; ++i) {
                LogStreamLocker locker(&stream);
                stream.ostr() << "line " << 1000 + i << '\n';
            }
        }
        EXPECT_EQ(vor::test::readLog("code.log"), "line 1000\nline 1001\nline 1002\n")
            << options.rotateBytes << " bytes, " << options.rotateFiles << " files";
        EXPECT_FALSE(std::filesystem::exists("code.log.1"));
    }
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
