/*
 * Pins down how the small vectors of float, int, std::size_t and bool behave. The first part is
 * settled at compile time: each alias names one expression, Offers tells whether it is valid for a
 * type, and static assertions fix which operations exist and which must not. The rest runs, mostly
 * as tables of cases fed to a parameterized test, with single tests for aliasing, summation order
 * and the like. Results where a NaN or the sign of a zero matters go through identicalElements,
 * because == finds a NaN unequal to itself and the two zeros equal.
 */
#include <vor/core/math/SmallVector.h>

#include "CaseName.h"
#include "FloatBits.h"
#include "Offers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>
#include <type_traits>

namespace {

using namespace VOR;
using vor::test::identicalElements;
using vor::test::Offers;

using vor::test::kInf;
using vor::test::kNaN;
constexpr std::size_t kSizeMax = std::numeric_limits<std::size_t>::max();
constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

// These aliases are used only as unevaluated types. If the operator does not exist for T,
// substitution fails quietly, and Offers can report false where a direct use would stop the build.
template <typename T>
using Sum = decltype(std::declval<T>() + std::declval<T>());
template <typename T>
using Difference = decltype(std::declval<T>() - std::declval<T>());
template <typename T>
using Product = decltype(std::declval<T>() * std::declval<T>());
template <typename T>
using Quotient = decltype(std::declval<T>() / std::declval<T>());
template <typename T>
using Remainder = decltype(std::declval<T>() % std::declval<T>());
template <typename T>
using ScaledLeft = decltype(1.0f * std::declval<T>());
// Takes T& because compound assignment changes its left operand; a plain T would stand for a
// temporary and could ask a different question.
template <typename T>
using ScaledInPlace = decltype(std::declval<T&>() *= 1.0f);
template <typename T>
using ScaledRight = decltype(std::declval<T>() * 1.0f);
template <typename T>
using Negated = decltype(-std::declval<T>());
// The vectors can be built from one value, so this guards against that value being converted
// silently in a sum.
template <typename T>
using PlusScalar = decltype(std::declval<T>() + 1);
template <typename T>
using Dot = decltype(dot(std::declval<T>(), std::declval<T>()));
template <typename T>
using Size = decltype(std::declval<T>().size());
template <typename T>
using Cross = decltype(cross(std::declval<T>(), std::declval<T>()));
// The object is a modifiable lvalue and the argument const, which matches a member that changes
// its object and only reads the other vector.
template <typename T>
using Min = decltype(std::declval<T&>().min(std::declval<const T&>()));
template <typename T>
using Max = decltype(std::declval<T&>().max(std::declval<const T&>()));
template <typename T>
using Norm = decltype(norm(std::declval<T>()));
template <typename T>
using Normalized = decltype(normalize(std::declval<T&>()));
template <typename T>
using SumWithInt2 = decltype(std::declval<T>() + std::declval<int2>());
// Only the left type varies. The right side stays float2, so the alias shows whether another
// vector type accepts it.
template <typename T>
using CompoundSumWithFloat2 = decltype(std::declval<T&>() += std::declval<float2>());

// Each flag is compared for equality, so an operation that appears where it should not fails the
// build just like a missing one. The flag sum also covers product and quotient, and difference
// also covers negation. Adding a plain scalar must be impossible for every type checked.
template <typename T, bool sum, bool difference, bool remainder, bool floatOnly>
constexpr bool offersExactly() {
    return Offers<Sum, T>::value == sum && Offers<Product, T>::value == sum &&
           Offers<Quotient, T>::value == sum && Offers<Difference, T>::value == difference &&
           Offers<Remainder, T>::value == remainder && Offers<ScaledLeft, T>::value == floatOnly &&
           Offers<ScaledInPlace, T>::value == floatOnly && Offers<Dot, T>::value == floatOnly &&
           Offers<Size, T>::value == floatOnly && Offers<Min, T>::value == floatOnly &&
           Offers<Max, T>::value == floatOnly && Offers<Norm, T>::value == floatOnly &&
           Offers<Normalized, T>::value == floatOnly &&
           Offers<ScaledRight, T>::value == floatOnly && Offers<Negated, T>::value == difference &&
           !Offers<PlusScalar, T>::value;
}

//                          +,*,/  -, -v   %      float-only
static_assert(offersExactly<float2, true, true, false, true>());
static_assert(offersExactly<float4, true, true, false, true>());
static_assert(offersExactly<int3, true, true, true, false>());
// The unsigned vectors have neither subtraction nor negation, although they do have the remainder.
static_assert(offersExactly<size2, true, false, true, false>());
static_assert(offersExactly<size4, true, false, true, false>());
static_assert(offersExactly<bool3, false, false, false, false>());
// The cross product exists for three float components only.
static_assert(Offers<Cross, float3>::value && !Offers<Cross, float2>::value &&
              !Offers<Cross, int3>::value);
// No operation mixes two vector types.
static_assert(Offers<SumWithInt2, int2>::value && !Offers<SumWithInt2, float2>::value &&
              !Offers<SumWithInt2, int3>::value && !Offers<SumWithInt2, size2>::value);
static_assert(Offers<CompoundSumWithFloat2, float2>::value &&
              !Offers<CompoundSumWithFloat2, float3>::value &&
              !Offers<CompoundSumWithFloat2, int2>::value);

// Plain values: a flat array of components, copied bit for bit, no stray conversions.
static_assert(sizeof(float3) == 3 * sizeof(float) && sizeof(size4) == 4 * sizeof(std::size_t) &&
              sizeof(bool2) == 2);
static_assert(std::is_trivially_copyable_v<float4> && std::is_trivially_copyable_v<bool3>);
// One value can construct a vector explicitly but does not convert to one by itself, so a float
// passed where a float2 is expected is an error.
static_assert(!std::is_convertible_v<float, float2> && std::is_constructible_v<float2, float>);
static_assert(!std::is_constructible_v<float3, float, float> &&
              !std::is_constructible_v<float2, int2>);
// The N values are of the component type: a braced list that narrows is refused.
template <typename T, typename A, typename B, typename = void>
struct BracedFromTwo : std::false_type {};
// Chosen only when T{a, b} compiles; otherwise the primary template answers false.
// std::is_constructible cannot replace it, because it tests parentheses, which allow narrowing.
template <typename T, typename A, typename B>
struct BracedFromTwo<T, A, B, std::void_t<decltype(T{std::declval<A>(), std::declval<B>()})>>
    : std::true_type {};
static_assert(BracedFromTwo<float2, float, float>::value &&
              BracedFromTwo<size2, unsigned, std::size_t>::value);
// An int from declval is not a constant, so turning it into std::size_t counts as narrowing. A
// literal such as the 1 in {1, 2} is still accepted in the tables below, because its value is
// known to fit.
static_assert(!BracedFromTwo<int2, double, int>::value && !BracedFromTwo<size2, int, int>::value &&
              !BracedFromTwo<float2, double, float>::value);
static_assert(!std::is_constructible_v<int3, int, int> &&
              !std::is_constructible_v<int2, int, int, int>);
static_assert(float2::dimension == 2 && int3::dimension == 3 && size4::dimension == 4 &&
              bool2::dimension == 2);

TEST(SmallVectorTest, ConstructsFromOneValueOrFromEveryComponent) {
    EXPECT_EQ(float3(), float3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(bool4(), bool4(false, false, false, false));
    // A single value fills every component; it does not set the first and leave the others zero.
    EXPECT_EQ(size2(5), size2(5, 5));
    const int4 v(1, -2, 3, -4);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[3], -4);
    EXPECT_EQ(v.end() - v.begin(), 4);
    EXPECT_EQ(float3().size(), 3u);
}

TEST(SmallVectorTest, DimensionIsLibraryData) {
    // A host reads the exported constant, not only a compile-time copy.
    const std::size_t* dimensions[] = {&float2::dimension, &float3::dimension, &float4::dimension,
                                       &int2::dimension,   &int3::dimension,   &int4::dimension,
                                       &size2::dimension,  &size3::dimension,  &size4::dimension,
                                       &bool2::dimension,  &bool3::dimension,  &bool4::dimension};
    for (std::size_t i = 0; i < 12; ++i) {
        // The table lists the sizes 2, 3 and 4 for each of four component types, so the size
        // follows from the position: index 7 is size3, and 2 + 7 % 3 = 3.
        EXPECT_EQ(*dimensions[i], 2 + i % 3);
    }
}

struct FloatComparisonCase {
    const char* name;
    float2 a;
    float2 b;
    bool equal;
    // Holds for a < b only; the opposite direction has rows of its own, with the operands
    // exchanged.
    bool less;
};

class FloatComparisonTest : public ::testing::TestWithParam<FloatComparisonCase> {};

TEST_P(FloatComparisonTest, ComparesExactlyAndLexicographically) {
    const FloatComparisonCase& c = GetParam();
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.a != c.b, !c.equal);
    EXPECT_EQ(c.a < c.b, c.less);
}

// Components are compared in order, and the first pair in which one is less decides. In
// NaNFirstNotLess neither NaN < 0 nor 0 < NaN holds, so the second pair decides, and 2 < 1 is
// false. OneUlpApart shows that no tolerance is applied.
const FloatComparisonCase kFloatComparisons[] = {
    {"Equal", {1, 2}, {1, 2}, true, false},
    {"SignedZerosEqual", {0.0f, 1}, {-0.0f, 1}, true, false},
    {"NaNFirstUnequal", {kNaN, 1}, {kNaN, 1}, false, false},
    {"NaNSecondUnequal", {1, kNaN}, {1, kNaN}, false, false},
    {"FirstDecidesLess", {1, 5}, {2, 0}, false, true},
    {"FirstDecidesGreater", {2, 0}, {1, 5}, false, false},
    {"SecondDecidesLess", {1, 2}, {1, 3}, false, true},
    {"SecondDecidesGreater", {1, 3}, {1, 2}, false, false},
    {"UnorderedFirstPassesOn",
     {kNaN, 1},
     {kNaN, 2},
     false,
     true}, // the unordered pair passes the decision on
    {"NaNFirstNotLess", {kNaN, 2}, {0, 1}, false, false},
    {"Infinities", {-kInf, 9}, {kInf, 0}, false, true},
    {"OneUlpApart", {1, 1}, {1, 1.0000001f}, false, true},
};
INSTANTIATE_TEST_SUITE_P(SmallVectorTest, FloatComparisonTest,
                         ::testing::ValuesIn(kFloatComparisons), vor::test::caseName);

TEST(SmallVectorTest, NaNVectorIsUnequalToItself) {
    const float2 v(kNaN, 0);
    EXPECT_FALSE(v == v);
    EXPECT_TRUE(v != v);
    // The NaN pair is unordered and passes on to 0 < 0, which is false; the vector is therefore
    // neither equal to itself nor less than itself.
    EXPECT_FALSE(v < v);
}

TEST(SmallVectorTest, OrdersIntSignedSizeUnsignedBoolFalseFirst) {
    EXPECT_TRUE(int2(-1, 0) < int2(0, 0));
    // The extreme values matter here: a comparison by subtraction would overflow on 0 - kIntMin,
    // and kSizeMax read as a signed number would be -1 and sort before 0.
    EXPECT_FALSE(int2(0, 0) < int2(kIntMin, 0));
    EXPECT_TRUE(size2(0, 0) < size2(kSizeMax, 0));
    EXPECT_FALSE(size2(kSizeMax, 0) < size2(0, 0));
    EXPECT_TRUE(bool2(false, true) < bool2(true, false));
    EXPECT_FALSE(bool2(true, false) < bool2(true, false));
    EXPECT_FALSE(size3(1, 2, 3) < size3(1, 2, 3));
}

struct IntCase {
    const char* name;
    // Operands come in by value, so the compound cases change their own copy and return it, and
    // all operators fit one signature.
    std::function<int2(int2, int2)> op;
    int2 a;
    int2 b;
    int2 expected;
};

class IntArithmeticTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(IntArithmeticTest, WrapsAndTruncates) {
    const IntCase& c = GetParam();
    EXPECT_EQ(c.op(c.a, c.b), c.expected);
}

// Overflow of a plain int is undefined in C++, so wrapping is a promise of the vector operators
// themselves. In MultiplyWraps, 65536 * 65536 = 2^32 leaves 0, and kIntMax * 2 = 2^32 - 2 leaves
// -2. Division truncates toward zero, so -7 / 2 is -3 and the remainder -1 has the sign of the
// dividend.
const IntCase kIntCases[] = {
    {"Add", [](int2 a, int2 b) { return a + b; }, {1, -2}, {3, 5}, {4, 3}},
    {"AddWraps",
     [](int2 a, int2 b) { return a + b; },
     {kIntMax, kIntMin},
     {1, -1},
     {kIntMin, kIntMax}},
    {"Subtract", [](int2 a, int2 b) { return a - b; }, {1, -2}, {3, 5}, {-2, -7}},
    {"SubtractWraps",
     [](int2 a, int2 b) { return a - b; },
     {kIntMin, kIntMax},
     {1, -1},
     {kIntMax, kIntMin}},
    {"Multiply", [](int2 a, int2 b) { return a * b; }, {-3, 4}, {5, -6}, {-15, -24}},
    {"MultiplyWraps", [](int2 a, int2 b) { return a * b; }, {65536, kIntMax}, {65536, 2}, {0, -2}},
    {"DivideTruncates", [](int2 a, int2 b) { return a / b; }, {7, -7}, {2, 2}, {3, -3}},
    {"DivideByNegative", [](int2 a, int2 b) { return a / b; }, {7, -7}, {-2, -2}, {-3, 3}},
    {"Remainder", [](int2 a, int2 b) { return a % b; }, {7, -7}, {2, 2}, {1, -1}},
    {"RemainderSignOfDividend", [](int2 a, int2 b) { return a % b; }, {7, -7}, {-2, -2}, {1, -1}},
    {"CompoundAdd", [](int2 a, int2 b) { return a += b; }, {kIntMax, 0}, {kIntMax, 0}, {-2, 0}},
    {"CompoundSubtract", [](int2 a, int2 b) { return a -= b; }, {kIntMin, 5}, {kIntMax, 5}, {1, 0}},
    {"CompoundMultiply",
     [](int2 a, int2 b) { return a *= b; },
     {kIntMin, 3},
     {-1, 3},
     {kIntMin, 9}},
    {"CompoundDivide", [](int2 a, int2 b) { return a /= b; }, {-9, 9}, {4, -4}, {-2, -2}},
    {"CompoundRemainder", [](int2 a, int2 b) { return a %= b; }, {-9, 9}, {4, -4}, {-1, 1}},
};
INSTANTIATE_TEST_SUITE_P(SmallVectorTest, IntArithmeticTest, ::testing::ValuesIn(kIntCases),
                         vor::test::caseName);

struct SizeCase {
    const char* name;
    std::function<size2(size2, size2)> op;
    size2 a;
    size2 b;
    size2 expected;
};

class SizeArithmeticTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeArithmeticTest, WrapsModulo2To64) {
    const SizeCase& c = GetParam();
    EXPECT_EQ(c.op(c.a, c.b), c.expected);
}

// The values assume a 64-bit std::size_t: 2^32 * 2^32 = 2^64 leaves 0, and kSizeMax * 2 = 2^65 - 2
// leaves kSizeMax - 1. The division rows tell unsigned from signed arithmetic, since kSizeMax
// taken as -1 would give 0 when halved.
const SizeCase kSizeCases[] = {
    {"AddWraps", [](size2 a, size2 b) { return a + b; }, {1, 2}, {kSizeMax, 0}, {0, 2}},
    {"MultiplyWraps",
     [](size2 a, size2 b) { return a * b; },
     {std::size_t(1) << 32, kSizeMax},
     {std::size_t(1) << 32, 2},
     {0, kSizeMax - 1}},
    {"DivideUnsigned",
     [](size2 a, size2 b) { return a / b; },
     {kSizeMax, 7},
     {2, 2},
     {kSizeMax / 2, 3}},
    {"RemainderUnsigned", [](size2 a, size2 b) { return a % b; }, {kSizeMax, 7}, {10, 2}, {5, 1}},
    {"CompoundAdd", [](size2 a, size2 b) { return a += b; }, {kSizeMax, 1}, {2, 1}, {1, 2}},
};
INSTANTIATE_TEST_SUITE_P(SmallVectorTest, SizeArithmeticTest, ::testing::ValuesIn(kSizeCases),
                         vor::test::caseName);

TEST(SmallVectorTest, CompoundOperationsReturnTheOperandAndMayAliasIt) {
    int3 a(3, -4, kIntMin);
    // The comparison of addresses shows that the operator returns the operand itself and not a
    // copy. The last component wraps: kIntMin squared is 2^62, whose low 32 bits are 0.
    EXPECT_EQ(&(a *= a), &a);
    EXPECT_EQ(a, int3(9, 16, 0));
    const int3& self = a;
    // Both sides are the same storage, so each component has to be read before it is overwritten.
    a -= self;
    EXPECT_EQ(a, int3(0, 0, 0));
    float2 f(2, -8);
    EXPECT_EQ(&(f /= f), &f);
    EXPECT_EQ(f, float2(1, 1));
    EXPECT_EQ(&(f *= 3.0f), &f);
    EXPECT_EQ(f, float2(3, 3));
}

TEST(SmallVectorTest, FloatArithmeticFollowsIeee) {
    EXPECT_TRUE(identicalElements(float2(1, 0) / float2(0, 0), float2(kInf, kNaN)));
    // The sign of a zero divisor or result counts: -1 / 0 is -infinity and 0 / -1 is -0, which ==
    // could not tell from +0.
    EXPECT_TRUE(identicalElements(float2(-1, 0) / float2(0, -1), float2(-kInf, -0.0f)));
    EXPECT_TRUE(identicalElements(float3(1, 2, 3) - float3(1, 2, 4), float3(0, 0, -1)));
    EXPECT_TRUE(identicalElements(float2(1.5f, -3) * float2(2, kInf), float2(3, -kInf)));
    EXPECT_TRUE(identicalElements(2.0f * float2(1.5f, -3), float2(3, -6)));
    // A factor of zero may not be cut short to a zero vector: 0 * -1 is -0 and 0 * infinity is
    // NaN.
    EXPECT_TRUE(identicalElements(0.0f * float2(-1, kInf), float2(-0.0f, kNaN)));
}

TEST(SmallVectorTest, ScalarOnEitherSideGivesTheSameBits) {
    // The last component is a NaN with its own payload, and one of the factors is another NaN. On
    // some processors the payload of the product depends on which operand comes first, so both
    // spellings have to multiply in the same order to give equal bits.
    const float4 v(1.5f, -0.0f, kInf, vor::test::floatOfBits(0x7fc00123));
    for (float s : {3.0f, -0.0f, kInf, vor::test::floatOfBits(0xffc00456)}) {
        const float4 left = s * v, right = v * s;
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(vor::test::bitsOf(right[i]), vor::test::bitsOf(left[i])) << s << ", " << i;
    }
}

TEST(SmallVectorTest, NegationInvertsTheSignBitAndWrapsInts) {
    const float4 negated = -float4(0.0f, -2.5f, kInf, vor::test::floatOfBits(0x7fc00001));
    // Subtracting from zero would not pass: 0 - 0 is +0, but the first entry demands the pattern
    // of -0. The NaN keeps its payload and changes only its sign bit.
    const std::uint32_t expected[] = {0x80000000u, 0x40200000u, 0xff800000u, 0xffc00001u};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(vor::test::bitsOf(negated[i]), expected[i]) << i;
    // The positive counterpart of kIntMin does not fit an int, so its negation wraps back to
    // kIntMin.
    EXPECT_EQ(-int3(5, -7, kIntMin), int3(-5, 7, kIntMin));
    EXPECT_EQ(-(-int2(kIntMax, 0)), int2(kIntMax, 0));
}

TEST(SmallVectorTest, DotSumsFromPositiveZeroInIndexOrder) {
    // ((0 + 1e20) + 1) - 1e20 is 0 in single precision; any other order gives 1.
    EXPECT_EQ(dot(float3(1e20f, 1, -1e20f), float3(1, 1, 1)), 0.0f);
    // Near 1e20 neighbouring floats are about 9e12 apart, so adding 1 changes nothing. Here 1 is
    // absorbed by 1e20, which then cancels to 0; in the next line the large terms cancel first and
    // the 1 survives.
    EXPECT_EQ(dot(float3(1, 1e20f, -1e20f), float3(1, 1, 1)), 0.0f);
    EXPECT_EQ(dot(float3(1e20f, -1e20f, 1), float3(1, 1, 1)), 1.0f);
    // Two products of -0 sum to +0 only because the sum starts at +0.
    EXPECT_FALSE(std::signbit(dot(float2(-0.0f, -0.0f), float2(1, 1))));
    EXPECT_EQ(norm(float4(0, 0, 0, 2)), 2.0f);
    EXPECT_EQ(norm(float2(3, 4)), 5.0f);
}

struct NormalizeCase {
    const char* name;
    float2 input;
    float2 expected;
};

class NormalizeTest : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizeTest, ScalesByTheReciprocalOfTheLength) {
    // normalize works in place, so the test needs a copy of the constant parameter.
    float2 v = GetParam().input;
    normalize(v);
    EXPECT_TRUE(identicalElements(v, GetParam().expected));
}

// The expected values are computed as a rounded reciprocal times the component, since the
// comparison allows no rounding difference. 205 is 3 * 3 + 14 * 14.
const float kFifth = 1.0f / 5.0f;
const float kRecip205 = 1.0f / std::sqrt(205.0f);
// A length of zero scales by zero instead of dividing: 1e-30 squared underflows, so both
// components of that case become zeros that keep their signs. An infinite length has the
// reciprocal 0, hence infinity * 0 = NaN in the first component and 0 * 0 = 0 in the second.
const NormalizeCase kNormalizeCases[] = {
    {"Zero", {0, 0}, {0, 0}},
    {"MinusZero", {-0.0f, 0}, {-0.0f, 0}},
    {"UnderflowingLength", {1e-30f, -1e-30f}, {0, -0.0f}}, // the squared length underflows to zero
    {"ThreeFour", {3, 4}, {3 * kFifth, 4 * kFifth}},
    {"ThreeFourteen", {3, 14}, {3 * kRecip205, 14 * kRecip205}},
    {"Infinite", {kInf, 0}, {kNaN, 0}},
};
INSTANTIATE_TEST_SUITE_P(SmallVectorTest, NormalizeTest, ::testing::ValuesIn(kNormalizeCases),
                         vor::test::caseName);

// Shares the fixture and thus runs over the same table as the in-place test, which ties both
// functions to the same results.
TEST_P(NormalizeTest, NormalizedReturnsTheSameCopy) {
    const float2 v = GetParam().input;
    EXPECT_TRUE(identicalElements(normalized(v), GetParam().expected));
    EXPECT_TRUE(identicalElements(v, GetParam().input));
}

template <typename T>
using NormalizedCopy = decltype(normalized(std::declval<const T&>()));
// The copy comes back by value as the same vector type, and int vectors have no such function.
static_assert(std::is_same_v<NormalizedCopy<float3>, float3> &&
              !Offers<NormalizedCopy, int3>::value);

TEST(SmallVectorTest, NormalizeMultipliesRatherThanDivides) {
    // The (3, 14) case above tells the two apart.
    EXPECT_NE(3 * kRecip205, 3 / std::sqrt(205.0f));
}

TEST(SmallVectorTest, CrossProductIsRightHanded) {
    EXPECT_EQ(cross(float3(1, 0, 0), float3(0, 1, 0)), float3(0, 0, 1));
    EXPECT_EQ(cross(float3(0, 1, 0), float3(1, 0, 0)), float3(0, 0, -1));
    // Worked out: 3*7 - 4*6 = -3, 4*5 - 2*7 = 6 and 2*6 - 3*5 = -3.
    EXPECT_EQ(cross(float3(2, 3, 4), float3(5, 6, 7)), float3(-3, 6, -3));
}

struct MinMaxCase {
    const char* name;
    float2 object;
    float2 other;
    float2 afterMin;
    float2 afterMax;
};

class MinMaxTest : public ::testing::TestWithParam<MinMaxCase> {};

TEST_P(MinMaxTest, ReplacesOnlyOnStrictComparison) {
    const MinMaxCase& c = GetParam();
    // min and max change their object, so each starts from a fresh copy.
    float2 lower = c.object;
    lower.min(c.other);
    EXPECT_TRUE(identicalElements(lower, c.afterMin));
    float2 upper = c.object;
    upper.max(c.other);
    EXPECT_TRUE(identicalElements(upper, c.afterMax));
}

// A component is replaced only if the other one is strictly less, or greater for max. Comparisons
// with NaN are false, so a NaN in the object stays and one in the other vector is ignored; the
// result therefore depends on which side is the object. Zeros of either sign compare equal, so the
// object keeps its own.
const MinMaxCase kMinMaxCases[] = {
    {"Ordinary", {1, 5}, {3, 2}, {1, 2}, {3, 5}},
    {"NaNInTheObject", {1, kNaN}, {0, 0}, {0, kNaN}, {1, kNaN}},
    {"NaNInTheOther", {1, 1}, {kNaN, 2}, {1, 1}, {1, 2}},
    {"SignedZeros", {0.0f, -0.0f}, {-0.0f, 0.0f}, {0.0f, -0.0f}, {0.0f, -0.0f}},
};
INSTANTIATE_TEST_SUITE_P(SmallVectorTest, MinMaxTest, ::testing::ValuesIn(kMinMaxCases),
                         vor::test::caseName);

struct TextCase {
    const char* name;
    // Receives the stream so that a case can set manipulators before it writes the vector.
    std::function<void(std::ostream&)> write;
    std::string expected;
};

class TextFormTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextFormTest, UsesTheStreamsFormatting) {
    // A new stream for each case keeps std::hex or a precision from reaching the next one.
    std::ostringstream os;
    GetParam().write(os);
    EXPECT_EQ(os.str(), GetParam().expected);
}

// Base, precision and boolalpha stay set on the stream and so reach every component. A width lasts
// for one output only and is used up by the opening bracket: std::setw(4) gives three spaces and
// the bracket, and the numbers follow unpadded.
const TextCase kTextCases[] = {
    {"Ints", [](std::ostream& os) { os << int3(1, -2, 3); }, "(1, -2, 3)"},
    {"Bools", [](std::ostream& os) { os << bool2(true, false); }, "(1, 0)"},
    {"BoolAlpha", [](std::ostream& os) { os << std::boolalpha << bool2(true, false); },
     "(true, false)"},
    {"Floats", [](std::ostream& os) { os << float2(1.5f, -2); }, "(1.5, -2)"},
    {"NaNAndExponent", [](std::ostream& os) { os << float3(0.1f, 1e10f, kNaN); },
     "(0.1, 1e+10, nan)"},
    {"Precision", [](std::ostream& os) { os << std::setprecision(3) << float2(3.14159f, 2); },
     "(3.14, 2)"},
    {"Width", [](std::ostream& os) { os << std::setw(4) << float2(1, 2); }, "   (1, 2)"},
    {"LargestSize", [](std::ostream& os) { os << size2(kSizeMax, 0); },
     "(18446744073709551615, 0)"},
    {"Hex", [](std::ostream& os) { os << std::hex << int4(255, 16, 0, 1); }, "(ff, 10, 0, 1)"},
};
INSTANTIATE_TEST_SUITE_P(SmallVectorTest, TextFormTest, ::testing::ValuesIn(kTextCases),
                         vor::test::caseName);

} // namespace
