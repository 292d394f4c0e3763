/*
 * Compile-time and run-time tests of the square matrix types float2x2, float3x3 and float4x4:
 * which operators exist, how elements are stored, and the exact results of arithmetic, products,
 * text output, transpose and determinant. The inverse is tested three ways: on a table of chosen
 * matrices, on random ones, and by a digest of its bits. The first two compare m * inverse with
 * the identity, within a bound that grows with the condition number; that number comes from a
 * separate elimination in double precision. The random tests draw from a fixed generator, so the
 * matrices are the same on every run, and the digest test depends on that.
 */
#include <vor/core/math/SquareMatrix.h>

#include "Builders.h"
#include "CaseName.h"
#include "FloatBits.h"
#include "Offers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <optional>
#include <ostream>
#include <sstream>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using namespace VOR;
using vor::test::bitsOf;
using vor::test::identicalElements;
using vor::test::Offers;

using vor::test::countingMatrix;
using vor::test::kNaN;
using vor::test::matrix;

static_assert(float2x2::rows == 2 && float3x3::columns == 3 && float4x4::size == 16);
// Nine floats with no padding, and copyable as raw bytes.
static_assert(sizeof(float3x3) == 9 * sizeof(float) && std::is_trivially_copyable_v<float4x4>);
// The constructor that fills a matrix from one value has to be explicit, or a stray float could
// turn into a matrix unnoticed.
static_assert(!std::is_convertible_v<float, float2x2>);

// Each alias names the type of one expression. For an M without that operator, naming it is a
// substitution failure instead of a compile error, which lets a static_assert state that an
// operator is absent.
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
// The positive half matters too: an alias that could not compile for any type would satisfy the
// negated check on its own.
static_assert(Offers<SumWithFloat2x2, float2x2>::value &&
              !Offers<SumWithFloat2x2, float3x3>::value);

// Taking the addresses needs the constants to exist as objects at link time, which the
// static_asserts on their values do not show.
TEST(SquareMatrixTest, ShapeConstantsAreLibraryData) {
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
    // The temporary matrix is bound to the loop's range and so lives until the loop ends.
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
    EXPECT_EQ(m.begin()[1], 5.0f);
    // Element (2, 0) of three columns sits at 2 * 3 + 0 = 6, and (1, 2) below at 1 * 3 + 2 = 5.
    EXPECT_EQ(m.begin()[6], 7.0f);
    EXPECT_EQ(&m(1, 2), m.begin() + 5);
}

TEST(SquareMatrixTest, ComparesElementsInRowMajorOrder) {
    float2x2 a(1.0f);
    float2x2 b(1.0f);
    // b is now 1, 1, 2, 1 against four ones, so the third element decides.
    b(1, 0) = 2;
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_NE(a, b);
    b(0, 1) = 0; // an earlier element now decides
    EXPECT_TRUE(b < a);
    EXPECT_FALSE(a < a);

    // Equality follows float comparison and not bits: zeros of both signs are equal, and a NaN
    // makes a matrix unequal even to itself.
    EXPECT_EQ(matrix(0.0f, 1, 1, 1), matrix(-0.0f, 1, 1, 1));
    const float2x2 withNaN = matrix(1, kNaN, 1, 1);
    EXPECT_FALSE(withNaN == withNaN);
    EXPECT_TRUE(withNaN != withNaN);
    // Neither NaN is less than the other, so the comparison passes over that pair and the third
    // elements, 1 and 2, decide.
    EXPECT_TRUE(matrix(1, kNaN, 1, 1) < matrix(1, kNaN, 2, 1));
}

TEST(SquareMatrixTest, SumsDifferencesAndScalingWorkElementWise) {
    const float2x2 a = matrix(1, 2, 3, 4);
    const float2x2 b = matrix(0.5f, -2, 0, 8);
    EXPECT_EQ(a + b, matrix(1.5f, 0, 3, 12));
    EXPECT_EQ(a - b, matrix(0.5f, 4, 3, -4));
    EXPECT_EQ(2.0f * a, matrix(2, 4, 6, 8));
    float2x2 c = a;
    // Comparing addresses shows that the compound operators return the matrix itself and not a
    // copy.
    EXPECT_EQ(&(c += b), &c);
    EXPECT_EQ(c, a + b);
    EXPECT_EQ(&(c -= b), &c);
    // Undoing the sum gives a back exactly because these small values and their sums have no
    // rounding in float.
    EXPECT_EQ(c, a);
    EXPECT_EQ(&(c *= -1.0f), &c);
    EXPECT_EQ(c, matrix(-1, -2, -3, -4));
    // 0 * -1 is -0 and 0 * NaN is NaN. Plain == would miss the sign of the zero and would fail on
    // the NaN, hence the comparison by identicalElements.
    EXPECT_TRUE(identicalElements(0.0f * matrix(-1, 1, 0, kNaN), matrix(-0.0f, 0, 0, kNaN)));
}

TEST(SquareMatrixTest, MultipliesRowsByColumns) {
    const float2x2 a = matrix(1, 2, 3, 4);
    const float2x2 b = matrix(5, 6, 7, 8);
    // The first element is 1 * 5 + 2 * 7 = 19; in the other order it is 5 * 1 + 6 * 3 = 23, so
    // swapped operands are noticed.
    EXPECT_EQ(a * b, matrix(19, 22, 43, 50));
    EXPECT_EQ(b * a, matrix(23, 34, 31, 46));

    float2x2 m = a;
    EXPECT_EQ(&(m *= b), &m);
    EXPECT_EQ(m, matrix(19, 22, 43, 50));
    m = a;
    m *= m; // the product must not read elements it has already overwritten
    // If the product were written in place, the 7 stored at (0, 0) would be read again for (0, 1),
    // giving 7 * 2 + 2 * 4 = 22 instead of 10.
    EXPECT_EQ(m, matrix(7, 10, 15, 22));

    const float4x4 counting = countingMatrix();
    float4x4 square = counting;
    square *= square;
    EXPECT_EQ(square, counting * counting);
    // Row 1, 2, 3, 4 times column 1, 5, 9, 13 is 1 + 10 + 27 + 52 = 90.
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
    const float2x2 stretchX = matrix(2, 0, 0, 1);
    // The stretch takes (1, 0) to (2, 0) and the turn takes that to (0, 2). In the other order the
    // turn gives (0, 1), which a stretch along x leaves alone.
    EXPECT_EQ((quarterTurn * stretchX) * float2(1, 0), float2(0, 2));
    EXPECT_EQ((stretchX * quarterTurn) * float2(1, 0), float2(0, 1));
}

TEST(SquareMatrixTest, ProductsSumFromPositiveZeroInColumnOrder) {
    // Identity times a vector gives its values back, but -0 turns into +0.
    EXPECT_TRUE(identicalElements(float3x3() * float3(-0.0f, 2, -3), float3(0.0f, 2, -3)));
    // ((0 + 1e20) + 1) - 1e20 is 0; any other order gives 1.
    float3x3 m(1.0f);
    // Floats near 1e20 are 2^43 apart, so the 1 is lost when it is added to 1e20, and subtracting
    // 1e20 then leaves 0.
    EXPECT_EQ((m * float3(1e20f, 1, -1e20f))[0], 0.0f);
    float3x3 left(0.0f);
    left(0, 0) = 1e20f;
    left(0, 1) = 1;
    left(0, 2) = -1e20f;
    // Row 0 of left times a column of ones is the same sum, so the matrix product is held to the
    // same order as the matrix-vector product.
    EXPECT_EQ((left * m)(0, 1), 0.0f);
}

TEST(SquareMatrixTest, TextFormListsRows) {
    std::ostringstream os;
    // The precision stays set on the stream, so the matrix that needs it comes last; 1.23 printed
    // as 1.2 shows that elements follow the stream's format.
    os << float2x2() << '|' << float3x3() << '|' << std::setprecision(2) << matrix(1.23f, 0, 0, -3);
    EXPECT_EQ(os.str(), "[ [1, 0], [0, 1] ]|[ [1, 0, 0], [0, 1, 0], [0, 0, 1] ]|"
                        "[ [1.2, 0], [0, -3] ]");
}

// Builds a matrix from row-major elements. N cannot be deduced from a vector and has to be given.
// The list must hold N * N elements: a longer one would be written past the end of the matrix, and
// after a shorter one the rest would keep the identity's values.
template <std::size_t N>
SquareMatrix<N> fromRows(const std::vector<float>& elements) {
    SquareMatrix<N> m;
    std::copy(elements.begin(), elements.end(), m.begin());
    return m;
}

// Uses the first N * N elements of the counting matrix, for N = 2 the values 1, 2, 3, 4. They all
// differ, so an element that ends up in the wrong place cannot go unnoticed.
template <std::size_t N>
void expectTransposed() {
    const float4x4 counting = countingMatrix();
    const SquareMatrix<N> m =
        fromRows<N>(std::vector<float>(counting.begin(), counting.begin() + N * N));
    const SquareMatrix<N> t = transpose(m);
    for (std::size_t r = 0; r < N; ++r) {
        for (std::size_t c = 0; c < N; ++c) {
            EXPECT_EQ(t(c, r), m(r, c)) << N << "x" << N << " (" << r << ", " << c << ")";
        }
    }
}

TEST(SquareMatrixTest, TransposeSwapsRowsAndColumns) {
    expectTransposed<2>();
    expectTransposed<3>();
    expectTransposed<4>();
}

TEST(SquareMatrixTest, DeterminantsOfIntegerMatricesAreExact) {
    // Exact comparison is fair here because the elements are small integers or halves, whose
    // products and sums float holds without rounding.
    EXPECT_EQ(determinant(matrix(1, 2, 3, 4)), -2.0f);
    EXPECT_EQ(determinant(fromRows<3>({2, 3, 1, 1, 2, 1, 1, 1, 1})), 1.0f);
    EXPECT_EQ(determinant(fromRows<3>({0, 1, 0, 1, 0, 0, 0, 0, 1})), -1.0f); // rows swapped
    // Upper triangular, so the determinant is the product of the diagonal: 2 * 4 * 0.5 * 1 = 4.
    EXPECT_EQ(determinant(fromRows<4>({2, 0, 0, 8, 0, 4, 0, 8, 0, 0, 0.5f, 1, 0, 0, 0, 1})), 4.0f);
    // The one nonzero product is 3 * 2 * 5 * 7 = 210. Reversing four rows takes two swaps, so the
    // sign stays positive.
    EXPECT_EQ(determinant(fromRows<4>({0, 0, 0, 3, 0, 0, 2, 0, 0, 5, 0, 0, 7, 0, 0, 0})), 210.0f);
    EXPECT_EQ(determinant(fromRows<4>({1, 2, 0, 1, 3, 1, 2, 0, 0, 4, 1, 2, 1, 0, 3, 1})), -20.0f);
    // The rows grow by equal steps, so they are linearly dependent and the determinant is zero.
    EXPECT_EQ(determinant(countingMatrix()), 0.0f);
    EXPECT_EQ(determinant(float3x3()), 1.0f);
}

/// The inverse in double precision by Gauss-Jordan elimination with partial pivoting, and the
/// condition number in the maximum-row-sum norm that goes with it.
struct Reference {
    // N * N elements in row-major order.
    std::vector<double> inverse;
    // The norm of the matrix times the norm of its inverse: 1 for the identity, and larger the
    // closer a matrix is to singular.
    double condition;
};

// Row operations that turn a into the identity are applied to inv as well, which starts as the
// identity and ends as the inverse. The matrix must be invertible: a singular one can lead to a
// zero pivot and a division by it. The callers make sure of that by first asserting that
// inverse(m) returned a value.
template <std::size_t N>
Reference reference(const SquareMatrix<N>& m) {
    std::vector<double> a(m.begin(), m.end()), inv(N * N, 0.0);
    for (std::size_t i = 0; i < N; ++i) {
        inv[i * N + i] = 1;
    }
    for (std::size_t col = 0; col < N; ++col) {
        // Takes the row with the largest element in this column, looking only at rows not yet used
        // as pivots. Swap3, whose first element is 0, could not be divided through without this,
        // and large pivots keep rounding errors small.
        std::size_t pivot = col;
        for (std::size_t r = col + 1; r < N; ++r) {
            if (std::abs(a[r * N + col]) > std::abs(a[pivot * N + col])) {
                pivot = r;
            }
        }
        // When the pivot is already in place this swaps the row with itself and changes nothing.
        for (std::size_t c = 0; c < N; ++c) {
            std::swap(a[col * N + c], a[pivot * N + c]);
            std::swap(inv[col * N + c], inv[pivot * N + c]);
        }
        // Copied before the loop, because dividing the row sets this very element to 1 and the
        // remaining columns would then be divided by 1.
        const double p = a[col * N + col];
        for (std::size_t c = 0; c < N; ++c) {
            a[col * N + c] /= p;
            inv[col * N + c] /= p;
        }
        for (std::size_t r = 0; r < N; ++r) {
            // A copy for the same reason: the subtraction clears this element at c == col, while
            // later columns and inv still need the factor.
            const double f = a[r * N + col];
            // The pivot row is left out, since subtracting it from itself would wipe it. Rows
            // above the pivot are cleared too, so no back substitution follows.
            if (r != col && f != 0) {
                for (std::size_t c = 0; c < N; ++c) {
                    a[r * N + c] -= f * a[col * N + c];
                    inv[r * N + c] -= f * inv[col * N + c];
                }
            }
        }
    }
    // Generic because it is called with the matrix's float elements and with the vector of
    // doubles. Widening before the sum keeps float rounding out of the norm.
    const auto rowSumNorm = [](const auto& elements) {
        double norm = 0;
        for (std::size_t r = 0; r < N; ++r) {
            double sum = 0;
            for (std::size_t c = 0; c < N; ++c) {
                sum += std::abs(double(elements[r * N + c]));
            }
            norm = std::max(norm, sum);
        }
        return norm;
    };
    return {inv, rowSumNorm(m.begin()) * rowSumNorm(inv)};
}

/// The largest distance of an element of m * inverse from the identity's, with the library's
/// own product.
template <std::size_t N>
double residual(const SquareMatrix<N>& m, const SquareMatrix<N>& inverse) {
    // This product is rounded in float, so the residual holds its rounding errors as well as those
    // of the inverse, and the bound has to cover both.
    const SquareMatrix<N> product = m * inverse;
    double worst = 0;
    for (std::size_t r = 0; r < N; ++r) {
        for (std::size_t c = 0; c < N; ++c) {
            worst = std::max(worst, std::abs(double(product(r, c)) - (r == c ? 1.0 : 0.0)));
        }
    }
    return worst;
}

/// The documented accuracy for a condition number.
double residualBound(double condition) {
    // 2^-21 is four times the float epsilon of 2^-23. Condition 1 allows about 4.8e-7, condition
    // 1000 about 4.8e-4.
    return condition * 0x1p-21;
}

enum class Expect {
    None,   ///< no inverse
    Exact,  ///< the exact inverse, element for element
    Bounded ///< within the documented accuracy
};

struct InverseCase {
    const char* name;
    std::vector<float> rows; ///< 4, 9 or 16 elements in row-major order
    Expect expect;
};

// GoogleTest prints a parameter with this operator, so a failure shows the case's name instead of
// its raw bytes.
std::ostream& operator<<(std::ostream& os, const InverseCase& c) {
    return os << c.name;
}

// Checks one case against the double-precision reference. Exact cases have to match it element by
// element and also meet the bound; Bounded ones need only finite elements and the bound.
template <std::size_t N>
void checkInverse(const InverseCase& c) {
    const SquareMatrix<N> m = fromRows<N>(c.rows);
    const std::optional<SquareMatrix<N>> inv = inverse(m);
    if (c.expect == Expect::None) {
        // The streamed *inv is evaluated only if the check fails, which is when there is a value
        // to print.
        EXPECT_FALSE(inv.has_value()) << *inv;
        return;
    }
    // Leaves the function on failure, so the code below neither reads an empty optional nor asks
    // for the reference of a matrix without an inverse.
    ASSERT_TRUE(inv.has_value()) << "determinant " << determinant(m);
    const Reference ref = reference(m);
    for (std::size_t i = 0; i < N * N; ++i) {
        EXPECT_TRUE(std::isfinite(inv->begin()[i]));
        if (c.expect == Expect::Exact) {
            // The reference is rounded to float before the comparison, and zeros of either sign
            // count as equal.
            EXPECT_EQ(inv->begin()[i], static_cast<float>(ref.inverse[i])) << "element " << i;
        }
    }
    EXPECT_LE(residual(m, *inv), residualBound(ref.condition)) << "condition " << ref.condition;
}

class InverseTest : public ::testing::TestWithParam<InverseCase> {};

TEST_P(InverseTest, IsTheInverseOrNone) {
    const InverseCase& c = GetParam();
    // The size is a template argument, so the number of elements known at run time has to select
    // one of three instantiations. Any count other than 4 or 9 is taken as a 4x4 matrix.
    switch (c.rows.size()) {
    case 4:
        return checkInverse<2>(c);
    case 9:
        return checkInverse<3>(c);
    default:
        return checkInverse<4>(c);
    }
}

// The square, 1e40, is above the largest float of about 3.4e38.
const float kHuge = 1e20f;
// The square, 1e-40, is below the smallest normal float of about 1.2e-38.
const float kTiny = 1e-20f;
// In NearlySingular2, 4 + 2^-21 is the next float after 4. The determinant is 2^-21, and the
// inverse has the elements 2^23 + 1, -2^22, -2^22 and 2^21, all of which float holds exactly, so
// the case can be Exact. In InverseOverflows the determinant is about 1e-40 and its reciprocal,
// 1e40, is out of float's range; no inverse is expected, although 1e30 and 1e10 would fit.
// NearlySingular3 likewise uses the next float after 9, for a determinant of -3 * 2^-20.
const InverseCase kInverseCases[] = {
    {"Identity2", {1, 0, 0, 1}, Expect::Exact},
    {"QuarterTurn", {0, -1, 1, 0}, Expect::Exact},
    {"NearlySingular2", {1, 2, 2, 4 + 0x1p-21f}, Expect::Exact}, // determinant 2^-21
    {"Singular2", {1, 2, 2, 4}, Expect::None},
    {"Zero2", {0, 0, 0, 0}, Expect::None},
    {"DeterminantOverflows", {kHuge, 0, 0, kHuge}, Expect::None}, // else a zero "inverse"
    {"InverseOverflows", {1e-30f, 0, 0, 1e-10f}, Expect::None},   // determinant 1e-40
    {"NaNElement", {1, 0, kNaN, 1}, Expect::None},
    {"InfiniteElement", {1, 0, vor::test::kInf, 1}, Expect::None},

    {"Identity3", {1, 0, 0, 0, 1, 0, 0, 0, 1}, Expect::Exact},
    {"Unimodular3", {2, 3, 1, 1, 2, 1, 1, 1, 1}, Expect::Exact},
    {"Swap3", {0, 1, 0, 1, 0, 0, 0, 0, 1}, Expect::Exact},
    {"Hilbert3",
     {1, 1 / 2.f, 1 / 3.f, 1 / 2.f, 1 / 3.f, 1 / 4.f, 1 / 3.f, 1 / 4.f, 1 / 5.f},
     Expect::Bounded},
    {"NearlySingular3", {1, 2, 3, 4, 5, 6, 7, 8, 9 + 0x1p-20f}, Expect::Bounded},
    {"Singular3", {1, 2, 3, 4, 5, 6, 7, 8, 9}, Expect::None},
    {"ZeroRow3", {1, 2, 3, 0, 0, 0, 7, 8, 9}, Expect::None},
    {"DeterminantUnderflows3", {kTiny, 0, 0, 0, kTiny, 0, 0, 0, 1}, Expect::None},

    {"Identity4", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, Expect::Exact},
    {"ScaleAndTranslation", {2, 0, 0, 8, 0, 4, 0, 8, 0, 0, 0.5f, 1, 0, 0, 0, 1}, Expect::Exact},
    {"Permutation4", {0, 0, 0, 3, 0, 0, 2, 0, 0, 5, 0, 0, 7, 0, 0, 0}, Expect::Bounded},
    {"Unimodular4", {1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1}, Expect::Exact},
    {"Integer4", {1, 2, 0, 1, 3, 1, 2, 0, 0, 4, 1, 2, 1, 0, 3, 1}, Expect::Bounded},
    {"DiagonallyDominant4", {4, 1, 0, 1, 1, 5, 1, 0, 0, 1, 6, 1, 1, 0, 1, 7}, Expect::Bounded},
    {"Hilbert4",
     {1, 1 / 2.f, 1 / 3.f, 1 / 4.f, 1 / 2.f, 1 / 3.f, 1 / 4.f, 1 / 5.f, 1 / 3.f, 1 / 4.f, 1 / 5.f,
      1 / 6.f, 1 / 4.f, 1 / 5.f, 1 / 6.f, 1 / 7.f},
     Expect::Bounded},
    {"Singular4", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, Expect::None},
    {"RepeatedColumn4", {1, 2, 1, 0, 3, 1, 3, 5, 0, 4, 0, 2, 1, 0, 1, 1}, Expect::None},
    {"InverseOverflows4", {1e-30f, 0, 0, 0, 0, 1e-10f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, Expect::None},
    {"NaNElement4", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, kNaN, 1}, Expect::None},
    {"DeterminantOverflows4", // negative elements, so that their magnitudes count
     {-kHuge, 0, 0, 0, 0, -kHuge, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
     Expect::None},
};
// GoogleTest requires the names that caseName gives to be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(SquareMatrixTest, InverseTest, ::testing::ValuesIn(kInverseCases),
                         vor::test::caseName);

/// Deterministic floats in [-1, 1) on every machine (splitmix64).
struct Randoms {
    std::uint64_t state;
    // Unsigned arithmetic wraps by definition, so the state runs on without overflow.
    float next() {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        // The shift leaves the top 24 bits, which a float holds exactly. Times 2^-23 they lie in
        // [0, 2), and after the subtraction in [-1, 1): 0 gives -1, and 2^24 - 1 gives 1 - 2^-23.
        // No step rounds, so the result cannot depend on the machine.
        return static_cast<float>((z ^ (z >> 31)) >> 40) * 0x1p-23f - 1.0f;
    }
};

/// Random matrices, scaled by powers of two so that the bound holds at any magnitude; the
/// worst ones have condition numbers far above 1000.
template <std::size_t N>
void expectBoundOnRandomMatrices() {
    // Seeding with N gives each size its own sequence.
    Randoms randoms{N};
    int wellConditioned = 0;
    for (int i = 0; i < 20000; ++i) {
        SquareMatrix<N> m;
        // Runs through 2^-20 to 2^20. A power of two changes only exponents, and the condition
        // number stays the same because the inverse shrinks as the matrix grows. A 4x4 determinant
        // scales by at most 2^80 or 2^-80, which float can hold.
        const float scale = std::ldexp(1.0f, i % 41 - 20);
        for (float& e : m) {
            e = scale * randoms.next();
        }
        const std::optional<SquareMatrix<N>> inv = inverse(m);
        ASSERT_TRUE(inv.has_value()) << m;
        const Reference ref = reference(m);
        wellConditioned += ref.condition < 1e3;
        ASSERT_LE(residual(m, *inv), residualBound(ref.condition))
            << m << ", condition " << ref.condition;
        float det = determinant(m);
        ASSERT_NE(det, 0.0f);
    }
    // The bound is strict only for modest condition numbers; at 1e7 it would allow a residual
    // above 4. More than half of the matrices must therefore be well-conditioned for the test to
    // mean much.
    EXPECT_GT(wellConditioned, 10000);
}

TEST(SquareMatrixTest, InverseHoldsItsAccuracyOnRandomMatrices) {
    expectBoundOnRandomMatrices<2>();
    expectBoundOnRandomMatrices<3>();
    expectBoundOnRandomMatrices<4>();
}

/// An FNV-1a digest of the bits of determinant(m) and of inverse(m), or of its absence, over
/// random matrices from 2^-40 to 2^40 in size (4x4 ones at the ends have none): a third of
/// them with zeros in a checkerboard (zeros of both signs in the inverse), a third with one.
template <std::size_t N>
std::uint64_t inverseDigest() {
    Randoms randoms{100 + N};
    std::uint64_t hash = 0xcbf29ce484222325ull;
    // Mixes in a whole 32-bit word at a time, so the order of the calls is part of the digest.
    const auto add = [&hash](std::uint32_t word) { hash = (hash ^ word) * 0x100000001b3ull; };
    // Processors differ in the sign of the NaN that inf - inf gives, and no NaN's bits count.
    const auto bitsOrNaN = [](float f) { return f != f ? 0x7fc00000u : bitsOf(f); };
    for (int i = 0; i < 4096; ++i) {
        SquareMatrix<N> m;
        // Runs through 2^-40 to 2^40. At the upper end a 4x4 determinant scales by 2^160, far
        // beyond float's limit of 2^128.
        const float scale = std::ldexp(1.0f, i % 81 - 40);
        for (float& e : m) {
            e = scale * randoms.next();
        }
        for (std::size_t k = 0; k < N * N; ++k) {
            // For i % 3 == 0 the elements whose row and column add up to an odd number become
            // zero, in a 2x2 matrix k = 1 and 2. For i % 3 == 1 a single zero moves on from matrix
            // to matrix: with N = 2, i = 4 clears k = 1 and i = 7 clears k = 2. The remaining
            // third stays full. Zeros are written after all elements are drawn, so they do not
            // shift the random sequence.
            if (i % 3 == 0 ? (k / N + k % N) % 2 == 1 : i % 3 == 1 && k == i / 3 % (N * N)) {
                m.begin()[k] = 0.0f;
            }
        }
        add(bitsOrNaN(determinant(m)));
        const std::optional<SquareMatrix<N>> inv = inverse(m);
        // Adds 1 or 0, so a matrix without an inverse still leaves its mark on the digest.
        add(inv.has_value());
        if (inv) {
            for (float e : *inv) {
                add(bitsOrNaN(e));
            }
        }
    }
    return hash;
}

// The digests of the x86-64 baseline form: every processor and every form gives these bits.
TEST(SquareMatrixTest, InverseHasTheSameBitsOnEveryProcessor) {
    // These values depend on each rounding step in determinant and inverse, and equally on the
    // seeds, scales, zero pattern and number of matrices above. Reordering a sum or fusing a
    // multiplication with an addition can change them even when the accuracy stays within the
    // bound.
    EXPECT_EQ(inverseDigest<2>(), 2581606025265442751ull);
    EXPECT_EQ(inverseDigest<3>(), 15335986689692868715ull);
    EXPECT_EQ(inverseDigest<4>(), 12345837901730709088ull);
}

} // namespace
