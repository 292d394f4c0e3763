// A process killed at a random moment, or ended by abort(), keeps every line whose locker
// release had returned: written through, or held in the file beside the log and appended to it
// by the next start.
#include "CaseName.h"
#include "KilledChild.h"
#include "LoggingTestSupport.h"
#include "Threads.h"

#include <vor/core/logging/LogStream.h>
#include <vor/core/logging/LoggingInserter.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <regex>
#include <string>

#ifdef __linux__
#include <sys/resource.h>
#endif

using VOR::Logging::FileOptions;
using VOR::Logging::LoggingInserter;
using VOR::Logging::LogStream;
using VOR::Logging::LogStreamLocker;

namespace {

constexpr int kWriters = 4;
constexpr char kChild[] = "durable_lines";

/// What the child and the test share: where to write, how, and how many lines of each writer
/// had been released when the child died.
struct Round {
    char path[1024];
    bool held;                ///< text held (and appended), rather than written through
    std::uint64_t abortAfter; ///< writer 0 calls abort() after this many lines; 0: never
    std::atomic<std::uint64_t> released[kWriters];
};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "counts shared between processes");

/// Line `line` of writer `writer`, without its prefix; lengths vary, so that the lines of one
/// write end anywhere in a page.
std::string lineText(int writer, std::uint64_t line) {
    return "writer " + std::to_string(writer) + " line " + std::to_string(line) + " " +
           std::string(line % 61, 'x');
}

// The child: every writer writes prefixed lines as fast as it can until the process dies.
void writeUntilKilled(void* shared) {
    Round& round = *static_cast<Round*>(shared);
#ifdef __linux__
    const rlimit noCore = {0, 0}; // abort() leaves no core file behind
    setrlimit(RLIMIT_CORE, &noCore);
#endif
    FileOptions options;
    options.append = round.held;
    LogStream stream(VOR::String(round.path), options);
    stream.setPrefixItems(LoggingInserter::PREFIX_THREADID | LoggingInserter::PREFIX_DATETIME);
    if (round.held)
        stream.setFlushInterval(60000); // nothing reaches the log before the end but full rings
    vor::test::onThreads(kWriters, [&stream, &round](int writer) {
        for (std::uint64_t line = 0;; ++line) {
            {
                LogStreamLocker locker(&stream);
                stream.ostr() << lineText(writer, line) << '\n';
            }
            round.released[writer].store(line + 1, std::memory_order_release);
            if (line == 0)
                vor::test::startKillClock();
            if (writer == 0 && line + 1 == round.abortAfter)
                std::abort();
        }
    });
}

[[maybe_unused]] const bool kChildRegistered =
    vor::test::registerChildMain(kChild, writeUntilKilled);

/// Checks the file of a killed child: whole lines, each writer's in order from its first, at
/// least as many as had been released, and at most one piece of a line at the very end.
/// Returns how many whole lines there were.
std::uint64_t checkSurvivors(const std::string& text, const Round& round) {
    const std::regex prefixed(R"(\d+ \d+/\d\d/\d\d \d\d:\d\d:\d\d (writer (\d) line (\d+) x*))");
    std::uint64_t whole[kWriters] = {};
    std::size_t start = 0;
    std::uint64_t lines = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = text.substr(start, end - start);
        std::smatch match;
        if (!std::regex_match(line, match, prefixed)) {
            ADD_FAILURE() << "broken line: " << line;
            return lines;
        }
        const int writer = std::stoi(match[2]);
        const std::uint64_t number = std::stoull(match[3]);
        EXPECT_EQ(number, whole[writer]) << "writer " << writer << " skipped or repeated a line";
        EXPECT_EQ(match[1].str(), lineText(writer, number));
        whole[writer] = number + 1;
        ++lines;
    }
    for (int writer = 0; writer < kWriters; ++writer) {
        EXPECT_GE(whole[writer], round.released[writer].load())
            << "writer " << writer << ": a released line is missing";
    }
    return lines;
}

struct Ending {
    const char* name;
    bool held;
    bool abort; ///< abort() after some thousand lines, rather than a kill at a random moment
    int rounds;
    int emulatedRounds; ///< under Wine, where each child is this test binary started again
};

void PrintTo(const Ending& c, std::ostream* os) {
    *os << c.name;
}

class DurableLinesTest : public vor::test::LoggingTest,
                         public ::testing::WithParamInterface<Ending> {};

TEST_P(DurableLinesTest, EveryReleasedLineSurvivesTheEndOfTheProcess) {
    const Ending& c = GetParam();
#ifdef _WIN32
    const int rounds = c.emulatedRounds;
#else
    const int rounds = c.rounds;
#endif
    const unsigned seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMicroseconds(0, 10000);
    std::uniform_int_distribution<std::uint64_t> linesBeforeAbort(1, 5000);
    std::uint64_t survivors = 0;
    for (int n = 0; n < rounds; ++n) {
        SCOPED_TRACE("round " + std::to_string(n));
        vor::test::SharedMemory memory(sizeof(Round));
        ASSERT_NE(memory.data(), nullptr);
        Round& round = *new (memory.data()) Round{};
        const std::string path = pathOf("round" + std::to_string(n) + ".log");
        ASSERT_LT(path.size(), sizeof round.path);
        std::strcpy(round.path, path.c_str());
        round.held = c.held;
        round.abortAfter = c.abort ? linesBeforeAbort(random) : 0;

        const auto delay =
            std::chrono::microseconds(c.abort ? 60000000 : delayMicroseconds(random));
        const bool killed = vor::test::runKilledChild(kChild, memory, delay);
        ASSERT_TRUE(killed || c.abort) << "the child ended otherwise";
        if (c.held) {
            FileOptions appending;
            appending.append = true;
            LogStream next(VOR::String(path.c_str()), appending); // the next start
        }
        survivors += checkSurvivors(vor::test::readLog(path), round);
        if (HasFailure())
            return;
    }
    EXPECT_GT(survivors, 0u) << "no child wrote anything before it died";
}

const Ending kEndings[] = {
    {"WrittenThroughKilled", false, false, 100, 10},
    {"HeldKilled", true, false, 50, 5},
    {"HeldAborted", true, true, 20, 3},
};

INSTANTIATE_TEST_SUITE_P(Endings, DurableLinesTest, ::testing::ValuesIn(kEndings),
                         vor::test::caseName);

} // namespace
