/*
 * Tests small system helpers: counting processors, rounding up to a multiple, powers of two, and
 * the slot that holds an address lookup procedure. Table rows carry an input with either its
 * expected result or the text of the check that refuses it. The processor tests change an
 * environment variable of the whole process, so their fixture saves it before each test and
 * restores it afterwards. The slot test likewise ends with the slot empty.
 */
#include <vor/core/SystemUtilities.h>
#include <vor/core/exceptions/ParameterException.h>

#include "CaseName.h"
#include "Environment.h"
#include "Throws.h"

#include <gtest/gtest.h>

#ifdef __linux__
#include <sched.h>
#endif

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace {

struct CoresCase {
    const char* name;
    const char* value;
    int expected;
};

class NumberOfCoresTest : public ::testing::TestWithParam<CoresCase> {
protected:
    void SetUp() override {
        if (const char* value = std::getenv(name)) {
            // Copied into a string, because the pointer from getenv may no longer be valid once
            // the variable is changed.
            saved_ = value;
        }
    }
    void TearDown() override {
        // An empty optional means the variable was unset, which is not the same as set to an empty
        // text, so it is removed again.
        if (saved_) {
            vor::test::setEnv(name, *saved_);
        } else {
            vor::test::unsetEnv(name);
        }
    }
    static constexpr const char* name = "NUMBER_OF_PROCESSORS";

private:
    std::optional<std::string> saved_;
};

TEST_P(NumberOfCoresTest, ReadsTheEnvironment) {
    const CoresCase& c = GetParam();
    vor::test::setEnv(name, c.value);
    EXPECT_EQ(VOR::getNumberOfCores(), c.expected);
}

#ifdef __linux__
// Process id 0 stands for the calling thread. A failed query gives -1, which is no valid count.
int processorsOfThisThread() {
    cpu_set_t set;
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : -1;
}

TEST_F(NumberOfCoresTest, UnsetCountsTheProcessorsThisThreadMayRunOn) {
    vor::test::unsetEnv(name);
    EXPECT_EQ(VOR::getNumberOfCores(), processorsOfThisThread());
    // Stays -1 if either affinity call fails, so the final check then fails instead of passing
    // unnoticed.
    int pinned = -1;
    // The affinity is narrowed on a thread of its own, so the restriction ends with that thread
    // and later tests keep all their processors.
    std::thread([&pinned] {
        cpu_set_t all, one;
        CPU_ZERO(&one);
        if (sched_getaffinity(0, sizeof all, &all) != 0)
            return;
        // Picks the first processor this thread may use, since a fixed choice such as 0 might not
        // be allowed. If 2 and 3 are allowed, the loop sets 2, the count becomes 1 and the loop
        // ends.
        for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&one) == 0; ++cpu) {
            if (CPU_ISSET(cpu, &all))
                CPU_SET(cpu, &one);
        }
        if (sched_setaffinity(0, sizeof one, &one) == 0)
            pinned = VOR::getNumberOfCores();
    }).join();
    EXPECT_EQ(pinned, 1);
}
#else
TEST_F(NumberOfCoresTest, UnsetMeansOne) {
    vor::test::unsetEnv(name);
    EXPECT_EQ(VOR::getNumberOfCores(), 1);
}
#endif

// Reading stops at the first character that cannot belong to the number, so "12a" gives 12.
// Whatever does not yield at least 1 gives 1.
const CoresCase coreCases[] = {
    {"Eight", "8", 8},           {"ZeroMeansOne", "0", 1},       {"NegativeMeansOne", "-4", 1},
    {"WordMeansOne", "many", 1}, {"TrailingLetters", "12a", 12}, {"LeadingBlank", " 3", 3},
};

INSTANTIATE_TEST_SUITE_P(Values, NumberOfCoresTest, ::testing::ValuesIn(coreCases),
                         vor::test::caseName);

const char* const kUtilitiesFile = "core/SystemUtilities.cpp";

struct BoundaryCase {
    const char* name;
    int value;
    int boundary;
    int expected;
    const char* refusal = nullptr; // when set, the message of the ParameterException expected
};

void PrintTo(const BoundaryCase& c, std::ostream* os) {
    *os << c.value << " to a multiple of " << c.boundary;
}

class IntegerBoundaryTest : public ::testing::TestWithParam<BoundaryCase> {};

TEST_P(IntegerBoundaryTest, RoundsUp) {
    const BoundaryCase& c = GetParam();
    // In a refusing row expected is not looked at; the 0 there is a filler.
    if (c.refusal) {
        EXPECT_TRUE(vor::test::throws<VOR::ParameterException>(
            [&] { VOR::incrementToBoundary(c.value, c.boundary); }, kUtilitiesFile, c.refusal));
    } else {
        EXPECT_EQ(VOR::incrementToBoundary(c.value, c.boundary), c.expected);
    }
}

// The results match adding boundary - value % boundary whenever the remainder is not 0. 13 % 4 is
// 1, so 13 + 3 = 16. -3 % 4 is -3, so -3 + 7 = 4, although 0 is the nearer multiple. INT_MAX % 4
// is 3, and one more no longer fits in int.
const BoundaryCase integerBoundaryCases[] = {
    {"RoundsUp", 13, 4, 16},
    {"MultipleStays", 16, 4, 16},
    {"ZeroStays", 0, 8, 0},
    {"BoundaryOne", 1, 1, 1},
    {"NegativeValue", -3, 4, 4}, // the remainder takes the sign of the value
    {"LargestMultiple", INT_MAX - 3, 4, INT_MAX - 3},
    {"NoIntIsTheAnswer", INT_MAX, 4, 0, "rounded >= INT_MIN && rounded <= INT_MAX"},
    {"NegativeBoundary", 7, -1, 7},
    {"SmallestIntByMinusOne", INT_MIN, -1, INT_MIN}, // INT_MIN % -1 would trap
    {"ZeroBoundary", 5, 0, 0, "boundary != 0"},
};

INSTANTIATE_TEST_SUITE_P(Cases, IntegerBoundaryTest, ::testing::ValuesIn(integerBoundaryCases),
                         vor::test::caseName);

TEST(BoundaryTest, PointerFormRoundsUpInUnsigned64Bits) {
    EXPECT_EQ(VOR::incrementToBoundaryPtr(1, 64), 64u);
    EXPECT_EQ(VOR::incrementToBoundaryPtr(64, 64), 64u);
    EXPECT_EQ(VOR::incrementToBoundaryPtr(0, 16), 0u);
    // 2^32 + 1 goes up to 2^32 + 4096; arithmetic in 32 bits would lose the upper part.
    EXPECT_EQ(VOR::incrementToBoundaryPtr(0x100000001ull, 4096), 0x100001000ull);
    // 2^64 - 64 is the largest multiple of 64 that fits, so it stays. The next value up would have
    // to become 2^64 and is refused below.
    EXPECT_EQ(VOR::incrementToBoundaryPtr(SIZE_MAX - 63, 64), SIZE_MAX - 63);
    const auto refuses = [](std::size_t value, int boundary, const char* message) {
        return vor::test::throws<VOR::ParameterException>(
            [&] { VOR::incrementToBoundaryPtr(value, boundary); }, kUtilitiesFile, message);
    };
    EXPECT_TRUE(refuses(SIZE_MAX - 62, 64, "value <= SIZE_MAX - increment"));
    EXPECT_TRUE(refuses(1, 0, "boundary > 0"));
    EXPECT_TRUE(refuses(1, -64, "boundary > 0"));
}

TEST(PowerOfTwoTest, TestsAndRoundsUp) {
    struct Case {
        unsigned value;
        bool isPower;
        unsigned next;
    };
    // 0 passes as a power of two and maps to itself. Above 2^31 no larger power fits in 32 bits,
    // so 0x80000001 and UINT_MAX give 0 as the next one.
    for (const Case& c :
         {Case{0, true, 0}, Case{1, true, 1}, Case{5, false, 8}, Case{6, false, 8},
          Case{64, true, 64}, Case{65, false, 128}, Case{0x80000000u, true, 0x80000000u},
          Case{0x80000001u, false, 0}, Case{UINT_MAX, false, 0}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(VOR::isPowerOfTwo(c.value), c.isPower);
        EXPECT_EQ(VOR::nextPowerOfTwo(c.value), c.next);
    }
}

// The slot test compares just the addresses of these two procedures, so what they return does not
// matter.
void* lookupA(const char*, const char*, const char*) {
    return nullptr;
}
void* lookupB(const char*, const char*, const char*) {
    return nullptr;
}

TEST(AddressLookupSlotTest, HoldsTheLastProcedure) {
    // Holds only while nothing in this process has filled the slot before.
    EXPECT_EQ(VOR::GetKELGetAddressProc(), nullptr);
    VOR::SetKELGetAddressProc(lookupA);
    EXPECT_EQ(VOR::GetKELGetAddressProc(), &lookupA);
    VOR::SetKELGetAddressProc(lookupB);
    EXPECT_EQ(VOR::GetKELGetAddressProc(), &lookupB);
    VOR::SetKELGetAddressProc(nullptr);
    EXPECT_EQ(VOR::GetKELGetAddressProc(), nullptr);

    VOR::VOR_Audit_NOP_DO_NOT_CALL(); // returns; does not end the process
}

} // namespace
