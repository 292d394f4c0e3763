// What a log stream's text stream keeps between lockers: its format state (flags, precision,
// width, fill) is the stream's base for every locker, whatever the last one set; and numbers
// come out as a plain standard stream with the same settings writes them.
#include "CaseName.h"
#include "LoggingTestSupport.h"

#include <vor/core/logging/Log.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>
#include <thread>

using VOR::Logging::ChannelSettings;
using VOR::Logging::LogManager;
using VOR::Logging::LogStream;
using VOR::Logging::LogStreamLocker;

namespace {

// Has more digits than any precision it is written with below, so its text shows which precision
// was in force.
constexpr double kPi = 3.14159265358979;

/// Two channels started on one file, "format.log".
class StreamFormatTest : public vor::test::ChannelTest {
protected:
    // The base fixture is set up first and the manager started before either channel is
    // configured. Both channels get the same settings, so lines from either land in one file in
    // the order they were written.
    void SetUp() override {
        ChannelTest::SetUp();
        otherName_ = channelName("_OTHER");
        LogManager::initialize();
        ChannelSettings settings;
        settings.sink = "format.log";
        LogManager::instance().configureChannel(index(), settings);
        LogManager::instance().configureChannel(other(), settings);
    }
    void TearDown() override {
        LogManager::terminate();
        ChannelTest::TearDown();
    }

    // The index holds a pointer into otherName_, so it is valid only while the fixture lives and
    // the name stays unchanged.
    LogManager::LogIndex other() const { return {1, otherName_.c_str()}; }
    LogStream& stream() { return LogManager::instance().getLogStream(index()); }
    // The tests call this before TearDown stops the manager, so finished lines must already be
    // readable in the file by then.
    std::string log() const { return vor::test::readLog(pathOf("format.log")); }

private:
    std::string otherName_;
};

// Each line would show what an earlier one left behind: 255 would come out as 0xff, and 0.125 as
// 0.1. The locker in the middle writes no text and so adds nothing to the log. Had its fill,
// alignment and uppercase lasted, the next line would read "7*** 1E-10" instead of "   7 1e-10".
// The last line comes from another thread, joined before the log is read.
TEST_F(StreamFormatTest, ManipulatorsReachNoOtherLine) {
    VOR_LOG(index()) << std::hex << std::showbase << 255;
    VOR_LOG(index()) << 255;
    VOR_LOG(other()) << std::setprecision(1) << std::fixed << 0.125;
    VOR_LOG(other()) << 0.125;
    {
        LogStreamLocker locker(&stream(), index());
        stream().ostr() << std::setfill('*') << std::setw(5) << std::left << std::uppercase;
    }
    VOR_LOG(index()) << std::setw(4) << 7 << ' ' << 1e-10;
    std::thread([&] { VOR_LOG(other()) << 255 << ' ' << 0.125; }).join();
    EXPECT_EQ(log(), "0xff\n255\n0.1\n0.125\n   7 1e-10\n255 0.125\n");
}

// The inner locker starts with the outer one's hex, and its end must not restore the base: both
// write "ff". Only after the outer locker is gone does 255 come out in decimal again.
TEST_F(StreamFormatTest, NestedLockerKeepsTheOuterLockersState) {
    {
        LogStreamLocker outer(&stream(), index());
        stream().ostr() << std::hex;
        {
            LogStreamLocker inner(&stream(), index());
            stream().ostr() << 255 << '\n';
        }
        stream().ostr() << 255 << '\n';
    }
    {
        LogStreamLocker next(&stream(), index());
        stream().ostr() << 255 << '\n';
    }
    EXPECT_EQ(log(), "ff\nff\n255\n");
}

// Precision 3, set with no locker alive, outlasts the line that sets 8 for itself: 3.1415927 is
// followed by 3.14 twice, through the macro and through a locker.
TEST_F(StreamFormatTest, StateSetOutsideAnyLockerIsTheBase) {
    stream().ostr() << std::setprecision(3);
    VOR_LOG(index()) << std::setprecision(8) << kPi;
    VOR_LOG(index()) << kPi;
    {
        LogStreamLocker locker(&stream(), index());
        stream().ostr() << kPi << '\n';
    }
    // Back to 6, the default of a standard stream; the three lines are already written and keep
    // their text.
    stream().ostr() << std::setprecision(6);
    EXPECT_EQ(log(), "3.1415927\n3.14\n3.14\n");
}

/// One number written with some format settings: the log's text must be a plain stream's.
struct NumberCase {
    const char* name;
    // Runs three times per test, so it must write the same text each time and depend on nothing
    // but the stream it gets.
    std::function<void(std::ostream&)> write;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in its messages
// instead of the object's bytes.
void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << c.name;
}

// Within a case a manipulator stays in force for the values after it, except setw, which applies
// to the next value only.
const NumberCase kNumberCases[] = {
    {"Int", [](std::ostream& os) { os << 0 << ' ' << -42 << ' ' << 2147483647; }},
    {"LongLongEnds",
     [](std::ostream& os) {
         // The longest integer texts, 20 characters each: -9223372036854775808 and
         // 18446744073709551615.
         os << std::numeric_limits<long long>::min() << ' '
            << std::numeric_limits<unsigned long long>::max();
     }},
    {"ShortAndUnsigned", [](std::ostream& os) { os << short(-7) << ' ' << 4000000000u; }},
    {"Hex", [](std::ostream& os) { os << std::hex << 255 << ' ' << -1 << ' ' << std::dec << 9; }},
    {"ShowPos", [](std::ostream& os) { os << std::showpos << 5 << ' ' << 0.5; }},
    {"Width", [](std::ostream& os) { os << std::setw(6) << -12 << std::setw(8) << 1.5; }},
    {"DoubleGeneral",
     [](std::ostream& os) { os << 0.1 << ' ' << 1e21 << ' ' << -0.0 << ' ' << 1.0; }},
    {"DoubleShortDecimals",
     [](std::ostream& os) {
         // Includes the edges of the general notation: 1e-4 stays 0.0001 while 9.5e-5 becomes
         // 9.5e-05, and 999999.5 rounds up to a seventh digit and becomes 1e+06. At precision 3,
         // 12.625 is an exact tie and gives 12.6.
         os << 12.625 << ' ' << -0.3 << ' ' << 0.1 + 0.2 << ' ' << 1e-4 << ' ' << 0.00012345 << ' '
            << 9.5e-5 << ' ' << 123456.0 << ' ' << 1234567.0 << ' ' << 999999.5 << ' ' << 100.0
            << ' ' << std::setprecision(3) << 12.5 << ' ' << 12.625 << ' ' << std::setprecision(12)
            << 1234.5678 << ' ' << std::setprecision(13) << 0.5;
     }},
    // Decimals of few places and numbers near them, at precisions below, at and above their
    // digits: the text of the short-decimal path, or of the standard formatting where it stops.
    {"DoubleSweep",
     [](std::ostream& os) {
         for (const int precision : {1, 3, 6, 12}) {
             os << std::setprecision(precision);
             // For i = 0 the nextafter column is the smallest subnormal, not zero; for the other i
             // it lies one step above a two-place decimal.
             for (int i = -500; i <= 500; ++i)
                 os << i / 1000.0 << ' ' << i / 8.0 << ' ' << i * 1.1 << ' ' << i * 0.0003 << ' '
                    << std::nextafter(i / 100.0, 1e9) << ' ' << i * 123456.789 << ' ';
         }
     }},
    {"DoubleSmallAndLarge", [](std::ostream& os) { os << 1.234567e-300 << ' ' << 1.7e308; }},
    {"DoublePrecision",
     [](std::ostream& os) {
         // Seventeen digits show the binary value, 0.10000000000000001. Precision 0 counts as 1 in
         // general notation, so 2.5 gives 2.
         os << std::setprecision(17) << 0.1 << ' ' << std::setprecision(0) << 2.5;
     }},
    {"Fixed", [](std::ostream& os) { os << std::fixed << 0.125 << ' ' << 1e15 << ' ' << -3.0; }},
    {"Scientific",
     [](std::ostream& os) { os << std::scientific << std::setprecision(2) << 12345.678; }},
    {"Uppercase", [](std::ostream& os) { os << std::uppercase << 1e-5 << ' ' << std::hex << 255; }},
    {"ShowPoint", [](std::ostream& os) { os << std::showpoint << 2.0 << ' ' << 100.0; }},
    {"HexFloat", [](std::ostream& os) { os << std::hexfloat << 1.5; }},
    {"NotFinite",
     [](std::ostream& os) {
         os << std::numeric_limits<double>::infinity() << ' '
            << -std::numeric_limits<double>::infinity();
     }},
    {"FloatAndLongDouble", [](std::ostream& os) { os << 0.1f << ' ' << 0.1L << ' ' << 3.25f; }},
    {"Bool", [](std::ostream& os) { os << true << ' ' << std::boolalpha << false; }},
};

/// Inserted into a stream, runs a case's writes on it.
struct Writes {
    const NumberCase& c;
};

// Lets a whole case stand as one operand in a chain of insertions, as VOR_LOG needs; its
// manipulators act on the stream itself.
std::ostream& operator<<(std::ostream& os, const Writes& writes) {
    writes.c.write(os);
    return os;
}

class NumberTextTest : public StreamFormatTest, public ::testing::WithParamInterface<NumberCase> {};

// Checks both ways into the log, the macro and a locker with ostr(), against one expected text. As
// the case runs twice on the log, settings left over from the first run would also show in the
// second line. The locker's text needs its own newline, while the macro ends its line itself.
TEST_P(NumberTextTest, IsThatOfAPlainStream) {
    std::ostringstream expected;
    GetParam().write(expected);
    VOR_LOG(index()) << Writes{GetParam()};
    {
        LogStreamLocker locker(&stream(), index());
        stream().ostr() << Writes{GetParam()} << '\n';
    }
    EXPECT_EQ(log(), expected.str() + "\n" + expected.str() + "\n");
}

// Every row becomes a test with its own fixture, so each case starts with a newly initialized
// manager.
INSTANTIATE_TEST_SUITE_P(Numbers, NumberTextTest, ::testing::ValuesIn(kNumberCases),
                         vor::test::caseName);

} // namespace
