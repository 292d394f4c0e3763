/*
 * Tests the 16-bit `half` type against reference functions that take and return raw bit patterns
 * and do their arithmetic in double. Loops over the 65536 half patterns, over probes around the
 * finite half values and over random floats compare conversion and rounding with that reference.
 * Tables of named cases pin single results with written-out bits, so they hold independently of
 * the reference. Most tests build their inputs with fromBits, which goes around the float
 * conversion under test, and compare bits rather than values, because NaN is unequal to itself and
 * the two zeros compare equal.
 */
#include <vor/core/math/Half.h>

#include "CaseName.h"
#include "FloatBits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iomanip>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>

namespace {

using namespace VOR;
using vor::test::bitsOf;
using vor::test::floatOfBits;

// An independent reference for binary16, written from the number format rather than from
// tables: values are computed exactly in double and rounded by comparing with the half grid.

/// The exact value of a finite half.
double referenceValue(std::uint16_t h) {
    // The exponent field is biased by 15 and sits above ten significand bits. Callers must keep
    // infinities and NaNs out, because field value 31 gets no special treatment here.
    const int exponent = (h >> 10) & 0x1f;
    const int significand = h & 0x3ff;
    // Field 0 has no implicit leading bit, so the value is the significand times 2^-24. Otherwise
    // 1024 is the implicit bit and the scale is exponent - 15 - 10: 0x3c00 gives 1024 * 2^-10 = 1.
    const double magnitude = exponent == 0 ? std::ldexp(significand, -24)
                                           : std::ldexp(1024 + significand, exponent - 25);
    // Negating, rather than subtracting from zero, turns 0x8000 into -0.0, whose sign bit
    // referenceFloatBits needs.
    return (h & 0x8000) ? -magnitude : magnitude;
}

/// The binary32 bits that stand for the half h; NaNs keep their payload in the top bits.
std::uint32_t referenceFloatBits(std::uint16_t h) {
    const std::uint32_t sign = std::uint32_t(h & 0x8000) << 16;
    if ((h & 0x7c00) == 0x7c00) {
        // A float has 13 more significand bits than a half, so the payload moves up by 13: 0x7c01
        // becomes 0x7f802000.
        return sign | 0x7f800000u | (std::uint32_t(h & 0x3ff) << 13);
    }
    // The cast never rounds: a finite half needs at most 11 significand bits, and even the
    // smallest one, 2^-24, is a normal float.
    return bitsOf(static_cast<float>(referenceValue(h)));
}

/// The half bits for a non-negative magnitude that lies on the half grid or is rounded to it:
/// steps of 2^-24 below 2^-14, else 2^(floor(log2 a) - 10); halfway cases go up.
std::uint16_t referenceMagnitudeBits(double a) {
    // The number of 2^-24 steps is itself the bit pattern. 2^-25 is half a step, and 0.5 + 0.5
    // gives 0x0001; 1023.5 steps give 1024, which is 0x0400, the smallest normal half.
    if (a < 0x1p-14) {
        return static_cast<std::uint16_t>(std::floor(std::ldexp(a, 24) + 0.5));
    }
    // Zero has already left through the branch above, so ilogb gets a positive number here. For 1
    // + 2^-11 the binade is 0 and the steps are floor(1024.5 + 0.5) = 1025, which gives (15 << 10)
    // + 1 = 0x3c01.
    const int binade = std::ilogb(a);
    const double steps = std::floor(std::ldexp(a, 10 - binade) + 0.5); // 1024 to 2048
    // The bit layout is monotonic, so a carry to 2048 steps lands on the next binade.
    return static_cast<std::uint16_t>(((binade + 15) << 10) + static_cast<int>(steps) - 1024);
}

/// Conversion of the float with bits b: to nearest, halfway away from zero, every zero +0,
/// magnitudes from 65520 on infinite, NaNs keep their top ten payload bits and stay NaNs.
std::uint16_t referenceHalfBits(std::uint32_t b) {
    const std::uint16_t sign = static_cast<std::uint16_t>((b >> 16) & 0x8000);
    const std::uint32_t payload = b & 0x7fffff;
    // A NaN whose payload lies only in the 13 dropped bits would turn into infinity, so its
    // payload becomes 1 instead: 0x7f800001 gives 0x7c01.
    if ((b & 0x7f800000) == 0x7f800000) {
        const std::uint32_t top = payload >> 13;
        return static_cast<std::uint16_t>(sign | 0x7c00 | (payload == 0 ? 0 : (top ? top : 1)));
    }
    // Working in double matters for the later + 0.5: in float, a value just below half a step
    // could round up to a whole step during that addition.
    const double a = std::fabs(static_cast<double>(floatOfBits(b)));
    // 65520 lies midway between 65504, the largest half, and 65536, where the next step would be.
    // Halfway goes away from zero, so it already becomes infinite.
    if (a >= 65520.0) {
        return sign | 0x7c00;
    }
    const std::uint16_t magnitude = referenceMagnitudeBits(a);
    // The sign is dropped along with the magnitude, so -0.0 and negative floats closer to zero
    // than 2^-25 give 0x0000, not 0x8000.
    return magnitude == 0 ? 0 : static_cast<std::uint16_t>(sign | magnitude);
}

/// round(n): keep n significand bits, halfway away from zero; cut off the low bits instead
/// where rounding would reach exponent 31, and for infinities and NaNs.
std::uint16_t referenceRound(std::uint16_t h, unsigned n) {
    // Nothing is left to round at ten bits or more, and returning here keeps the shift count `cut`
    // positive.
    if (n >= 10) {
        return h;
    }
    const int cut = 10 - static_cast<int>(n);
    const std::uint16_t truncated = static_cast<std::uint16_t>(h >> cut << cut);
    if ((h & 0x7c00) == 0x7c00) {
        return truncated;
    }
    // Subnormals have the same spacing as the lowest normal binade, so exponent field 0 counts as
    // 1.
    const int exponent = std::max((h >> 10) & 0x1f, 1);
    // The step is the weight of the last kept bit. For 0x3c01 with n = 9 it is 2^-9: the value is
    // 512.5 steps, rounds to 513, and gives 1 + 2^-9, which is 0x3c02.
    const double step = std::ldexp(1.0, exponent - 15 - static_cast<int>(n));
    const double rounded = std::floor(std::fabs(referenceValue(h)) / step + 0.5) * step;
    // 0x7bff with n = 0 has step 32768 and rounds from just under 2 steps to 65536. That is beyond
    // the finite halves, so the truncated 0x7800 is returned.
    if (rounded >= 65536.0) {
        return truncated;
    }
    // Unlike in referenceHalfBits, the sign stays even on a zero result, so -0 rounds to -0.
    return static_cast<std::uint16_t>((h & 0x8000) | referenceMagnitudeBits(rounded));
}

// Makes a half with exactly these bits. This reaches patterns that conversion from float does not
// give, such as negative zero.
half fromBits(std::uint16_t bits) {
    half h;
    h.setBits(bits);
    return h;
}

static_assert(sizeof(half) == 2 && std::is_trivially_copyable_v<half>);

// Compares bits, so NaN payloads and the sign of zero count as well. The loop counter is wider
// than 16 bits because a 16-bit one would wrap at 0xffff and the loop would never end.
TEST(HalfTest, EveryHalfConvertsToItsExactFloat) {
    for (std::uint32_t h = 0; h <= 0xffff; ++h) {
        const std::uint16_t bits = static_cast<std::uint16_t>(h);
        ASSERT_EQ(bitsOf(float(fromBits(bits))), referenceFloatBits(bits)) << std::hex << h;
    }
}

// Widening to float loses nothing, so each pattern must come back unchanged, NaN payloads
// included. Only 0x8000 differs, since conversion turns a float -0 into +0.
TEST(HalfTest, EveryHalfSurvivesTheRoundTripExceptNegativeZero) {
    for (std::uint32_t h = 0; h <= 0xffff; ++h) {
        const std::uint16_t bits = static_cast<std::uint16_t>(h);
        const half back(float(fromBits(bits)));
        ASSERT_EQ(back.bits(), h == 0x8000 ? 0 : bits) << std::hex << h;
    }
}

TEST(HalfTest, FloatsOnAndBetweenTheHalfGridConvertAsTheReferenceDoes) {
    // Every finite half value, the midpoint to its upper neighbour and the floats on either
    // side of that midpoint: all normal, subnormal, boundary and halfway cases.
    for (std::uint32_t h = 0; h < 0x7c00; ++h) {
        const double value = referenceValue(static_cast<std::uint16_t>(h));
        // The pattern after 0x7bff is infinity, so 65536 takes the place of the next grid value.
        // The midpoint is then 65520, the first magnitude that must become infinite.
        const double next =
            h == 0x7bff ? 65536.0 : referenceValue(static_cast<std::uint16_t>(h + 1));
        const float midpoint = static_cast<float>((value + next) / 2); // exact
        // nextafter uses its second argument only as a direction; 1e30 lies above every midpoint.
        // For h = 0 the midpoint is 2^-25, which must give 0x0001, while the float just below it
        // must give 0.
        const float probes[] = {static_cast<float>(value), midpoint, std::nextafter(midpoint, 0.0f),
                                std::nextafter(midpoint, 1e30f)};
        for (float probe : probes) {
            for (float f : {probe, -probe}) {
                ASSERT_EQ(half(f).bits(), referenceHalfBits(bitsOf(f)))
                    << std::hexfloat << f << " (half grid " << std::hex << h << ")";
            }
        }
    }
}

// The fixed seed repeats the same inputs on each run. Each draw is a full 32-bit pattern, so NaNs,
// infinities and subnormals take part too; 2^22 draws are one for every 1024 float patterns.
TEST(HalfTest, RandomFloatsConvertAsTheReferenceDoes) {
    std::mt19937 random(20240611);
    for (int i = 0; i < (1 << 22); ++i) {
        const std::uint32_t b = static_cast<std::uint32_t>(random());
        ASSERT_EQ(half(floatOfBits(b)).bits(), referenceHalfBits(b)) << std::hex << b;
    }
}

// Holds the float as bits, so that a NaN payload reaches the test as written.
struct ConversionCase {
    const char* name;
    std::uint32_t floatBits;
    std::uint16_t halfBits;
};

class HalfConversionTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(HalfConversionTest, ConvertsFloat) {
    half h(floatOfBits(GetParam().floatBits));
    EXPECT_EQ(h.bits(), GetParam().halfBits);
    // Overwrites the constructed result, so an assignment that left h alone could not pass.
    h.setBits(0x1234);
    h = floatOfBits(GetParam().floatBits);
    EXPECT_EQ(h.bits(), GetParam().halfBits) << "assignment from float";
}

// Expected bits can be checked by hand. For OneTenth, 0.1 lies in binade -4, and 0.1 * 2^14 =
// 1638.4 rounds to 1638 steps; (11 << 10) + 1638 - 1024 is 0x2e66.
const ConversionCase kConversions[] = {
    {"One", bitsOf(1.0f), 0x3c00},
    {"MinusTwo", bitsOf(-2.0f), 0xc000},
    {"Largest", bitsOf(65504.0f), 0x7bff},
    {"RoundsDownToLargest", bitsOf(65519.0f), 0x7bff},
    {"RoundsUpToInfinity", bitsOf(65520.0f), 0x7c00},
    {"RoundsDownToMinusInfinity", bitsOf(-65520.0f), 0xfc00},
    {"HalfwayAwayFromZero", bitsOf(1.00048828125f), 0x3c01}, // 1 + 2^-11: halfway, away from zero
    {"NegativeHalfwayAwayFromZero", bitsOf(-1.00048828125f), 0xbc01},
    {"SubnormalHalfwayUp", bitsOf(1.5f * 0x1p-24f), 0x0002},
    {"SubnormalHalfwayAway", bitsOf(2.5f * 0x1p-24f), 0x0003},
    {"MinusZeroIsZero", bitsOf(-0.0f), 0x0000},
    {"HalfTheSmallestSubnormal", bitsOf(0x1p-25f), 0x0001},
    {"QuarterOfTheSmallestSubnormal", bitsOf(0x1p-26f), 0x0000},
    {"MinusQuarterOfTheSmallestSubnormal", bitsOf(-0x1p-26f), 0x0000},
    {"LargestSubnormalMidpointCarries", bitsOf(0x1.ffcp-15f),
     0x0400}, // the largest subnormal's upper midpoint carries
    {"OneTenth", bitsOf(0.1f), 0x2e66},
    {"QuietNaN", 0x7fc00000u, 0x7e00},
    {"NegativeQuietNaN", 0xffc00000u, 0xfe00},
    {"PayloadOnlyInDroppedBits", 0x7f800001u,
     0x7c01}, // payload only in the dropped bits: still a NaN
    {"PayloadInKeptBits", 0x7f802000u, 0x7c01},
    {"Infinity", 0x7f800000u, 0x7c00},
    {"MinusInfinity", 0xff800000u, 0xfc00},
};
INSTANTIATE_TEST_SUITE_P(HalfTest, HalfConversionTest, ::testing::ValuesIn(kConversions),
                         vor::test::caseName);

// Converting a finite float to an infinite half must also set the floating-point overflow flag.
// Flags are sticky, so they are cleared before each conversion and again before the largest finite
// half, which must leave the flag unset.
TEST(HalfTest, OverflowRaisesTheOverflowCondition) {
    for (float f : {65520.0f, -1e6f, 3e38f}) {
        std::feclearexcept(FE_ALL_EXCEPT);
        const half h(f);
        EXPECT_TRUE(h.isInfinity());
        EXPECT_NE(std::fetestexcept(FE_OVERFLOW), 0) << f;
    }
    std::feclearexcept(FE_ALL_EXCEPT);
    const half largest(65504.0f);
    EXPECT_EQ(largest.bits(), 0x7bff);
    EXPECT_EQ(std::fetestexcept(FE_OVERFLOW), 0);
}

// n runs one past the ten stored bits, so the range where round must return its argument unchanged
// is covered too.
TEST(HalfTest, RoundKeepsTheRequestedSignificandBits) {
    for (unsigned n = 0; n <= 11; ++n) {
        for (std::uint32_t h = 0; h <= 0xffff; ++h) {
            const std::uint16_t bits = static_cast<std::uint16_t>(h);
            ASSERT_EQ(fromBits(bits).round(n).bits(), referenceRound(bits, n))
                << std::hex << h << " n=" << std::dec << n;
        }
    }
}

struct RoundCase {
    const char* name;
    std::uint16_t bits;
    unsigned n;
    std::uint16_t expected;
};

class HalfRoundTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(HalfRoundTest, Rounds) {
    EXPECT_EQ(fromBits(GetParam().bits).round(GetParam().n).bits(), GetParam().expected);
}

// LargestSubnormalCarries: 0x03ff is 1023 * 2^-24, just under one step of 2^-14 when n = 0, so it
// rounds up to the smallest normal, 0x0400. A NaN can become an infinity here, since its payload
// is cut and not rounded.
const RoundCase kRounds[] = {
    {"HalfwayAwayFromZero", 0x3c01, 9, 0x3c02},
    {"OneAndAHalfToTwo", 0x3e00, 0, 0x4000},
    {"MinusOneAndAHalf", 0xbe00, 0, 0xc000},
    {"LargestStaysFinite", 0x7bff, 0, 0x7800},
    {"NaNWithDroppedPayload", 0x7c01, 5, 0x7c00},
    {"QuietNaNToNoBits", 0x7fff, 0, 0x7c00},
    {"AllTenBitsKept", 0x3c01, 10, 0x3c01},
    {"MoreThanTenBits", 0x3c01, 99, 0x3c01},
    {"MinusZero", 0x8000, 3, 0x8000},
    {"LargestSubnormalCarries", 0x03ff, 0, 0x0400},
};
INSTANTIATE_TEST_SUITE_P(HalfTest, HalfRoundTest, ::testing::ValuesIn(kRounds),
                         vor::test::caseName);

// The flags overlap: zero is finite yet neither normalized nor denormalized, and negative reports
// the sign bit even for zeros and NaNs.
struct ClassCase {
    const char* name;
    std::uint16_t bits;
    bool finite, normalized, denormalized, zero, nan, infinity, negative;
};

class HalfClassTest : public ::testing::TestWithParam<ClassCase> {};

TEST_P(HalfClassTest, TellsTheClassOfValue) {
    const ClassCase& c = GetParam();
    const half h = fromBits(c.bits);
    EXPECT_EQ(h.isFinite(), c.finite);
    EXPECT_EQ(h.isNormalized(), c.normalized);
    EXPECT_EQ(h.isDenormalized(), c.denormalized);
    EXPECT_EQ(h.isZero(), c.zero);
    EXPECT_EQ(h.isNan(), c.nan);
    EXPECT_EQ(h.isInfinity(), c.infinity);
    EXPECT_EQ(h.isNegative(), c.negative);
}

// The patterns sit on both sides of each class boundary: 0x03ff and 0x0400 between subnormal and
// normal, then 0x7bff, 0x7c00 and 0x7c01 for largest, infinity and first NaN.
const ClassCase kClasses[] = {
    //                      fin    norm   denorm zero   nan    inf    neg
    {"Zero", 0x0000, true, false, false, true, false, false, false},
    {"MinusZero", 0x8000, true, false, false, true, false, false, true},
    {"SmallestSubnormal", 0x0001, true, false, true, false, false, false, false},
    {"LargestSubnormal", 0x03ff, true, false, true, false, false, false, false},
    {"SmallestNormal", 0x0400, true, true, false, false, false, false, false},
    {"LargestNormal", 0x7bff, true, true, false, false, false, false, false},
    {"MinusOne", 0xbc00, true, true, false, false, false, false, true},
    {"Infinity", 0x7c00, false, false, false, false, false, true, false},
    {"MinusInfinity", 0xfc00, false, false, false, false, false, true, true},
    {"SmallestNaN", 0x7c01, false, false, false, false, true, false, false},
    {"NegativeQuietNaN", 0xffff, false, false, false, false, true, false, true},
};
INSTANTIATE_TEST_SUITE_P(HalfTest, HalfClassTest, ::testing::ValuesIn(kClasses),
                         vor::test::caseName);

// Negation must flip the sign bit and nothing else. Going through a float conversion would turn -0
// into 0x0000, but 0x8000 is required here.
TEST(HalfTest, SpecialValuesAndNegation) {
    EXPECT_EQ(half::posInf().bits(), 0x7c00);
    EXPECT_EQ(half::negInf().bits(), 0xfc00);
    EXPECT_EQ(half::qNan().bits(), 0x7fff);
    EXPECT_EQ(half::sNan().bits(), 0x7dff);
    EXPECT_EQ((-half::qNan()).bits(), 0xffff);
    EXPECT_EQ((-half::negInf()).bits(), 0x7c00);
    const half negativeZero = -half(0.0f);
    EXPECT_EQ(negativeZero.bits(), 0x8000);
    EXPECT_TRUE(negativeZero.isZero() && negativeZero.isNegative());
}

// Keeps a pointer to the numeric_limits function, so the test calls it at run time.
struct LimitCase {
    const char* name;
    half (*value)();
    std::uint16_t bits;
};

class HalfLimitsTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(HalfLimitsTest, GivesTheHalfBitPattern) {
    EXPECT_EQ(GetParam().value().bits(), GetParam().bits) << std::hex << GetParam().value().bits();
}

using Limits = std::numeric_limits<half>;
// Epsilon 0x1400 has exponent field 5, so it is 2^-10, the gap between 1 and the next half.
// RoundError 0x3800 is 0.5.
const LimitCase kLimits[] = {
    {"Min", Limits::min, 0x0400},
    {"Max", Limits::max, 0x7bff},
    {"Lowest", Limits::lowest, 0xfbff},
    {"Epsilon", Limits::epsilon, 0x1400},
    {"RoundError", Limits::round_error, 0x3800},
    {"Infinity", Limits::infinity, 0x7c00},
    {"QuietNaN", Limits::quiet_NaN, 0x7fff},
    {"SignalingNaN", Limits::signaling_NaN, 0x7dff},
    {"DenormMin", Limits::denorm_min, 0x0001},
};
INSTANTIATE_TEST_SUITE_P(HalfTest, HalfLimitsTest, ::testing::ValuesIn(kLimits),
                         vor::test::caseName);

// Ties the constants to the functions. numeric_limits exponents are one above the power of two:
// the smallest normal is 2^-14, so min_exponent must be -13, and -13 - 11 gives 2^-24 for
// denorm_min.
TEST(HalfTest, LimitsAgreeWithEachOtherAndWithTheFormat) {
    static_assert(Limits::is_specialized && Limits::is_signed && !Limits::is_integer &&
                  Limits::has_infinity && Limits::has_quiet_NaN && Limits::has_signaling_NaN &&
                  Limits::has_denorm == std::denorm_present && Limits::radix == 2);
    static_assert(std::numeric_limits<const half>::digits == 11);
    EXPECT_EQ(float(Limits::min()), std::ldexp(1.0f, Limits::min_exponent - 1));
    EXPECT_EQ(float(Limits::denorm_min()), std::ldexp(1.0f, Limits::min_exponent - Limits::digits));
    // With 11 digits and max_exponent 16 this is (2 - 2^-10) * 2^15 = 65504.
    EXPECT_EQ(float(Limits::max()),
              std::ldexp(2.0f - std::ldexp(1.0f, 1 - Limits::digits), Limits::max_exponent - 1));
    EXPECT_EQ(fromBits(Limits::max().bits() + 1).bits(), Limits::infinity().bits());
    EXPECT_EQ(float(Limits::lowest()), -float(Limits::max()));
    EXPECT_EQ(float(fromBits(0x3c01)) - 1.0f, float(Limits::epsilon())); // the half after 1
    // Bit 0x200, the top significand bit, tells a quiet NaN from a signaling one.
    EXPECT_TRUE(Limits::quiet_NaN().isNan() && (Limits::quiet_NaN().bits() & 0x200) != 0);
    EXPECT_TRUE(Limits::signaling_NaN().isNan() && (Limits::signaling_NaN().bits() & 0x200) == 0);
    EXPECT_TRUE(half(1e4f).isFinite() && !half(1e5f).isFinite());           // max_exponent10
    EXPECT_TRUE(half(1e-4f).isNormalized() && !half(1e-5f).isNormalized()); // min_exponent10
}

// The text need not read back as the same float; it only has to land close enough to round to the
// same half. stof does not hit its range error, because nonzero halves are normal floats.
TEST(HalfTest, MaxDigits10DecimalDigitsTellEveryHalfApart) {
    std::ostringstream os;
    os.precision(Limits::max_digits10);
    for (std::uint32_t bits = 0; bits < 0x7c00; ++bits) {
        os.str("");
        os << float(fromBits(std::uint16_t(bits)));
        ASSERT_EQ(half(std::stof(os.str())).bits(), bits) << os.str();
    }
}

// apply changes its argument in place, so one table covers the four compound operators with half
// and float operands.
struct ArithmeticCase {
    const char* name;
    std::function<void(half&)> apply;
    std::uint16_t start;
    std::uint16_t expected;
};

class HalfArithmeticTest : public ::testing::TestWithParam<ArithmeticCase> {};

TEST_P(HalfArithmeticTest, ComputesInFloatAndConvertsBack) {
    half h = fromBits(GetParam().start);
    GetParam().apply(h);
    EXPECT_EQ(h.bits(), GetParam().expected);
}

// SumOverflows adds 65504 + 16 = 65520 in float, which conversion then makes infinite.
// DivideByThree gives 1365.33 steps of 2^-12, cut to 1365, which is 0x3555.
const ArithmeticCase kArithmetic[] = {
    {"AddHalf", [](half& h) { h += half(0.25f); }, 0x3e00, 0x3f00},
    {"AddFloat", [](half& h) { h += 0.25f; }, 0x3e00, 0x3f00},
    {"SubtractToZero", [](half& h) { h -= half(1.0f); }, 0x3c00, 0x0000},
    {"MinusOneTimesZero", [](half& h) { h *= 0.0f; }, 0xbc00, 0x0000}, // the float -0 becomes +0
    {"OneTimesMinusZero", [](half& h) { h *= -0.0f; }, 0x3c00, 0x0000},
    {"TimesMinusTwo", [](half& h) { h *= half(-2.0f); }, 0x4200, 0xc600},
    {"DivideByZero", [](half& h) { h /= 0.0f; }, 0x3c00, 0x7c00},
    {"MinusOneDivideByHalfZero", [](half& h) { h /= half(0.0f); }, 0xbc00, 0xfc00},
    {"DivideByThree", [](half& h) { h /= half(3.0f); }, 0x3c00, 0x3555},
    {"SumOverflows", [](half& h) { h += 16.0f; }, 0x7bff, 0x7c00},
    {"ExactSumHalfwayUp", [](half& h) { h += 0x1p-11f; }, 0x3c00, 0x3c01}, // exact sum, halfway up
};
INSTANTIATE_TEST_SUITE_P(HalfTest, HalfArithmeticTest, ::testing::ValuesIn(kArithmetic),
                         vor::test::caseName);

// The half nearest 0.1 is 1638 / 16384 = 0.0999755859375, so 13 digits show it in full and the
// default six round it.
TEST(HalfTest, WritesItsFloatValue) {
    std::ostringstream os;
    os << half(0.1f) << ' ' << std::setprecision(13) << half(0.1f) << ' ' << half::negInf();
    EXPECT_EQ(os.str(), "0.0999756 0.0999755859375 -inf");
}

struct ReadCase {
    const char* name;
    std::string text;
    std::uint16_t expected;
    bool fails;
};

class HalfReadTest : public ::testing::TestWithParam<ReadCase> {};

// The starting value 0x1234 shows whether h was written: even a failed read must replace it.
TEST_P(HalfReadTest, ReadsAFloatAndConvertsIt) {
    std::istringstream is(GetParam().text);
    half h = fromBits(0x1234);
    is >> h;
    EXPECT_EQ(h.bits(), GetParam().expected);
    EXPECT_EQ(is.fail(), GetParam().fails);
}

const ReadCase kReads[] = {
    {"TwoAndAHalf", "2.5", 0x4100, false},
    {"LeadingBlanksAndRest", "  -0.1 rest", 0xae66, false},
    {"MinusZero", "-0", 0x0000, false},
    {"HugeIsInfinity", "1e10", 0x7c00, false},
    {"WordFails", "abc", 0x0000, true},         // a failed extraction leaves 0
    {"BeyondFloatFails", "1e40", 0x7c00, true}, // out of range: the largest float, which is
                                                // infinite as a half
    {"EmptyFails", "", 0x0000, true},           // nothing to read at all
};
INSTANTIATE_TEST_SUITE_P(HalfTest, HalfReadTest, ::testing::ValuesIn(kReads), vor::test::caseName);

// With failbit already set, a standard float extraction leaves its variable untouched, so the zero
// has to come from the half operator itself.
TEST(HalfTest, ReadingFromAFailedStreamGivesZero) {
    std::istringstream is("1.5");
    is.setstate(std::ios::failbit);
    half h = fromBits(0x1234);
    is >> h;
    EXPECT_EQ(h.bits(), 0x0000);
    EXPECT_TRUE(is.fail());
}

} // namespace
