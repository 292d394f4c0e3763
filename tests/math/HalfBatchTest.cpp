/*
 * Compares the conversions of whole rows between half and float with the one-value conversions,
 * bit for bit. Helpers build rows from bit patterns, send them down either path and return
 * patterns again, so signed zeros and NaN payloads count too. The parameterized fixtures force one
 * form before a test body runs and put back the earlier one afterwards, because the form in use is
 * state that outlives a single test. Further tests cover row edges, processor flags and the choice
 * of form. The test of the first choice depends on nothing having converted before it in the same
 * process.
 */
#include <vor/core/exceptions/ParameterException.h>
#include <vor/core/math/HalfBatch.h>

#include "CaseName.h"
#include "FloatBits.h"
#include "ReportedFeatures.h"
#include "Threads.h"
#include "Throws.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <random>
#include <vector>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace {

using namespace VOR;
using vor::test::bitsOf;
using vor::test::floatOfBits;
using vor::test::kInf;
using vor::test::kNaN;

// Every test compares the batch forms with the scalar conversions, which HalfTest.cpp checks
// against an independent reference.

std::vector<half> halvesOf(const std::vector<std::uint16_t>& bits) {
    std::vector<half> halves(bits.size());
    for (std::size_t i = 0; i < bits.size(); ++i) {
        // setBits stores the pattern itself, with no rounding on the way, so signalling NaNs and
        // subnormals reach the conversion under test unchanged.
        halves[i].setBits(bits[i]);
    }
    return halves;
}

std::vector<float> floatsOf(const std::vector<std::uint32_t>& bits) {
    std::vector<float> floats(bits.size());
    for (std::size_t i = 0; i < bits.size(); ++i) {
        floats[i] = floatOfBits(bits[i]);
    }
    return floats;
}

std::vector<std::uint16_t> everyHalf() {
    // The index is the pattern, so the element number in a failure message is also the half that
    // failed.
    std::vector<std::uint16_t> bits(65536);
    for (std::size_t i = 0; i < bits.size(); ++i) {
        bits[i] = static_cast<std::uint16_t>(i);
    }
    return bits;
}

/// For every half: its float and the float patterns up to two steps on either side, and the
/// midpoint to the next half up with the floats just beside it. All rounding boundaries, the
/// subnormal and overflow edges, and NaNs whose payload lies in the dropped bits.
std::vector<std::uint32_t> floatsAroundEveryHalf() {
    // Gives 518,141 patterns: five around each of the 65,536 halves, three around each of the
    // 63,486 midpoints, and three at the overflow edge.
    std::vector<std::uint32_t> bits;
    for (std::uint32_t h = 0; h <= 0xffff; ++h) {
        half value;
        value.setBits(static_cast<unsigned short>(h));
        const std::uint32_t f = bitsOf(float(value));
        for (std::uint32_t step = 0; step <= 4; ++step) {
            // The sum is unsigned and may wrap. For h = 0 the pattern f is 0, and the five values
            // are 0xfffffffe, 0xffffffff, 0, 1 and 2; the first two are simply NaN inputs.
            bits.push_back(f + step - 2);
        }
        // Leaves out 0x7bff and 0xfbff, the largest finite halves of each sign. Their next pattern
        // is an infinity, so the average would be infinite instead of a rounding boundary.
        if (value.isFinite() && (h & 0x7fff) != 0x7bff) {
            half next;
            next.setBits(static_cast<unsigned short>(h + 1));
            // For h = 0x3c00 the values are 1 and 1 + 2^-10, and the midpoint 1 + 2^-11 has the
            // pattern 0x3f801000. One pattern lower must round down, one higher must round up, and
            // the midpoint itself is the tie.
            const std::uint32_t midpoint = bitsOf((float(value) + float(next)) / 2); // exact
            bits.insert(bits.end(), {midpoint - 1, midpoint, midpoint + 1});
        }
    }
    // Fills the gap left by the skipped midpoint. 65520 lies halfway between 65504 and 65536, so
    // it is the first value that rounds to infinity, while the float just below it still gives
    // 65504.
    bits.insert(bits.end(), {bitsOf(65520.0f) - 1, bitsOf(65520.0f), bitsOf(-65520.0f)});
    return bits;
}

/// Every sign and exponent with significands at the rounding edges, and random patterns.
std::vector<std::uint32_t> everyExponentAndRandomFloats() {
    std::vector<std::uint32_t> bits;
    // A half keeps 10 of the 23 significand bits and drops 13, so 0x1000 is exactly half of the
    // last kept bit. 0xfff, 0x1000 and 0x1001 lie below, on and above that tie; 0x7ff000 is a tie
    // whose rounding carries into the exponent.
    const std::uint32_t significands[] = {0,        1,        0xfff,    0x1000,   0x1001,
                                          0x1fff,   0x2000,   0x3fffff, 0x400000, 0x7fe000,
                                          0x7fefff, 0x7ff000, 0x7fffff};
    // The nine top bits are the sign and the eight exponent bits. With 13 significands each this
    // gives 6,656 patterns, infinities and NaNs included.
    for (std::uint32_t top = 0; top < 512; ++top) {
        for (std::uint32_t significand : significands) {
            bits.push_back(top << 23 | significand);
        }
    }
    // The fixed seed gives the same patterns on every run, so a failing element can be reproduced.
    std::mt19937 random(20240612);
    for (int i = 0; i < (1 << 22); ++i) {
        bits.push_back(static_cast<std::uint32_t>(random()));
    }
    return bits;
}

// Patterns are compared in place of floats because a NaN is unequal to itself and -0 equals +0;
// comparing values would fail on the first and miss the second.
std::vector<std::uint32_t> bitsOfAll(const std::vector<float>& floats) {
    std::vector<std::uint32_t> bits;
    for (float f : floats) {
        bits.push_back(bitsOf(f));
    }
    return bits;
}

std::vector<std::uint16_t> bitsOfAll(const std::vector<half>& halves) {
    std::vector<std::uint16_t> bits;
    for (half h : halves) {
        bits.push_back(h.bits());
    }
    return bits;
}

// The conversions of rows given as bit patterns, to bit patterns: element by element through
// the scalar conversion, or at once through the batch form in use.

std::vector<std::uint32_t> scalarFloatBits(const std::vector<std::uint16_t>& halves) {
    const std::vector<half> in = halvesOf(halves);
    // The range constructor builds each float from one half, which is the scalar conversion the
    // batch result is held against.
    return bitsOfAll(std::vector<float>(in.begin(), in.end()));
}

std::vector<std::uint32_t> batchFloatBits(const std::vector<std::uint16_t>& halves) {
    std::vector<float> out(halves.size());
    // The temporary row lives until the end of the full expression, so the pointer from data()
    // stays valid for the whole call.
    convertToFloat(halvesOf(halves).data(), out.data(), out.size());
    return bitsOfAll(out);
}

std::vector<std::uint16_t> scalarHalfBits(const std::vector<std::uint32_t>& floats) {
    const std::vector<float> in = floatsOf(floats);
    return bitsOfAll(std::vector<half>(in.begin(), in.end()));
}

std::vector<std::uint16_t> batchHalfBits(const std::vector<std::uint32_t>& floats) {
    std::vector<half> out(floats.size());
    convertToHalf(floatsOf(floats).data(), out.data(), out.size());
    return bitsOfAll(out);
}

/// Whether the batch gave the scalar's bits for every input; names the first that differs.
template <typename In, typename Out>
::testing::AssertionResult sameBits(const std::vector<In>& inputs, const std::vector<Out>& batch,
                                    const std::vector<Out>& scalar) {
    // Both result rows must be at least as long as the inputs, since only the input length bounds
    // the loop. The first difference ends it, so one bad form does not print thousands of lines.
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (batch[i] != scalar[i]) {
            return ::testing::AssertionFailure()
                   << std::hex << "input 0x" << inputs[i] << " (element " << std::dec << i
                   << std::hex << "): batch 0x" << batch[i] << ", scalar 0x" << scalar[i];
        }
    }
    return ::testing::AssertionSuccess();
}

struct FormCase {
    const char* name;
    HalfBatchForm form;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it in messages; without it
// the struct would be printed as raw bytes.
void PrintTo(const FormCase& c, std::ostream* os) {
    *os << c.name;
}

const FormCase kForms[] = {{"SSE2", HalfBatchForm::SSE2},
                           {"AVX2_F16C", HalfBatchForm::AVX2_F16C},
                           {"NEON", HalfBatchForm::NEON},
                           {"PORTABLE", HalfBatchForm::PORTABLE}};

/// Runs a test with one form forced (skipped where the machine lacks it) and gives the form
/// chosen at first use back afterwards.
class HalfBatchTest : public ::testing::TestWithParam<FormCase> {
protected:
    void SetUp() override {
        // A skip or a failed assertion in SetUp keeps the test body from running, so no body works
        // with a form other than its parameter. TearDown still runs after either.
        if (!VOR_private::supportsHalfBatchForm(GetParam().form)) {
            GTEST_SKIP() << GetParam().name << " is not built for or supported on this machine";
        }
        VOR_private::useHalfBatchForm(GetParam().form);
        ASSERT_EQ(halfBatchForm(), GetParam().form);
    }
    void TearDown() override { VOR_private::useHalfBatchForm(chosen_); }

private:
    // Read when the fixture object is constructed, which is before SetUp switches the form.
    // Initializing it any later would save the forced form and leak it into later tests.
    const HalfBatchForm chosen_ = halfBatchForm();
};

TEST_P(HalfBatchTest, EveryHalfConvertsToTheScalarFloatAndRaisesNothing) {
    const std::vector<std::uint16_t> halves = everyHalf();
    const std::vector<std::uint32_t> expected = scalarFloatBits(halves);
    // The flags are cleared only after the scalar results exist, so that what the scalar path
    // raises is not blamed on the batch. Every half fits a float exactly, so not even the inexact
    // flag may appear, and signalling NaNs must not raise the invalid flag.
    std::feclearexcept(FE_ALL_EXCEPT);
    const std::vector<std::uint32_t> converted = batchFloatBits(halves);
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
    EXPECT_TRUE(sameBits(halves, converted, expected));
}

TEST_P(HalfBatchTest, FloatsAroundEveryHalfConvertAsTheScalarDoes) {
    const std::vector<std::uint32_t> floats = floatsAroundEveryHalf();
    EXPECT_TRUE(sameBits(floats, batchHalfBits(floats), scalarHalfBits(floats)));
}

TEST_P(HalfBatchTest, EveryExponentAndRandomFloatsConvertAsTheScalarDoes) {
    const std::vector<std::uint32_t> floats = everyExponentAndRandomFloats();
    EXPECT_TRUE(sameBits(floats, batchHalfBits(floats), scalarHalfBits(floats)));
}

/// Sets the processor's modes that flush subnormal results (and read subnormal inputs) as zero
/// while it lives: FTZ and DAZ on x86-64, FZ on aarch64.
class FlushingSubnormals {
public:
#if defined(__x86_64__)
    FlushingSubnormals() : saved_(_mm_getcsr()) {
        // 0x8000 is the FTZ bit and 0x0040 the DAZ bit. Or-ing them in keeps the rounding mode and
        // exception masks. The register belongs to the running thread, so the guard affects only
        // conversions made on the thread that holds it.
        _mm_setcsr(saved_ | 0x8040);
    }
    ~FlushingSubnormals() {
        // Writes back the whole register, including the sticky exception flags as they were at
        // construction, so flags raised in between are dropped on this processor.
        _mm_setcsr(saved_);
    }

private:
    unsigned int saved_;
#elif defined(__aarch64__)
    FlushingSubnormals() {
        __asm__ __volatile__("mrs %0, fpcr" : "=r"(saved_));
        // Bit 24 of FPCR is FZ; the other control bits keep their saved values.
        __asm__ __volatile__("msr fpcr, %0" : : "r"(saved_ | (1u << 24)));
    }
    ~FlushingSubnormals() {
        __asm__ __volatile__("msr fpcr, %0" : : "r"(saved_));
    }

private:
    std::uint64_t saved_;
#endif
};

TEST_P(HalfBatchTest, ResultsDoNotDependOnFlushingSubnormals) {
#if !defined(__x86_64__) && !defined(__aarch64__)
    GTEST_SKIP() << "no flushing modes known for this processor";
#endif
    // Image hosts often run with flush-to-zero and denormals-are-zero set.
    const std::vector<std::uint16_t> halves = everyHalf();
    const std::vector<std::uint32_t> floats = floatsAroundEveryHalf();
    // The expected rows are computed before the modes change. Computed under the guard, they could
    // be flushed in the same way and agree with a wrong batch result.
    const std::vector<std::uint32_t> expectedFloats = scalarFloatBits(halves);
    const std::vector<std::uint16_t> expectedHalves = scalarHalfBits(floats);
    std::vector<std::uint32_t> convertedFloats;
    std::vector<std::uint16_t> convertedHalves;
    {
        // The inner block ends the guard before the comparisons. Subnormal halves are normal
        // floats, the smallest being 2^-24, so flushing threatens the steps of a conversion and
        // the inputs that are subnormal as floats, such as the pattern 1.
        const FlushingSubnormals flushing;
        convertedFloats = batchFloatBits(halves);
        convertedHalves = batchHalfBits(floats);
    }
    EXPECT_TRUE(sameBits(halves, convertedFloats, expectedFloats));
    EXPECT_TRUE(sameBits(floats, convertedHalves, expectedHalves));
}

/// Row values: all on the common path, or a mix of every kind of value so that each lane of a
/// block meets the other paths.
struct RowCase {
    const char* name;
    // Must return the same value for the same index, since the test calls it separately for the
    // float row and the half row.
    std::function<float(int)> value;
};

const RowCase kRows[] = {
    {"common", [](int i) { return 300.0f * std::sin(0.37f * static_cast<float>(i)); }},
    {"mixed",
     [](int i) {
         const float kinds[] = {1.5f,
                                -0.0f,
                                0x1p-20f,
                                -1e30f,
                                floatOfBits(0x7f800001),
                                0x1p-30f,
                                -65504.0f,
                                0.1f,
                                kInf,
                                -0x1.ffcp-15f,
                                -0x1p-26f,
                                7.0f,
                                floatOfBits(0xffc01000)};
         // The factor runs through 1, 2 and 3 independently of the 13 kinds, so the row repeats
         // only after 39 elements. Element 6 is -65504, which still fits a half, while element 19
         // is the same kind doubled, -131008, which overflows.
         return kinds[i % 13] * static_cast<float>(1 + i % 3);
     }},
};

class HalfBatchRowTest : public HalfBatchTest {
protected:
    static constexpr int kMaxLength = 70;
    static constexpr int kOffsets = 16;
    // The last element written is at most at index 15 + 70 - 1 = 84 of 94, which leaves nine guard
    // elements behind even the longest row at the largest offset.
    static constexpr int kRoom = kMaxLength + kOffsets + 8;
};

/// Every row length from 0 to 70 at every offset from 0 to 15 elements off a 64-byte boundary,
/// for input and output independently; the output's neighbours must stay untouched.
TEST_P(HalfBatchRowTest, AnyLengthAtAnyAlignmentWritesExactlyItsOutput) {
    for (const RowCase& row : kRows) {
        SCOPED_TRACE(row.name);
        alignas(64) float floats[kRoom];
        alignas(64) half halves[kRoom];
        alignas(64) float floatsOut[kRoom];
        alignas(64) half halvesOut[kRoom];
        const std::uint32_t floatGuard = 0x5a5a5a5a;
        const std::uint16_t halfGuard = 0x5a5a;
        for (int inOffset = 0; inOffset < kOffsets; ++inOffset) {
            for (int i = 0; i < kMaxLength; ++i) {
                floats[inOffset + i] = row.value(i);
                halves[inOffset + i] = row.value(i);
            }
            for (int outOffset = 0; outOffset < kOffsets; ++outOffset) {
                for (int n = 0; n <= kMaxLength; ++n) {
                    for (int i = 0; i < kRoom; ++i) {
                        // The guards are written anew for every length. Otherwise the output of
                        // length n - 1 would still be in place, and a form that wrote only its
                        // last element would pass.
                        floatsOut[i] = floatOfBits(floatGuard);
                        halvesOut[i].setBits(halfGuard);
                    }
                    // Length 0 is part of the sweep: an empty row must leave all the guards as
                    // they are.
                    convertToFloat(halves + inOffset, floatsOut + outOffset, n);
                    convertToHalf(floats + inOffset, halvesOut + outOffset, n);
                    for (int i = 0; i < kRoom; ++i) {
                        // With outOffset 3 and n = 5, indices 3 to 7 are elements 0 to 4. Index 2
                        // is element -1 and index 8 is element 5, and both must still hold the
                        // guard.
                        const int element = i - outOffset;
                        const bool written = element >= 0 && element < n;
                        const std::uint32_t expectedFloat =
                            written ? bitsOf(float(halves[inOffset + element])) : floatGuard;
                        const std::uint16_t expectedHalf =
                            written ? half(floats[inOffset + element]).bits() : halfGuard;
                        // A fatal assertion stops at the first wrong element; the loops make
                        // 18,176 pairs of calls for each kind of row, and one fault could
                        // otherwise flood the log.
                        ASSERT_EQ(bitsOf(floatsOut[i]), expectedFloat)
                            << "float element " << element << " of " << n << ", offsets "
                            << inOffset << " and " << outOffset;
                        ASSERT_EQ(halvesOut[i].bits(), expectedHalf)
                            << "half element " << element << " of " << n << ", offsets " << inOffset
                            << " and " << outOffset;
                    }
                }
            }
        }
    }
}

struct OverflowCase {
    const char* name;
    std::vector<float> values; ///< placed in a row of 40 ones
    // Expected of the scalar and the batch alike. It concerns the overflow flag alone: an infinite
    // input becomes an infinite half without overflowing.
    bool overflows;
};

const OverflowCase kOverflows[] = {
    {"largest finite and below 65520", {65504.0f, -65519.996f, 1.0f}, false},
    {"infinities and NaNs", {kInf, -kInf, kNaN, floatOfBits(0x7f800001)}, false},
    {"65520", {65520.0f}, true},
    {"negative in the second block", std::vector<float>(17, -1e10f), true},
    {"largest float", {1.0f, 2.0f, 3.0f, 3.4e38f}, true},
};

class HalfBatchOverflowTest : public HalfBatchTest {};

TEST_P(HalfBatchOverflowTest, RaisesOverflowWhereTheScalarDoesAndNothingMore) {
    for (const OverflowCase& c : kOverflows) {
        std::vector<float> row(40, 1.0f);
        // In the first block, across blocks, and at the end (the tail for the wider form).
        for (std::size_t start : {std::size_t(0), std::size_t(14), row.size() - c.values.size()}) {
            std::fill(row.begin(), row.end(), 1.0f);
            // The longest case has 17 values, so from position 14 it ends at index 30, inside the
            // row of 40.
            std::copy(c.values.begin(), c.values.end(), row.begin() + start);
            std::vector<half> halves(row.size());
            std::feclearexcept(FE_ALL_EXCEPT);
            // Only the conversions stand between clearing and reading the flags, so what is read
            // belongs to them. The batch is then measured in the same way.
            for (std::size_t i = 0; i < row.size(); ++i) {
                halves[i] = row[i];
            }
            const int scalar = std::fetestexcept(FE_ALL_EXCEPT);
            std::feclearexcept(FE_ALL_EXCEPT);
            convertToHalf(row.data(), halves.data(), row.size());
            const int batch = std::fetestexcept(FE_ALL_EXCEPT);
            EXPECT_EQ((batch & FE_OVERFLOW) != 0, c.overflows) << c.name << " at " << start;
            EXPECT_EQ((scalar & FE_OVERFLOW) != 0, c.overflows) << c.name << " at " << start;
            // Keeps the flags that the batch raised and the scalar did not. Inexact is accepted
            // where both raise it, and a batch that raises fewer flags passes this line.
            EXPECT_EQ(batch & ~scalar, 0) << c.name << " at " << start << ": more than the scalar";
        }
    }
}

// Parameterized tests belong to the suite they name and are not inherited, so each derived fixture
// needs its own instantiation.
INSTANTIATE_TEST_SUITE_P(Forms, HalfBatchTest, ::testing::ValuesIn(kForms), vor::test::caseName);
INSTANTIATE_TEST_SUITE_P(Forms, HalfBatchRowTest, ::testing::ValuesIn(kForms), vor::test::caseName);
INSTANTIATE_TEST_SUITE_P(Forms, HalfBatchOverflowTest, ::testing::ValuesIn(kForms),
                         vor::test::caseName);

TEST(HalfBatchFormTest, EachFormHasItsName) {
    EXPECT_STREQ(halfBatchFormName(HalfBatchForm::SSE2), "SSE2");
    EXPECT_STREQ(halfBatchFormName(HalfBatchForm::AVX2_F16C), "AVX2+F16C");
    EXPECT_STREQ(halfBatchFormName(HalfBatchForm::NEON), "NEON");
    EXPECT_STREQ(halfBatchFormName(HalfBatchForm::PORTABLE), "portable");
    EXPECT_STREQ(halfBatchFormName(static_cast<HalfBatchForm>(4)), "unknown");
}

TEST(HalfBatchFormTest, RefusesAFormTheMachineCannotRun) {
    const HalfBatchForm chosen = halfBatchForm();
    // PORTABLE is missing from the list because it has to run everywhere, which the last line of
    // this test checks. The values 4 and -1 name no form and must be refused as well.
    for (HalfBatchForm form : {HalfBatchForm::SSE2, HalfBatchForm::AVX2_F16C, HalfBatchForm::NEON,
                               static_cast<HalfBatchForm>(4), static_cast<HalfBatchForm>(-1)}) {
        if (VOR_private::supportsHalfBatchForm(form)) {
            continue;
        }
        EXPECT_TRUE(vor::test::throws<ParameterException>(
            [form] { VOR_private::useHalfBatchForm(form); }, "core/math/HalfBatch.cpp",
            "supportsHalfBatchForm(form)"))
            << "form " << static_cast<int>(form);
        // A refused request must leave the form in use as it was.
        EXPECT_EQ(halfBatchForm(), chosen);
    }
    EXPECT_TRUE(VOR_private::supportsHalfBatchForm(HalfBatchForm::PORTABLE));
}

TEST(HalfBatchFormTest, TheBuiltFormsAreThoseOfTheProcessor) {
    const bool x86 = VOR_private::supportsHalfBatchForm(HalfBatchForm::SSE2);
    const bool neon = VOR_private::supportsHalfBatchForm(HalfBatchForm::NEON);
#if defined(VOR_FORMS_X86)
    EXPECT_TRUE(x86);
    EXPECT_FALSE(neon);
#elif defined(VOR_FORMS_ARM)
    EXPECT_FALSE(x86);
    EXPECT_TRUE(neon) << "NEON is part of aarch64: no detection";
    EXPECT_FALSE(VOR_private::supportsHalfBatchForm(HalfBatchForm::AVX2_F16C));
#else
    EXPECT_FALSE(x86 || neon) << "a build with the portable forms only";
    EXPECT_EQ(halfBatchForm(), HalfBatchForm::PORTABLE);
#endif
}

#if defined(VOR_FORMS_X86) // the AVX2 form is built
// Every form gives the same results, so only this shows a misread processor.
TEST(HalfBatchFormTest, FastFormIsSupportedExactlyWhereTheSystemReportsIt) {
    // AVX2 alone is not enough, because the instructions that convert between half and float come
    // with F16C; both must be reported.
    const vor::test::ReportedFeatures reported = vor::test::reportedFeatures();
    EXPECT_EQ(VOR_private::supportsHalfBatchForm(HalfBatchForm::AVX2_F16C),
              reported.avx2 && reported.f16c);
}
#endif

/// Several threads convert at once as the first use; all must end up with the fastest form.
bool firstChoiceIsTheFastestSupportedForm() {
    HalfBatchForm fastest = HalfBatchForm::PORTABLE;
    // The order is from slow to fast and the last supported form wins: a processor with SSE2 and
    // AVX2 plus F16C ends at AVX2_F16C, one with neither NEON nor SSE2 stays at PORTABLE.
    for (HalfBatchForm form :
         {HalfBatchForm::NEON, HalfBatchForm::SSE2, HalfBatchForm::AVX2_F16C}) {
        if (VOR_private::supportsHalfBatchForm(form)) {
            fastest = form;
        }
    }
    std::atomic<int> right{0};
    vor::test::onThreads(4, [&](int) {
        const std::vector<float> row(40, 1.0f);
        std::vector<half> halves(row.size());
        convertToHalf(row.data(), halves.data(), row.size());
        // 0x3c00 is 1.0 as a half. Looking at the last element shows that the row was converted to
        // its end, even by a thread that arrived during the choice.
        if (halfBatchForm() == fastest && halves.back().bits() == 0x3c00) {
            ++right;
        }
    });
    return right == 4;
}

// Needs a process in which nothing has converted yet: natively CTest runs every test alone, a
// cross build runs this suite in a process of its own (see CMakeLists.txt).
TEST(HalfBatchFormFreshProcessTest, TheFirstConversionChoosesTheFastestSupportedForm) {
    // Counts the tests left by the filter. With more than one, an earlier test may already have
    // made or forced the choice, and the result would say nothing about first use.
    if (::testing::UnitTest::GetInstance()->test_to_run_count() != 1) {
        GTEST_SKIP() << "needs a process of its own: run it alone with --gtest_filter";
    }
    EXPECT_TRUE(firstChoiceIsTheFastestSupportedForm());
}

} // namespace
