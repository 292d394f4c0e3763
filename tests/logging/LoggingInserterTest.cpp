/*
 * Checks the filter that puts a prefix and indentation before each log line, alone and inside the
 * stream classes that apply it. The filter can be fed one character at a time or in runs, and much
 * of the code proves that both ways give the same bytes, the same accepted count and the same line
 * state, even when the destination refuses characters. An inserter remembers whether it is inside
 * a line, so the tests build a fresh one wherever earlier text must not matter. Date texts are
 * checked both from fixed fields and against the running clock.
 */
#include "LoggingTestSupport.h"

#include <vor/core/ThreadID.h>
#include <vor/core/logging/LoggingInserter.h>

#include "CaseName.h"
#include "core/logging/DateTimeText.h"
#include "core/logging/FilteringStream.h"

#include <climits>
#include <ctime>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

using VOR::Logging::FilteringOStream;
using VOR::Logging::FilteringOutputStreambuf;
using VOR::Logging::LoggingInserter;

namespace {

// Gives the calling thread's id, so it has to run on the thread whose output it is compared with.
std::string threadIdText() {
    const VOR::String id = VOR::ThreadID().asString();
    return std::string(id.data(), id.size());
}

/// Feeds `text` to the inserter one character at a time.
std::string filterByCharacter(LoggingInserter& inserter, const std::string& text) {
    std::stringbuf dest;
    // The cast to unsigned char keeps a byte such as 0xFF from becoming -1, which commonly equals
    // the end-of-file value.
    for (char c : text)
        inserter(dest, static_cast<unsigned char>(c));
    return dest.str();
}

/// Feeds `text` to the inserter in two runs, split at `split`.
std::string filterInRuns(LoggingInserter& inserter, const std::string& text, std::size_t split) {
    std::stringbuf dest;
    // With a split of 0 or of the full length one of the two runs is empty, so write must also
    // accept a length of 0.
    inserter.write(dest, text.data(), static_cast<std::streamsize>(split));
    inserter.write(dest, text.data() + split, static_cast<std::streamsize>(text.size() - split));
    return dest.str();
}

struct IndentCase {
    const char* name;
    // A std::string rather than a C string, so that a text with a zero byte inside keeps its full
    // length.
    std::string text;
    int indent;
    std::string expected;
};

void PrintTo(const IndentCase& c, std::ostream* os) {
    *os << c.name;
}

// Indentation is written when a line gets its first character, and a line feed counts as one:
// "\n\nx" with 3 gives three blanks before each feed and before the x, while "ab\n" with 2 ends
// without trailing blanks. INT_MIN is listed because it has no positive counterpart in an int.
const IndentCase kIndentCases[] = {
    {"UnchangedWithoutPrefixOrIndent", "ab\ncd\n", 0, "ab\ncd\n"},
    {"EveryLineIndented", "ab\ncd", 2, "  ab\n  cd"},
    {"NextLineWaitsForItsFirstCharacter", "ab\n", 2, "  ab\n"},
    {"EmptyLinesIndented", "\n\nx", 3, "   \n   \n   x"},
    {"NegativeIndentWritesNoBlanks", "a\nb", -4, "a\nb"},
    {"SmallestIntWritesNoBlanks", "a\nb", INT_MIN, "a\nb"},
    {"CarriageReturnIsOrdinary", "a\r\nb\rc", 1, " a\r\n b\rc"},
    {"LongIndent", "x\ny", 70, std::string(70, ' ') + "x\n" + std::string(70, ' ') + "y"},
    {"EmbeddedZero", std::string("a\0b\n", 4), 1, std::string(" a\0b\n", 5)},
};

class InserterIndentTest : public ::testing::TestWithParam<IndentCase> {};

TEST_P(InserterIndentTest, CharacterAndRunFilteringAgree) {
    const IndentCase& c = GetParam();
    LoggingInserter single;
    single.setIndent(c.indent);
    EXPECT_EQ(filterByCharacter(single, c.text), c.expected);
    // Runs must give the same bytes wherever the text is cut, including at line feeds.
    for (std::size_t split = 0; split <= c.text.size(); ++split) {
        // A new inserter for each split, since the previous one may have stopped in the middle of
        // a line and would then leave out the first indentation.
        LoggingInserter runs;
        runs.setIndent(c.indent);
        EXPECT_EQ(filterInRuns(runs, c.text, split), c.expected) << "split at " << split;
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, InserterIndentTest, ::testing::ValuesIn(kIndentCases),
                         vor::test::caseName);

// The year may have any number of digits from one up; the other fields have exactly two.
const std::string kDateTime = R"(\d+/\d\d/\d\d \d\d:\d\d:\d\d)";

TEST(LoggingInserterTest, ThreadIdComesBeforeDateTimeWhateverTheOrderOfSetting) {
    LoggingInserter inserter;
    inserter.setPrefixItems(LoggingInserter::PREFIX_THREADID);
    inserter.setPrefixItems(LoggingInserter::PREFIX_DATETIME);
    inserter.setIndent(2);
    // The second line is empty but still gets the full prefix and two blanks before its line feed.
    const std::string out = filterByCharacter(inserter, "x\n\n");
    const std::string prefix = threadIdText() + " " + kDateTime + " ";
    EXPECT_TRUE(std::regex_match(out, std::regex(prefix + "  x\n" + prefix + "  \n"))) << out;
}

TEST(LoggingInserterTest, PrefixItemsAreOnlyAddedAndUnknownBitsIgnored) {
    LoggingInserter inserter;
    inserter.setPrefixItems(LoggingInserter::PREFIX_THREADID);
    // Zero adds nothing and must not clear the thread id set before. The bits in the next call
    // must change nothing either.
    inserter.setPrefixItems(0);
    inserter.setPrefixItems(4u | 8u | 0x80000000u);
    EXPECT_EQ(filterByCharacter(inserter, "a\nb"), threadIdText() + " a\n" + threadIdText() + " b");
}

TEST(LoggingInserterTest, IndentSetInsideALineAppliesFromTheNextLine) {
    LoggingInserter inserter;
    std::stringbuf dest;
    // The line begins here with indentation 0, so the 4 set next comes too late for "c" and first
    // shows before "d".
    inserter.write(dest, "ab", 2);
    inserter.setIndent(4);
    inserter.write(dest, "c\nd", 3);
    EXPECT_EQ(dest.str(), "abc\n    d");
}

TEST(LoggingInserterTest, EachThreadHasItsOwnIndent) {
    LoggingInserter inserter;
    inserter.setIndent(4);
    std::string otherOut;
    int otherInitialIndent = -1;
    std::thread other([&] {
        otherInitialIndent = inserter.getIndent();
        otherOut = filterByCharacter(inserter, "b\n");
        // Set after this thread's output, to show that its value does not replace the 4 of the
        // main thread.
        inserter.setIndent(6);
    });
    other.join();
    EXPECT_EQ(otherInitialIndent, 0);
    EXPECT_EQ(otherOut, "b\n");
    EXPECT_EQ(inserter.getIndent(), 4);
    EXPECT_EQ(filterByCharacter(inserter, "a\n"), "    a\n");
}

TEST(LoggingInserterTest, CopiesCarryLineStateIndentsAndPrefixItems) {
    LoggingInserter original;
    original.setIndent(2);
    original.setPrefixItems(LoggingInserter::PREFIX_THREADID);
    // The output is thrown away: the call serves to leave the inserter inside a line before it is
    // copied.
    filterByCharacter(original, "mid-line");

    LoggingInserter copy(original);
    LoggingInserter assigned;
    assigned = original;
    const LoggingInserter& self = assigned;
    // Assigning an inserter to itself must keep its line state, indentation and prefix items; the
    // checks below would show a loss.
    assigned = self;
    // "b" continues the copied line, so it gets no prefix. Before "c" come the id, one separating
    // blank and two blanks of indentation.
    const std::string expected = "b\n" + threadIdText() + "   c";
    EXPECT_EQ(filterByCharacter(copy, "b\nc"), expected);
    EXPECT_EQ(filterByCharacter(assigned, "b\nc"), expected);
}

/// A destination with room for `capacity` characters that refuses every further one.
struct LimitedBuffer : std::streambuf {
    std::string storage;
    explicit LimitedBuffer(std::size_t capacity) : storage(capacity, '\0') {
        // The put area covers exactly the storage, so overflow is called once `capacity`
        // characters are in. The storage must not be resized afterwards, or these pointers would
        // dangle.
        setp(&storage[0], &storage[0] + capacity);
    }
    std::string text() const { return std::string(pbase(), pptr()); }
    int_type overflow(int_type) override { return traits_type::eof(); }
};

TEST(LoggingInserterTest, RunFilteringStopsWhereTheCharacterRuleStops) {
    const std::string text = "ab\ncd\n\nef";
    const std::size_t lineStart = threadIdText().size() + 3; // id, blank, indentation
    // The text has four line starts, so the upper bound is the full output size: 9 characters plus
    // four times the id, blank and indentation. Every cut position is tried, from no room at all
    // to just enough.
    for (std::size_t capacity = 0; capacity <= text.size() + 4 * lineStart; ++capacity) {
        SCOPED_TRACE("room for " + std::to_string(capacity));
        LoggingInserter single;
        LoggingInserter runs;
        for (LoggingInserter* inserter : {&single, &runs}) {
            inserter->setIndent(2);
            inserter->setPrefixItems(LoggingInserter::PREFIX_THREADID);
        }
        // The character rule as a stream applies it: stop at the first refused character.
        LimitedBuffer byCharacter(capacity);
        std::streamsize accepted = 0;
        for (char c : text) {
            if (single(byCharacter, static_cast<unsigned char>(c)) == std::char_traits<char>::eof())
                break;
            ++accepted;
        }
        LimitedBuffer inRuns(capacity);
        // The return value counts characters of the text, not bytes put: prefix and blanks that
        // fit before a refused character add nothing to it.
        EXPECT_EQ(runs.write(inRuns, text.data(), static_cast<std::streamsize>(text.size())),
                  accepted);
        EXPECT_EQ(inRuns.text(), byCharacter.text());
        // Both are left at the same line state.
        EXPECT_EQ(filterByCharacter(runs, "g\n"), filterByCharacter(single, "g\n"));
    }
}

/// A destination that refuses one character, the one after the first `accepted`, and takes
/// every other: it shows what the inserter does after a refusal it could write past.
struct RefusesOneCharacter : std::streambuf {
    std::string text;
    std::size_t accepted;
    // No put area is set, so every character goes through overflow and is counted there.
    explicit RefusesOneCharacter(std::size_t accepted) : accepted(accepted) {}
    int_type overflow(int_type c) override {
        // The unsigned counter wraps after the refusal. Starting from 10, ten calls pass, the
        // eleventh sees 0 and is refused, and the next sees a huge value, so later characters are
        // taken.
        if (accepted-- == 0)
            return traits_type::eof();
        text += traits_type::to_char_type(c);
        return c;
    }
};

TEST(LoggingInserterTest, RefusedIndentationDropsTheRestOfItsBlanks) {
    // 70 blanks are put in two runs; the first is cut short after 10 of them.
    const std::string expected = std::string(10, ' ') + "x\n";
    LoggingInserter single;
    LoggingInserter runs;
    single.setIndent(70);
    runs.setIndent(70);
    RefusesOneCharacter byCharacter(10);
    for (char c : std::string("x\n"))
        single(byCharacter, static_cast<unsigned char>(c));
    EXPECT_EQ(byCharacter.text, expected);
    RefusesOneCharacter inRuns(10);
    // The refused blank does not count against the text: both "x" and the line feed are accepted,
    // hence 2, although 60 of the 70 blanks are missing.
    EXPECT_EQ(runs.write(inRuns, "x\n", 2), 2);
    EXPECT_EQ(inRuns.text, expected);
}

struct DateTimeCase {
    const char* name;
    int year, month, day, hour, minute, second;
    const char* expected;
};

void PrintTo(const DateTimeCase& c, std::ostream* os) {
    *os << c.expected;
}

// The year is neither padded nor cut to four digits, so the text varies in length; the other
// fields are padded to two.
const DateTimeCase kDateTimeCases[] = {
    {"SingleDigitFields", 2024, 3, 7, 9, 5, 9, "2024/03/07 09:05:09"},
    {"LastSecondOfAYear", 1999, 12, 31, 23, 59, 59, "1999/12/31 23:59:59"},
    {"Midnight", 2001, 1, 1, 0, 0, 0, "2001/01/01 00:00:00"},
    {"ThreeDigitYear", 987, 10, 10, 10, 10, 10, "987/10/10 10:10:10"},
    {"FiveDigitYear", 12345, 6, 5, 4, 3, 2, "12345/06/05 04:03:02"},
};

class DateTimeTextTest : public ::testing::TestWithParam<DateTimeCase> {};

TEST_P(DateTimeTextTest, FormatsYearSlashMonthSlashDayAndTime) {
    const DateTimeCase& c = GetParam();
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, so March 2024 is stored as 124 and 2.
    local.tm_year = c.year - 1900;
    local.tm_mon = c.month - 1;
    local.tm_mday = c.day;
    local.tm_hour = c.hour;
    local.tm_min = c.minute;
    local.tm_sec = c.second;
    VOR::Logging::DateTimeText text;
    const std::size_t length = VOR::Logging::formatDateTime(local, text);
    EXPECT_EQ(std::string(text, length), c.expected);
    // The returned length leaves out the terminating zero, which must still be there.
    EXPECT_EQ(text[length], '\0');
}

INSTANTIATE_TEST_SUITE_P(Fields, DateTimeTextTest, ::testing::ValuesIn(kDateTimeCases),
                         vor::test::caseName);

/// The local time texts of every second from `from` to `to`.
std::set<std::string> localTimesBetween(std::time_t from, std::time_t to) {
    std::set<std::string> texts;
    for (std::time_t t = from; t <= to; ++t) {
        VOR::Logging::DateTimeText text;
        // std::localtime returns a pointer to shared storage, so each result is turned into text
        // before the next call overwrites it.
        texts.insert(std::string(text, VOR::Logging::formatDateTime(*std::localtime(&t), text)));
    }
    return texts;
}

TEST(LoggingInserterTest, DateTimeIsTheCurrentLocalTimeAndFollowsTheClock) {
    LoggingInserter inserter;
    inserter.setPrefixItems(LoggingInserter::PREFIX_DATETIME);
    // Reads the clock on both sides of the write and accepts the text of any second in between, so
    // a tick during the call does not fail the test. Returns the later reading for the wait below.
    const auto stampNow = [&] {
        const std::time_t before = std::time(nullptr);
        std::string line = filterByCharacter(inserter, "x\n");
        const std::time_t after = std::time(nullptr);
        const std::string stamp = line.substr(0, line.size() - 3); // without " x\n"
        EXPECT_EQ(line.substr(line.size() - 3), " x\n");
        EXPECT_EQ(localTimesBetween(before, after).count(stamp), 1u) << stamp;
        return after;
    };
    const std::time_t first = stampNow();
    // The text of a later second must not come from the cache of an earlier one.
    while (std::time(nullptr) == first)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The same inserter stamps again in a later second; a text kept from the first call would lie
    // outside the new bounds.
    stampNow();
}

TEST(FilteringOStreamTest, FiltersTextNumbersAndSingleCharactersIntoTheTarget) {
    std::ostringstream target;
    FilteringOStream<LoggingInserter> filter(target);
    filter.inserter().setIndent(2);
    // The three insertions reach the filter as separate writes, so the line state has to last
    // between them: 42 is indented because "ab\n" ended the line before.
    filter << "ab\n" << 42 << '\n' << std::string("cd") << std::flush;
    EXPECT_TRUE(filter.good());
    EXPECT_EQ(target.str(), "  ab\n  42\n  cd");
}

TEST(FilteringOStreamTest, KeepsTheTargetBufferItWasBuiltOver) {
    std::stringbuf original;
    std::stringbuf other;
    std::ostream target(&original);
    FilteringOStream<LoggingInserter> filter(target);
    // Swapping the target's buffer after construction must not redirect the filter, which took the
    // buffer when it was built.
    target.rdbuf(&other);
    filter << "text";
    EXPECT_EQ(original.str(), "text");
    EXPECT_EQ(other.str(), "");
}

TEST(FilteringOutputStreambufTest, WithoutDestinationRefusesEverything) {
    FilteringOutputStreambuf<LoggingInserter> buffer(nullptr);
    std::ostream single(&buffer);
    single.put('a');
    EXPECT_TRUE(single.bad());
    // A second ostream, because the first is already bad and would not pass any more text on. put
    // and string insertion reach the buffer by different calls, so both are tried.
    std::ostream runs(&buffer);
    runs << "abc";
    EXPECT_TRUE(runs.bad());
    // With no destination there is nothing to flush, and that counts as success.
    EXPECT_EQ(buffer.pubsync(), 0);
}

} // namespace
