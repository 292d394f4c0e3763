#include <vor/core/math/VectorBatch.h>

#include "Builders.h"
#include "CaseName.h"
#include "FloatBits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>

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

// The estimate of an infinite squared length is 0, so the vector becomes zero on every form, not
// NaN as a refinement of the estimate would make it.
TEST(VectorBatchTest, NormalizeFastSSEOfAnOverflowingLengthIsZero) {
    AlignedBatch batch(float4(1e20f, 0, 0, 0));
    batch.run(NormalizeFastSSE, 1);
    EXPECT_TRUE(identicalElements(batch.vectors[0], float4(0, 0, 0, 0)));
}

// The matrix is read before the first vector is written: a matrix's own rows, transformed in
// place, are transformed by the matrix as it was.
TEST(VectorBatchTest, TransformSSEOfTheMatrixsOwnRowsUsesTheMatrixAsItWas) {
    alignas(16) float4x4 m = countingMatrix();
    float4* const rows = reinterpret_cast<float4*>(m.begin());
    AlignedBatch expected(float4(0.0f));
    std::copy(rows, rows + 4, expected.vectors);
    expected.run(transformCountingSSE);
    TransformSSE(m, rows, rows + 4);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(identicalElements(rows[i], expected.vectors[i])) << "row " << i;
    }
}

TEST(VectorBatchTest, ProcessorOffersSSE2) {
    EXPECT_TRUE(SupportsSSE());
}

} // namespace
