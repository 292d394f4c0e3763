#include <vor/core/exceptions/ParameterException.h>
#include <vor/core/math/VectorBatch.h>

#include "Builders.h"
#include "CaseName.h"
#include "FloatBits.h"
#include "ReportedFeatures.h"
#include "Threads.h"
#include "Throws.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <vector>

#if defined(VOR_FORMS_X86)
#include <xmmintrin.h>
#endif

namespace {

using namespace VOR;
using vor::test::countingMatrix;
using vor::test::identicalElements;
using vor::test::kInf;
using vor::test::kNaN;
using Routine = void (*)(float4*, const float4*);

/// Vectors on a 16-byte boundary, with a sentinel after the range a routine is given.
struct AlignedBatch {
    static constexpr std::size_t kCapacity = 4;
    alignas(16) float4 vectors[kCapacity + 1];

    explicit AlignedBatch(const float4& fill) {
        for (float4& v : vectors) {
            v = fill;
        }
        sentinel() = float4(-7.0f);
    }
    float4& sentinel() { return vectors[kCapacity]; }
    void run(Routine routine, std::size_t count = kCapacity) {
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(vectors) % 16, 0u);
        routine(vectors, vectors + count);
    }
};

/// Last column (5, 6, 7, 1), otherwise the identity: a translation by (5, 6, 7).
float4x4 translation() {
    float4x4 m;
    m(0, 3) = 5;
    m(1, 3) = 6;
    m(2, 3) = 7;
    return m;
}
/// The identity with a first row of ones: its first result sums all four components.
float4x4 sumFirstRow() {
    float4x4 m;
    m(0, 1) = m(0, 2) = m(0, 3) = 1;
    return m;
}

void transformByIdentity(float4* f, const float4* l) {
    Transform(float4x4(), f, l);
}
void transformByIdentitySSE(float4* f, const float4* l) {
    TransformSSE(float4x4(), f, l);
}
void translate(float4* f, const float4* l) {
    Transform(translation(), f, l);
}
void translateSSE(float4* f, const float4* l) {
    TransformSSE(translation(), f, l);
}
void transformCounting(float4* f, const float4* l) {
    Transform(countingMatrix(), f, l);
}
void transformCountingSSE(float4* f, const float4* l) {
    TransformSSE(countingMatrix(), f, l);
}
void transformSum(float4* f, const float4* l) {
    Transform(sumFirstRow(), f, l);
}
void transformSumSSE(float4* f, const float4* l) {
    TransformSSE(sumFirstRow(), f, l);
}

struct BatchCase {
    const char* name; // the routine, then what the input shows
    Routine routine;
    float4 input;
    float4 expected;
};

std::ostream& operator<<(std::ostream& os, const BatchCase& c) {
    return os << c.name << " of " << c.input;
}

class BatchRoutineTest : public ::testing::TestWithParam<BatchCase> {};

TEST_P(BatchRoutineTest, RewritesEveryVectorOfTheRangeAndNothingElse) {
    const BatchCase& c = GetParam();
    AlignedBatch batch(c.input);
    batch.run(c.routine);
    for (std::size_t i = 0; i < AlignedBatch::kCapacity; ++i) {
        EXPECT_TRUE(identicalElements(batch.vectors[i], c.expected)) << "vector " << i;
    }
    EXPECT_TRUE(identicalElements(batch.sentinel(), float4(-7.0f)));
}

const float kHalfRoot2 = 0.70710677f;
const BatchCase kBatchCases[] = {
    // w takes part in the length.
    {"Normalize_WTakesPart", Normalize, {1, 0, 0, 1}, {kHalfRoot2, 0, 0, kHalfRoot2}},
    {"NormalizeSSE_WTakesPart", NormalizeSSE, {1, 0, 0, 1}, {kHalfRoot2, 0, 0, kHalfRoot2}},
    {"Normalize_Zero", Normalize, {0, -0.0f, 0, 0}, {0, -0.0f, 0, 0}},
    {"NormalizeSSE_Zero", NormalizeSSE, {0, -0.0f, 0, 0}, {0, -0.0f, 0, 0}},
    // Below a squared length of 2^-23 only the SSE form gives zero.
    {"Normalize_TinyLength", Normalize, {1e-4f, 0, 0, 0}, {1, 0, 0, 0}},
    {"NormalizeSSE_TinyLength", NormalizeSSE, {1e-4f, 0, 0, 0}, {0, 0, 0, 0}},
    {"Normalize_SmallLength", Normalize, {3e-4f, 0, 0, 0}, {1, 0, 0, 0}},
    {"NormalizeSSE_SmallNegativeLength", NormalizeSSE, {-3e-4f, 0, 0, 0}, {-0.0f, 0, 0, 0}},
    {"Normalize_AboveTheThreshold", Normalize, {3.5e-4f, 0, 0, 0}, {1, 0, 0, 0}},
    {"NormalizeSSE_AboveTheThreshold", NormalizeSSE, {3.5e-4f, 0, 0, 0}, {1, 0, 0, 0}},
    {"NormalizeSSE_ZOnly", NormalizeSSE, {0, 0, 1e-3f, 0}, {0, 0, 1, 0}},
    {"NormalizeSSE_AtTheThreshold",
     NormalizeSSE,
     {0x1p-12f, 0x1p-12f, 0, 0},
     {kHalfRoot2, kHalfRoot2, 0, 0}}, // s = 2^-23
    // A NaN squared length fails the threshold: the factor is 0, not NaN.
    {"Normalize_NaNLength", Normalize, {1, 0, 0, kNaN}, {kNaN, kNaN, kNaN, kNaN}},
    {"NormalizeSSE_NaNLength", NormalizeSSE, {1, 0, 0, kNaN}, {0, 0, 0, kNaN}},
    // The squared length is summed in another order: ((x² + y²) + z²) + w² against
    // (x² + z²) + (y² + w²).
    {"Normalize_SummationOrder",
     Normalize,
     {0.1f, 0.1f, 2, 0},
     {0x1.98947p-5f, 0x1.98947p-5f, 0x1.feb98cp-1f, 0}},
    {"NormalizeSSE_SummationOrder",
     NormalizeSSE,
     {0.1f, 0.1f, 2, 0},
     {0x1.98946ep-5f, 0x1.98946ep-5f, 0x1.feb988p-1f, 0}},
    // Here every other pairing, (x² + w²) + (y² + z²) and (x² + y²) + (z² + w²) as well as the
    // plain order, gives the plain result.
    {"Normalize_OtherPairings",
     Normalize,
     {0.1f, 0.2f, 1, 1e-3f},
     {0x1.8fba7ep-4f, 0x1.8fba7ep-3f, 0x1.f3a91ep-1f, 0x1.ffa70ap-11f}},
    {"NormalizeSSE_OtherPairings",
     NormalizeSSE,
     {0.1f, 0.2f, 1, 1e-3f},
     {0x1.8fba7cp-4f, 0x1.8fba7cp-3f, 0x1.f3a91ap-1f, 0x1.ffa706p-11f}},

    {"Homogenize_ByTwo", Homogenize, {2, 4, 6, 2}, {1, 2, 3, 1}},
    {"HomogenizeSSE_ByTwo", HomogenizeSSE, {2, 4, 6, 2}, {1, 2, 3, 1}},
    // w becomes exactly 1, not infinity over infinity.
    {"Homogenize_InfiniteW", Homogenize, {2, 4, 6, kInf}, {0, 0, 0, 1}},
    {"HomogenizeSSE_InfiniteW", HomogenizeSSE, {2, 4, 6, kInf}, {0, 0, 0, 1}},
    // Dividing gives exactly 1; multiplying by 1 / 41 falls one unit short.
    {"Homogenize_By41", Homogenize, {41, 0, 0, 41}, {1, 0, 0, 1}},
    {"HomogenizeSSE_By41", HomogenizeSSE, {41, 0, 0, 41}, {0.99999994f, 0, 0, 0.99999994f}},
    {"Homogenize_JustAboveTheThreshold",
     Homogenize,
     {1, 2, 3, 0x1.000002p-23f},
     {0x1.fffffcp+22f, 0x1.fffffcp+23f, 0x1.7ffffep+24f, 1}},
    // w at or below 2^-23, negative, zero or NaN: unchanged.
    {"Homogenize_ZeroW", Homogenize, {1, 2, 3, 0}, {1, 2, 3, 0}},
    {"HomogenizeSSE_ZeroW", HomogenizeSSE, {1, 2, 3, 0}, {1, 2, 3, 0}},
    {"Homogenize_NegativeW", Homogenize, {1, 2, 3, -2}, {1, 2, 3, -2}},
    {"HomogenizeSSE_NegativeW", HomogenizeSSE, {1, 2, 3, -2}, {1, 2, 3, -2}},
    {"Homogenize_TinyW", Homogenize, {1, 2, 3, 1e-8f}, {1, 2, 3, 1e-8f}},
    {"HomogenizeSSE_WAtTheThreshold", HomogenizeSSE, {1, 2, 3, 0x1p-23f}, {1, 2, 3, 0x1p-23f}},
    {"Homogenize_NaNW", Homogenize, {1, 2, 3, kNaN}, {1, 2, 3, kNaN}},
    {"HomogenizeSSE_NaNW", HomogenizeSSE, {1, 2, 3, kNaN}, {1, 2, 3, kNaN}},

    {"Transform_Identity", transformByIdentity, {-0.0f, 2, -3, 1}, {0, 2, -3, 1}},
    {"TransformSSE_Identity", transformByIdentitySSE, {-0.0f, 2, -3, 1}, {0, 2, -3, 1}},
    {"Transform_Translation", translate, {1, 2, 3, 1}, {6, 8, 10, 1}},
    {"TransformSSE_Translation", translateSSE, {1, 2, 3, 1}, {6, 8, 10, 1}},
    {"Transform_Counting", transformCounting, {1, 2, 3, 4}, {30, 70, 110, 150}},
    {"TransformSSE_Counting", transformCountingSSE, {1, 2, 3, 4}, {30, 70, 110, 150}},
    // (((0 + 1e20) + 1) - 1e20) + 1 = 1 against (1e20 - 1e20) + (1 + 1) = 2.
    {"Transform_Sum", transformSum, {1e20f, 1, -1e20f, 1}, {1, 1, -1e20f, 1}},
    {"TransformSSE_Sum", transformSumSSE, {1e20f, 1, -1e20f, 1}, {2, 1, -1e20f, 1}},
};
INSTANTIATE_TEST_SUITE_P(VectorBatchTest, BatchRoutineTest, ::testing::ValuesIn(kBatchCases),
                         vor::test::caseName);

TEST(VectorBatchTest, EmptyRangesChangeNothing) {
    const Routine routines[] = {Normalize,     NormalizeSSE, NormalizeFastSSE, Homogenize,
                                HomogenizeSSE, translate,    translateSSE};
    for (Routine routine : routines) {
        AlignedBatch batch(float4(1, 2, 3, 4));
        batch.run(routine, 0);
        for (std::size_t i = 0; i < AlignedBatch::kCapacity; ++i) {
            EXPECT_TRUE(identicalElements(batch.vectors[i], float4(1, 2, 3, 4)));
        }
        EXPECT_TRUE(identicalElements(batch.sentinel(), float4(-7.0f)));
    }
}

TEST(VectorBatchTest, NormalizeFastSSEIsAnEstimate) {
    AlignedBatch batch(float4(3, 0, 4, 0));
    batch.run(NormalizeFastSSE);
    const float bound = 1.5f * 0x1p-12f;
    for (std::size_t i = 0; i < AlignedBatch::kCapacity; ++i) {
        const float4& v = batch.vectors[i];
        EXPECT_NEAR(v[0], 0.6f, 0.6f * bound);
        EXPECT_NEAR(v[2], 0.8f, 0.8f * bound);
        EXPECT_EQ(v[1], 0.0f);
        EXPECT_EQ(v[3], 0.0f);
#if defined(VOR_FORMS_X86)
        // The factor is this processor's estimate itself, with no refinement step.
        const float estimate = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(25.0f)));
        EXPECT_EQ(v[0], 3 * estimate);
        EXPECT_EQ(v[2], 4 * estimate);
#endif
    }
    EXPECT_TRUE(identicalElements(batch.sentinel(), float4(-7.0f)));

    AlignedBatch zero(float4(0.0f));
    zero.run(NormalizeFastSSE, 1);
    for (float c : zero.vectors[0]) {
        EXPECT_TRUE(std::isnan(c)); // 0 times the estimate +inf
    }
}

TEST(VectorBatchTest, NormalizeFastSSEHoldsItsBoundForEveryLength) {
    // ARM's own estimate has about 8 bits: unrefined, it misses the bound by far. The product
    // with the component adds half a unit in the last place.
    const double bound = 1.5 * 0x1p-12 + 0x1p-24;
    double worst = 0;
    for (float x = 0x1p-60f; x < 0x1p60f; x *= 1.0009765625f) {
        AlignedBatch batch(float4(x, 0, 0, 0));
        batch.run(NormalizeFastSSE, 1);
        worst = std::max(worst, std::abs(double(batch.vectors[0][0]) - 1.0));
    }
    EXPECT_LE(worst, bound);
}

TEST(VectorBatchTest, ProcessorOffersSSE2) {
    EXPECT_TRUE(SupportsSSE());
}

// The forms of the SSE routines.

struct FormCase {
    const char* name;
    VectorBatchForm form;
};

void PrintTo(const FormCase& c, std::ostream* os) {
    *os << c.name;
}

const FormCase kForms[] = {{"SSE", VectorBatchForm::SSE},
                           {"AVX2", VectorBatchForm::AVX2},
                           {"NEON", VectorBatchForm::NEON},
                           {"PORTABLE", VectorBatchForm::PORTABLE}};

/// Runs a test with one form forced (skipped where the machine lacks it) and gives the form
/// chosen at first use back afterwards.
class VectorBatchFormTest : public ::testing::TestWithParam<FormCase> {
protected:
    void SetUp() override {
        if (!VOR_private::supportsVectorBatchForm(GetParam().form)) {
            GTEST_SKIP() << GetParam().name << " is not built for or supported on this machine";
        }
        VOR_private::useVectorBatchForm(GetParam().form);
        ASSERT_EQ(vectorBatchForm(), GetParam().form);
    }
    void TearDown() override { VOR_private::useVectorBatchForm(chosen_); }

    /// Runs `routine` on the vectors with `form` in use, then the form under test again.
    static void runIn(VectorBatchForm form, Routine routine, std::vector<float4>& vectors) {
        VOR_private::useVectorBatchForm(form);
        routine(vectors.data(), vectors.data() + vectors.size());
        VOR_private::useVectorBatchForm(GetParam().form);
    }

private:
    const VectorBatchForm chosen_ = vectorBatchForm();
};

/// Every input of the routine table, values around the thresholds, every kind of special
/// component, and ordinary vectors over a wide range of magnitudes.
std::vector<float4> mixedVectors() {
    std::vector<float4> vectors;
    for (const BatchCase& c : kBatchCases) {
        vectors.push_back(c.input);
    }
    const float specials[] = {0.0f,   -0.0f,      kInf,     -kInf,    kNaN,
                              1e-45f, -0x1p-126f, 3e38f,    0x1p-23f, 0x1.000002p-23f,
                              1.0f,   -1.0f,      0x1p-12f, 3.4e-4f,  -2.5f};
    std::mt19937 random(32);
    for (float special : specials) {
        for (int c = 0; c < 4; ++c) {
            float4 v(0.5f, -0.25f, 2.0f, 1.5f);
            v[c] = special;
            vectors.push_back(v);
        }
    }
    for (int i = 0; i < 200; ++i) {
        float4 v;
        for (float& c : v) {
            const int exponent = static_cast<int>(random() % 80) - 40;
            c = std::ldexp(static_cast<float>(random() % 2000000) / 1e6f - 1.0f, exponent);
        }
        vectors.push_back(v);
    }
    return vectors;
}

/// A matrix of values of several magnitudes and both signs.
void transformByMixedMatrixSSE(float4* f, const float4* l) {
    float4x4 m = countingMatrix();
    m(1, 1) = -3.0f;
    m(3, 0) = 1e-3f;
    TransformSSE(m, f, l);
}

struct SSERoutine {
    const char* name;
    Routine routine;
    bool estimate; ///< NormalizeFastSSE: the portable form computes 1 / sqrt(s) exactly
};
const SSERoutine kSSERoutines[] = {{"NormalizeSSE", NormalizeSSE, false},
                                   {"NormalizeFastSSE", NormalizeFastSSE, true},
                                   {"HomogenizeSSE", HomogenizeSSE, false},
                                   {"TransformSSE", transformByMixedMatrixSSE, false}};

/// The form whose bits a form must give: the portable one; for NormalizeFastSSE under AVX2 the
/// SSE form, whose estimate instruction it uses lane by lane; none for the other estimates.
bool referenceFor(VectorBatchForm form, const SSERoutine& r, VectorBatchForm& reference) {
    if (!r.estimate) {
        reference = VectorBatchForm::PORTABLE;
        return true;
    }
    reference = VectorBatchForm::SSE;
    return form == VectorBatchForm::AVX2;
}

// Whole blocks, the rest after them and every position within a block: the mixed vectors at
// every shift, and ranges of every length up to beyond two blocks at both halves of 32 bytes.
TEST_P(VectorBatchFormTest, EveryRangeGivesTheReferenceFormsBits) {
    const std::vector<float4> mixed = mixedVectors();
    for (const SSERoutine& r : kSSERoutines) {
        VectorBatchForm reference;
        if (!referenceFor(GetParam().form, r, reference)) {
            continue;
        }
        for (std::size_t shift = 0; shift < 8; ++shift) {
            std::vector<float4> in(mixed.begin() + shift, mixed.end());
            std::vector<float4> expected = in, actual = in;
            runIn(reference, r.routine, expected);
            r.routine(actual.data(), actual.data() + actual.size());
            for (std::size_t i = 0; i < in.size(); ++i) {
                ASSERT_TRUE(identicalElements(actual[i], expected[i]))
                    << r.name << " of " << in[i] << ", vector " << i << " shifted by " << shift;
            }
        }
        for (std::size_t start = 0; start < 2; ++start) {
            for (std::size_t n = 0; n < 20; ++n) {
                alignas(32) float4 buffer[24];
                std::copy(mixed.begin() + n, mixed.begin() + n + 24, buffer);
                std::vector<float4> expected(buffer + start, buffer + start + n);
                runIn(reference, r.routine, expected);
                r.routine(buffer + start, buffer + start + n);
                for (std::size_t i = 0; i < 24; ++i) {
                    const bool inRange = i >= start && i < start + n;
                    ASSERT_TRUE(
                        identicalElements(buffer[i], inRange ? expected[i - start] : mixed[n + i]))
                        << r.name << ": vector " << i << " of a range of " << n << " at " << start;
                }
            }
        }
    }
}

TEST_P(VectorBatchFormTest, TransformReadsTheMatrixBeforeTheFirstVector) {
    // A range of five vectors (an odd count leaves a last single one) whose last four hold the
    // matrix.
    struct alignas(16) Range {
        float4 first;
        float4x4 m;
    } range = {float4(1, 2, 3, 4), countingMatrix()};
    static_assert(sizeof(Range) == 5 * sizeof(float4));
    float4 expected[5] = {range.first};
    for (int i = 0; i < 4; ++i) {
        std::copy(&range.m(i, 0), &range.m(i, 0) + 4, expected[i + 1].begin());
    }
    TransformSSE(countingMatrix(), expected, expected + 5);
    TransformSSE(range.m, &range.first, &range.first + 5);
    float actual[20];
    std::memcpy(actual, &range, sizeof actual);
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(vor::test::identical(actual[i], expected[i / 4][i % 4])) << "element " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, VectorBatchFormTest, ::testing::ValuesIn(kForms),
                         vor::test::caseName);

TEST(VectorBatchFormChoiceTest, EachFormHasItsName) {
    EXPECT_STREQ(vectorBatchFormName(VectorBatchForm::SSE), "SSE");
    EXPECT_STREQ(vectorBatchFormName(VectorBatchForm::AVX2), "AVX2");
    EXPECT_STREQ(vectorBatchFormName(VectorBatchForm::NEON), "NEON");
    EXPECT_STREQ(vectorBatchFormName(VectorBatchForm::PORTABLE), "portable");
    EXPECT_STREQ(vectorBatchFormName(static_cast<VectorBatchForm>(4)), "unknown");
    EXPECT_STREQ(vectorBatchFormName(static_cast<VectorBatchForm>(-1)), "unknown");
}

TEST(VectorBatchFormChoiceTest, BuildsItsProcessorsFormsAndRefusesOthers) {
    const VectorBatchForm chosen = vectorBatchForm();
    for (VectorBatchForm form :
         {VectorBatchForm::SSE, VectorBatchForm::AVX2, VectorBatchForm::NEON,
          static_cast<VectorBatchForm>(4), static_cast<VectorBatchForm>(-1)}) {
        if (VOR_private::supportsVectorBatchForm(form)) {
            continue;
        }
        EXPECT_TRUE(vor::test::throws<ParameterException>(
            [form] { VOR_private::useVectorBatchForm(form); }, "core/math/VectorBatch.cpp",
            "supportsVectorBatchForm(form)"))
            << "form " << static_cast<int>(form);
        EXPECT_EQ(vectorBatchForm(), chosen);
    }
    EXPECT_TRUE(VOR_private::supportsVectorBatchForm(VectorBatchForm::PORTABLE));
    const bool sse = VOR_private::supportsVectorBatchForm(VectorBatchForm::SSE);
    const bool neon = VOR_private::supportsVectorBatchForm(VectorBatchForm::NEON);
#if defined(VOR_FORMS_X86)
    EXPECT_TRUE(sse);
    EXPECT_FALSE(neon);
    EXPECT_EQ(VOR_private::supportsVectorBatchForm(VectorBatchForm::AVX2),
              vor::test::reportedFeatures().avx2);
#elif defined(VOR_FORMS_ARM)
    EXPECT_FALSE(sse);
    EXPECT_TRUE(neon) << "NEON is part of aarch64: no detection";
    EXPECT_FALSE(VOR_private::supportsVectorBatchForm(VectorBatchForm::AVX2));
#else
    EXPECT_FALSE(sse || neon) << "a build with the portable forms only";
    EXPECT_FALSE(VOR_private::supportsVectorBatchForm(VectorBatchForm::AVX2));
    EXPECT_EQ(vectorBatchForm(), VectorBatchForm::PORTABLE);
#endif
}

// Needs a process in which no SSE routine has run yet: natively CTest runs every test alone, a
// cross build runs this suite in a process of its own (see CMakeLists.txt).
TEST(VectorBatchFormFreshProcessTest, TheFirstCallChoosesTheFastestSupportedForm) {
    if (::testing::UnitTest::GetInstance()->test_to_run_count() != 1) {
        GTEST_SKIP() << "needs a process of its own: run it alone with --gtest_filter";
    }
    VectorBatchForm fastest = VectorBatchForm::PORTABLE;
    for (VectorBatchForm form :
         {VectorBatchForm::NEON, VectorBatchForm::SSE, VectorBatchForm::AVX2}) {
        if (VOR_private::supportsVectorBatchForm(form)) {
            fastest = form;
        }
    }
    // Several threads call at once as the first use; all must end up with the fastest form.
    std::atomic<int> right{0};
    vor::test::onThreads(4, [&](int) {
        alignas(16) float4 vectors[9];
        std::fill(vectors, vectors + 9, float4(2, 4, 6, 2));
        HomogenizeSSE(vectors, vectors + 9);
        if (vectorBatchForm() == fastest && vectors[8] == float4(1, 2, 3, 1)) {
            ++right;
        }
    });
    EXPECT_EQ(right, 4);
}

} // namespace
