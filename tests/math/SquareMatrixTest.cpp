/*
 * Pins down the square float matrices at compile time and at run time. The static assertions
 * settle layout, constants and which operators exist, so a forbidden expression is tested by
 * asking whether its type can be formed. The tests then build small matrices whose results can be
 * worked out by hand and compare whole values with ==, turning to identicalElements where the sign
 * of a zero or a NaN matters, since == cannot tell those.
 */
#include <vor/core/math/SquareMatrix.h>

#include "Builders.h"
#include "FloatBits.h"
#include "Offers.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <limits>
#include <sstream>
#include <type_traits>

namespace {

using namespace VOR;
using vor::test::identicalElements;
using vor::test::Offers;

using vor::test::countingMatrix;
using vor::test::kNaN;
using vor::test::matrix;

static_assert(float2x2::rows == 2 && float3x3::columns == 3 && float4x4::size == 16);
static_assert(sizeof(float3x3) == 9 * sizeof(float) && std::is_trivially_copyable_v<float4x4>);
static_assert(!std::is_convertible_v<float, float2x2>);

// These aliases name the type of one expression each, for Offers to ask whether it can be formed
// for a given M. declval supplies the operands without constructing them, so nothing is evaluated
// and an absent operator gives false instead of a compile error.
template <typename M>
using MatrixProduct = decltype(std::declval<M>() * std::declval<M>());
template <typename M>
using ScaledLeft = decltype(1.0f * std::declval<M>());
template <typename M>
using ScaledRight = decltype(std::declval<M>() * 1.0f);
template <typename M>
using Quotient = decltype(std::declval<M>() / std::declval<M>());
template <typename M>
using Negated = decltype(-std::declval<M>());
template <typename M>
using TimesFloat2 = decltype(std::declval<M>() * std::declval<float2>());
template <typename M>
using Float2Times = decltype(std::declval<float2>() * std::declval<M>());
template <typename M>
using SumWithFloat2x2 = decltype(std::declval<M>() + std::declval<float2x2>());

// A matrix scales from the left only, acts on its own vector from the left only, and has no
// division, negation or mixed-size operation.
static_assert(Offers<MatrixProduct, float3x3>::value && Offers<ScaledLeft, float3x3>::value &&
              !Offers<ScaledRight, float3x3>::value && !Offers<Quotient, float3x3>::value &&
              !Offers<Negated, float3x3>::value);
static_assert(Offers<TimesFloat2, float2x2>::value && !Offers<TimesFloat2, float3x3>::value &&
              !Offers<Float2Times, float2x2>::value);
static_assert(Offers<SumWithFloat2x2, float2x2>::value &&
              !Offers<SumWithFloat2x2, float3x3>::value);

TEST(SquareMatrixTest, ShapeConstantsAreLibraryData) {
    // Taking an address needs the constant to exist as an object, which reading its value in the
    // static assertions does not: without a definition this would fail to link.
    const std::size_t* constants[] = {&float2x2::rows, &float2x2::columns, &float2x2::size,
                                      &float3x3::rows, &float3x3::columns, &float3x3::size,
                                      &float4x4::rows, &float4x4::columns, &float4x4::size};
    const std::size_t expected[] = {2, 2, 4, 3, 3, 9, 4, 4, 16};
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(*constants[i], expected[i]);
    }
}

TEST(SquareMatrixTest, DefaultIsIdentityAndOneValueFillsEveryElement) {
    const float3x3 identity;
    for (std::size_t r = 0; r < 3; ++r) {
        for (std::size_t c = 0; c < 3; ++c) {
            EXPECT_EQ(identity(r, c), r == c ? 1.0f : 0.0f);
        }
    }
    for (float e : float3x3(0.0f)) {
        EXPECT_EQ(e, 0.0f);
    }
    const float2x2 twos(2.0f);
    EXPECT_EQ(twos.end() - twos.begin(), 4);
    for (float e : twos) {
        EXPECT_EQ(e, 2.0f);
    }
}

TEST(SquareMatrixTest, StoresRowMajor) {
    float3x3 m(0.0f);
    m(0, 1) = 5;
    m(2, 0) = 7;
    // Element (r, c) sits at r * 3 + c: (0, 1) at 1, (2, 0) at 6 and (1, 2) at 5.
    EXPECT_EQ(m.begin()[1], 5.0f);
    EXPECT_EQ(m.begin()[6], 7.0f);
    EXPECT_EQ(&m(1, 2), m.begin() + 5);
}

TEST(SquareMatrixTest, ComparesElementsInRowMajorOrder) {
    float2x2 a(1.0f);
    float2x2 b(1.0f);
    b(1, 0) = 2;
    // The first difference is at index 2, where 1 < 2.
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_NE(a, b);
    b(0, 1) = 0; // an earlier element now decides
    EXPECT_TRUE(b < a);
    EXPECT_FALSE(a < a);

    EXPECT_EQ(matrix(0.0f, 1, 1, 1), matrix(-0.0f, 1, 1, 1));
    const float2x2 withNaN = matrix(1, kNaN, 1, 1);
    EXPECT_FALSE(withNaN == withNaN);
    EXPECT_TRUE(withNaN != withNaN);
    // NaN is neither less nor greater than NaN, so index 1 counts as a tie and index 2 decides
    // with 1 < 2.
    EXPECT_TRUE(matrix(1, kNaN, 1, 1) < matrix(1, kNaN, 2, 1));
}

TEST(SquareMatrixTest, SumsDifferencesAndScalingWorkElementWise) {
    const float2x2 a = matrix(1, 2, 3, 4);
    const float2x2 b = matrix(0.5f, -2, 0, 8);
    EXPECT_EQ(a + b, matrix(1.5f, 0, 3, 12));
    EXPECT_EQ(a - b, matrix(0.5f, 4, 3, -4));
    EXPECT_EQ(2.0f * a, matrix(2, 4, 6, 8));
    float2x2 c = a;
    EXPECT_EQ(&(c += b), &c);
    EXPECT_EQ(c, a + b);
    EXPECT_EQ(&(c -= b), &c);
    EXPECT_EQ(c, a);
    EXPECT_EQ(&(c *= -1.0f), &c);
    EXPECT_EQ(c, matrix(-1, -2, -3, -4));
    // Scaling by zero is still a multiplication: -1 gives -0 and NaN stays NaN, which filling with
    // zeros would lose.
    EXPECT_TRUE(identicalElements(0.0f * matrix(-1, 1, 0, kNaN), matrix(-0.0f, 0, 0, kNaN)));
}

TEST(SquareMatrixTest, MultipliesRowsByColumns) {
    const float2x2 a = matrix(1, 2, 3, 4);
    const float2x2 b = matrix(5, 6, 7, 8);
    EXPECT_EQ(a * b, matrix(19, 22, 43, 50));
    EXPECT_EQ(b * a, matrix(23, 34, 31, 46));

    float2x2 m = a;
    EXPECT_EQ(&(m *= b), &m);
    EXPECT_EQ(m, matrix(19, 22, 43, 50));
    m = a;
    m *= m; // the product must not read elements it has already overwritten
    // Reading the overwritten 7 for the second element would give 7 * 2 + 2 * 4 = 22 instead of 1
    // * 2 + 2 * 4 = 10.
    EXPECT_EQ(m, matrix(7, 10, 15, 22));

    const float4x4 counting = countingMatrix();
    float4x4 square = counting;
    square *= square;
    EXPECT_EQ(square, counting * counting);
    // Row (1, 2, 3, 4) times column (1, 5, 9, 13): 1 + 10 + 27 + 52.
    EXPECT_EQ(square(0, 0), 90.0f);
    EXPECT_EQ(square(3, 3), 600.0f);
    EXPECT_EQ(counting * float4x4(), counting);
    EXPECT_EQ(float4x4() * counting, counting);
}

TEST(SquareMatrixTest, AppliesToColumnVectors) {
    EXPECT_EQ(matrix(0, -1, 1, 0) * float2(1, 0), float2(0, 1));
    EXPECT_EQ(countingMatrix() * float4(1, 0, 0, 0), float4(1, 5, 9, 13));
    // In A * B applied to v, B acts first.
    const float2x2 quarterTurn = matrix(0, -1, 1, 0);
    // (1, 0) stretches to (2, 0) and turns to (0, 2); turned first it is (0, 1), which a stretch
    // in x leaves alone.
    const float2x2 stretchX = matrix(2, 0, 0, 1);
    EXPECT_EQ((quarterTurn * stretchX) * float2(1, 0), float2(0, 2));
    EXPECT_EQ((stretchX * quarterTurn) * float2(1, 0), float2(0, 1));
}

TEST(SquareMatrixTest, ProductsSumFromPositiveZeroInColumnOrder) {
    // Identity times a vector gives its values back, but -0 turns into +0.
    EXPECT_TRUE(identicalElements(float3x3() * float3(-0.0f, 2, -3), float3(0.0f, 2, -3)));
    // ((0 + 1e20) + 1) - 1e20 is 0; any other order gives 1.
    float3x3 m(1.0f);
    EXPECT_EQ((m * float3(1e20f, 1, -1e20f))[0], 0.0f);
    // The first row of left meets a column of ones, so the matrix product has to add the same
    // three terms in the same order.
    float3x3 left(0.0f);
    left(0, 0) = 1e20f;
    left(0, 1) = 1;
    left(0, 2) = -1e20f;
    EXPECT_EQ((left * m)(0, 1), 0.0f);
}

TEST(SquareMatrixTest, TextFormListsRows) {
    std::ostringstream os;
    os << float2x2() << '|' << float3x3() << '|' << std::setprecision(2) << matrix(1.23f, 0, 0, -3);
    EXPECT_EQ(os.str(), "[ [1, 0], [0, 1] ]|[ [1, 0, 0], [0, 1, 0], [0, 0, 1] ]|"
                        "[ [1.2, 0], [0, -3] ]");
}

} // namespace
