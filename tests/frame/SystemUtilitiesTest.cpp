/*
 * Checks the small helpers of the core library: library state, thread ids, the timer, the
 * processor count, color spaces, rounding and the address lookup slot. Tables drive the processor
 * count, color space and integer rounding tests. Two pieces of process-wide state are put back
 * after use: the environment variable by its fixture and the lookup slot by its own test. The
 * first test expects a library that has not been initialized, so nothing in this process may start
 * it beforehand.
 */
#include <vor/core/ColorSpace.h>
#include <vor/core/CoreLibrary.h>
#include <vor/core/SimpleTimer.h>
#include <vor/core/SystemUtilities.h>
#include <vor/core/ThreadID.h>
#include <vor/core/exceptions/ParameterException.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace {

using VOR::ThreadID;
using VOR::Core::Util::SimpleTimer;

TEST(LibraryStateTest, NotStartedAtLoadOnEveryThread) {
    EXPECT_FALSE(VOR::Core::Library::isInitialized());
    // Starts as true, so the check passes only when the thread has run and stored false; join()
    // completes that write before the read.
    bool seenElsewhere = true;
    std::thread([&] { seenElsewhere = VOR::Core::Library::isInitialized(); }).join();
    EXPECT_FALSE(seenElsewhere);
}

TEST(ThreadIDTest, IdentifiesTheCallingThread) {
    const ThreadID here;
    EXPECT_TRUE(here == ThreadID());
    EXPECT_FALSE(here < ThreadID());

    ThreadID there(ThreadID::no_such_thread{});
    // The calling thread is still alive while the second one runs, so the system cannot give both
    // the same id.
    std::thread([&] { there = ThreadID(); }).join();
    EXPECT_FALSE(there == here);
    EXPECT_NE(here < there, there < here);
    EXPECT_FALSE(there == ThreadID(ThreadID::no_such_thread{}));
}

TEST(ThreadIDTest, WritesUnsignedDecimalDigits) {
    EXPECT_EQ(ThreadID(ThreadID::no_such_thread{}).asString(), "0");
    EXPECT_EQ(ThreadID(UINT32_MAX).asString(), "4294967295");
    EXPECT_EQ(ThreadID(1000).asString(), "1000");
    EXPECT_TRUE(ThreadID(2147483648u) < ThreadID(UINT32_MAX)); // unsigned order
}

// Busy-waits on the steady clock, which never returns early the way a sleep may.
void waitAtLeastMilliseconds(int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::yield();
    }
}

TEST(SimpleTimerTest, AnswersMinusOneUntilStarted) {
    SimpleTimer timer;
    EXPECT_EQ(timer.getElapsedTime(0), -1.0);
    timer.stopTimer();
    EXPECT_EQ(timer.getElapsedTime(1), -1.0);
}

TEST(SimpleTimerTest, AskingARunningTimerStopsIt) {
    SimpleTimer timer;
    timer.startTimer();
    waitAtLeastMilliseconds(2);
    // Unit 1 is microseconds and unit 0 milliseconds, so a wait of 2 ms must read as at least
    // 2000. This call also stops the timer, which is why the second wait leaves the value exactly
    // equal. Only lower bounds are checked, since scheduling can lengthen a wait.
    const double first = timer.getElapsedTime(1);
    waitAtLeastMilliseconds(2);
    EXPECT_GE(first, 2000.0);
    EXPECT_EQ(timer.getElapsedTime(1), first);
    EXPECT_NEAR(timer.getElapsedTime(0), first / 1000.0, first * 1e-9);

    // A new start clears the stop: the interval is measured from the new start onwards.
    timer.startTimer();
    waitAtLeastMilliseconds(1);
    const double second = timer.getElapsedTime(0);
    EXPECT_GE(second, 1.0);
}

TEST(SimpleTimerTest, UnknownUnitGivesZeroAndStops) {
    SimpleTimer timer;
    timer.startTimer();
    EXPECT_EQ(timer.getElapsedTime(2), 0.0);
    const double stoppedAt = timer.getElapsedTime(1);
    waitAtLeastMilliseconds(1);
    EXPECT_EQ(timer.getElapsedTime(1), stoppedAt);
}

class NumberOfCores : public ::testing::TestWithParam<std::pair<const char*, int>> {
protected:
    void SetUp() override {
        if (const char* value = std::getenv(name)) {
            saved_ = value;
        }
    }
    void TearDown() override {
        if (saved_) {
            vor::test::setEnv(name, *saved_);
        } else {
            vor::test::unsetEnv(name);
        }
    }
    static constexpr const char* name = "NUMBER_OF_PROCESSORS";

private:
    // Empty when the variable was not set, which TearDown must tell apart from one set to an empty
    // text. It holds a copy, because changing the environment can invalidate the pointer from
    // getenv.
    std::optional<std::string> saved_;
};

TEST_P(NumberOfCores, ReadsTheEnvironment) {
    const auto& [value, expected] = GetParam();
    if (value == nullptr) {
        vor::test::unsetEnv(name);
    } else {
        vor::test::setEnv(name, value);
    }
    EXPECT_EQ(VOR::getNumberOfCores(), expected);
}

// A null value unsets the variable. Leading blanks are skipped and digits are read up to the first
// other character, so "12a" gives 12; a result below 1, or no number at all, gives 1.
const std::pair<const char*, int> coreCases[] = {
    {nullptr, 1}, {"8", 8}, {"0", 1}, {"-4", 1}, {"many", 1}, {"12a", 12}, {" 3", 3},
};

INSTANTIATE_TEST_SUITE_P(Values, NumberOfCores, ::testing::ValuesIn(coreCases));

struct ColorSpaceCase {
    int value;
    int channels; // 0: getNumChannels throws
    const char* text;
};

void PrintTo(const ColorSpaceCase& c, std::ostream* os) {
    *os << "value " << c.value;
}

const ColorSpaceCase colorSpaceCases[] = {
    {VOR::RGBA, 4, "RGBA"},
    {VOR::CMYK, 4, "CMYK"},
    {VOR::RGB, 3, "RGB"},
    {VOR::LAB, 3, "LAB"},
    {VOR::GRAY_ALPHA, 2, "GRAY_ALPHA"},
    {VOR::GRAY, 1, "GRAY"},
    {VOR::NONE, 0, "NONE"},
    {7, 0, ""},
    {-1, 0, ""},
};

class ColorSpaces : public ::testing::TestWithParam<ColorSpaceCase> {};

TEST_P(ColorSpaces, ChannelsAndText) {
    const ColorSpaceCase& c = GetParam();
    const auto space = static_cast<VOR::ColorSpace>(c.value);
    if (c.channels == 0) {
        // The function throws a plain string literal, which a handler for std::exception would not
        // catch.
        try {
            VOR::getNumChannels(space);
            ADD_FAILURE() << "no exception";
        } catch (const char* text) {
            EXPECT_STREQ(text, "Invalid ColorSpace");
        }
    } else {
        EXPECT_EQ(VOR::getNumChannels(space), c.channels);
    }
    std::ostringstream os;
    os << space;
    EXPECT_EQ(os.str(), c.text);
}

INSTANTIATE_TEST_SUITE_P(Values, ColorSpaces, ::testing::ValuesIn(colorSpaceCases));

struct BoundaryCase {
    int value;
    int boundary;
    std::optional<int> expected; // empty: ParameterException
};

void PrintTo(const BoundaryCase& c, std::ostream* os) {
    *os << c.value << " to a multiple of " << c.boundary;
}

class IntegerBoundary : public ::testing::TestWithParam<BoundaryCase> {};

TEST_P(IntegerBoundary, RoundsUp) {
    const BoundaryCase& c = GetParam();
    if (c.expected) {
        EXPECT_EQ(VOR::incrementToBoundary(c.value, c.boundary), *c.expected);
    } else {
        EXPECT_THROW(VOR::incrementToBoundary(c.value, c.boundary), VOR::ParameterException);
    }
}

// 13 leaves remainder 1 with boundary 4, so 3 is added to reach 16. INT_MAX - 3 is already a
// multiple of 4, while INT_MAX would need 2147483648, one more than int can hold.
const BoundaryCase integerBoundaryCases[] = {
    {13, 4, 16},
    {16, 4, 16},
    {0, 8, 0},
    {1, 1, 1},
    {-3, 4, 4}, // the remainder takes the sign of the value
    {INT_MAX - 3, 4, INT_MAX - 3},
    {INT_MAX, 4, std::nullopt}, // no int is the answer
    {7, -1, 7},
    {INT_MIN, -1, INT_MIN}, // every value is a multiple of -1; INT_MIN % -1 would trap
    {5, 0, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Cases, IntegerBoundary, ::testing::ValuesIn(integerBoundaryCases));

TEST(BoundaryTest, PointerFormRoundsUpInUnsigned64Bits) {
    EXPECT_EQ(VOR::incrementToBoundaryPtr(1, 64), 64u);
    EXPECT_EQ(VOR::incrementToBoundaryPtr(64, 64), 64u);
    EXPECT_EQ(VOR::incrementToBoundaryPtr(0, 16), 0u);
    // The value lies above 32 bits, so a result cut to 32 bits would show.
    EXPECT_EQ(VOR::incrementToBoundaryPtr(0x100000001ull, 4096), 0x100001000ull);
    // SIZE_MAX - 63 is 2^64 - 64, the largest multiple of 64 that fits; one more would round to
    // 2^64, so the next line expects an exception.
    EXPECT_EQ(VOR::incrementToBoundaryPtr(SIZE_MAX - 63, 64), SIZE_MAX - 63);
    EXPECT_THROW(VOR::incrementToBoundaryPtr(SIZE_MAX - 62, 64), VOR::ParameterException);
    EXPECT_THROW(VOR::incrementToBoundaryPtr(1, 0), VOR::ParameterException);
    EXPECT_THROW(VOR::incrementToBoundaryPtr(1, -64), VOR::ParameterException);
}

TEST(PowerOfTwoTest, TestsAndRoundsUp) {
    struct Case {
        unsigned value;
        bool isPower;
        unsigned next;
    };
    // Zero counts as a power of two and as its own result. Above 0x80000000 the next power would
    // be 2^32, which a 32-bit unsigned cannot hold, and the expected answer is 0.
    for (const Case& c :
         {Case{0, true, 0}, Case{1, true, 1}, Case{5, false, 8}, Case{6, false, 8},
          Case{64, true, 64}, Case{65, false, 128}, Case{0x80000000u, true, 0x80000000u},
          Case{0x80000001u, false, 0}, Case{UINT_MAX, false, 0}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(VOR::isPowerOfTwo(c.value), c.isPower);
        EXPECT_EQ(VOR::nextPowerOfTwo(c.value), c.next);
    }
}

void* lookupA(const char*, const char*, const char*) {
    return nullptr;
}
void* lookupB(const char*, const char*, const char*) {
    return nullptr;
}

TEST(AddressLookupSlotTest, HoldsTheLastProcedure) {
    EXPECT_EQ(VOR::GetKELGetAddressProc(), nullptr);
    VOR::SetKELGetAddressProc(lookupA);
    EXPECT_EQ(VOR::GetKELGetAddressProc(), &lookupA);
    VOR::SetKELGetAddressProc(lookupB);
    EXPECT_EQ(VOR::GetKELGetAddressProc(), &lookupB);
    // Puts the slot back to null, the state that the first check of this test needs on a repeated
    // run.
    VOR::SetKELGetAddressProc(nullptr);
    EXPECT_EQ(VOR::GetKELGetAddressProc(), nullptr);

    VOR::VOR_Audit_NOP_DO_NOT_CALL(); // returns; does not end the process
}

} // namespace
