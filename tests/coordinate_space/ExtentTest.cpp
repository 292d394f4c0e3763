// Positions and extents of world, pixel and image space.
#include <vor/core/coordinate_space/ExtentInImageSpace.h>
#include <vor/core/coordinate_space/ExtentInPixelSpace.h>
#include <vor/core/coordinate_space/ExtentInWorldSpace.h>

#include "CaseName.h"
#include "FloatBits.h"
#include "Text.h"
#include "Throws.h"

#include <climits>
#include <iomanip>
#include <limits>

using namespace VOR;
using vor::test::kNaN;
using vor::test::textOf;
using vor::test::throws;

namespace {

// Header paths given to throws together with the expected condition text, which ties each refusal
// to a check in that header. Tests of positions and of PixelExtentInWorldSpace use the world path
// too, because the check they run into is the one of the world extent.
const char* const kWorldExtentFile = "core/coordinate_space/ExtentInWorldSpace.h";
const char* const kPixelExtentFile = "core/coordinate_space/ExtentInPixelSpace.h";

// --- States ----------------------------------------------------------------------------------

enum class State { Undefined, Infinite, Zero, One, Other };

// Builds the world extent that stands for a state, so that tables can speak of states instead of
// values. The switch has no default label, which lets compilers warn when an enumerator is added
// without a case here.
ExtentInWorldSpace worldExtent(State s) {
    switch (s) {
    case State::Undefined:
        return ExtentInWorldSpace();
    case State::Infinite:
        return ExtentInWorldSpace(eInfinite);
    case State::Zero:
        return ExtentInWorldSpace(0.0f, 0.0f);
    case State::One:
        return ExtentInWorldSpace(1.0f, 1.0f);
    case State::Other:
        break;
    }
    // Other shares its width with One and differs only in height, so the OneOther rows fail if
    // equality looks at widths alone.
    return ExtentInWorldSpace(1.0f, 2.0f);
}

// Pixel counterpart of worldExtent. Both must give a state the same meaning, since the equality
// table applies one expected result to both types.
ExtentInPixelSpace pixelExtent(State s) {
    switch (s) {
    case State::Undefined:
        return ExtentInPixelSpace();
    case State::Infinite:
        return ExtentInPixelSpace(eInfinite);
    case State::Zero:
        return ExtentInPixelSpace(0, 0);
    case State::One:
        return ExtentInPixelSpace(1, 1);
    case State::Other:
        break;
    }
    return ExtentInPixelSpace(1, 2);
}

// isDefined() is false for both states, so it cannot tell them apart; only isInfinite() does. A
// caller has to ask isDefined() before it reads a number.
TEST(ExtentStatesTest, UndefinedAndInfiniteHoldNoReadableValue) {
    for (State s : {State::Undefined, State::Infinite}) {
        SCOPED_TRACE(static_cast<int>(s));
        const ExtentInWorldSpace world = worldExtent(s);
        const ExtentInPixelSpace pixel = pixelExtent(s);
        EXPECT_FALSE(world.isDefined());
        EXPECT_FALSE(pixel.isDefined());
        EXPECT_EQ(world.isInfinite(), s == State::Infinite);
        EXPECT_EQ(pixel.isInfinite(), s == State::Infinite);

        // Reading a component of an extent without one is an InternalException, not a zero or a
        // leftover value. The single getters and the vector getter must each make that check.
        EXPECT_TRUE(
            throws<InternalException>([&] { world.width(); }, kWorldExtentFile, "isDefined()"));
        EXPECT_TRUE(
            throws<InternalException>([&] { world.height(); }, kWorldExtentFile, "isDefined()"));
        EXPECT_TRUE(throws<InternalException>([&] { world.extentAsFloat2(); }, kWorldExtentFile,
                                              "isDefined()"));
        EXPECT_TRUE(
            throws<InternalException>([&] { pixel.width(); }, kPixelExtentFile, "isDefined()"));
        EXPECT_TRUE(
            throws<InternalException>([&] { pixel.height(); }, kPixelExtentFile, "isDefined()"));
        EXPECT_TRUE(throws<InternalException>([&] { pixel.extentAsInt2(); }, kPixelExtentFile,
                                              "isDefined()"));
    }
}

// A defined extent returns its numbers exactly as given, and the float2 constructor must build the
// same extent as the pair constructor.
TEST(ExtentStatesTest, DefinedExtentsReadBack) {
    const ExtentInWorldSpace world(2.5f, 3.0f);
    EXPECT_TRUE(world.isDefined());
    EXPECT_FALSE(world.isInfinite());
    EXPECT_EQ(world.width(), 2.5f);
    EXPECT_EQ(world.height(), 3.0f);
    EXPECT_EQ(ExtentInWorldSpace(float2(2.5f, 3.0f)), world);

    // Pixel extents may be negative.
    const ExtentInPixelSpace pixel(-3, 4);
    // Being defined depends on the state and not on the sign: -3 is an ordinary pixel width,
    // whereas a world extent would refuse it.
    EXPECT_TRUE(pixel.isDefined());
    EXPECT_EQ(pixel.width(), -3);
    EXPECT_EQ(pixel.height(), 4);
    EXPECT_EQ(pixel.extentAsInt2(), int2(-3, 4));
}

// The two states without numbers print as a word, so a log cannot mistake them for a zero extent,
// which prints as numbers in parentheses.
TEST(ExtentStatesTest, TextNamesTheState) {
    EXPECT_EQ(textOf(ExtentInWorldSpace()), "undefined");
    EXPECT_EQ(textOf(ExtentInWorldSpace(eInfinite)), "infinite");
    EXPECT_EQ(textOf(ExtentInWorldSpace(2.0f, 3.0f)), "(2, 3)");
    EXPECT_EQ(textOf(ExtentInPixelSpace()), "undefined");
    EXPECT_EQ(textOf(ExtentInPixelSpace(eInfinite)), "infinite");
    EXPECT_EQ(textOf(ExtentInPixelSpace(-3, 4)), "(-3, 4)");

    // With a precision of 2, 1.2345 prints as 1.2 and 2.0 as 2. The insertion operator must
    // therefore write the floats to the caller's stream and not set a precision of its own.
    std::ostringstream os;
    os << std::setprecision(2) << ExtentInWorldSpace(1.2345f, 2.0f);
    EXPECT_EQ(os.str(), "(1.2, 2)") << "numbers follow the stream's settings";
}

// --- Equality: one table for both three-state extents ----------------------------------------

struct EqualityCase {
    // Label of the row for caseName, which names the instantiated tests. GoogleTest needs such
    // names to be unique within the suite and made of letters, digits and underscores.
    const char* name;
    State a;
    State b;
    // Expected result of a == b; the test takes its negation as the result of a != b.
    bool bEqual;
};

// Mixed pairs stand in both orders, so an operator that examines the state of just one operand
// fails in one of them. Two undefined extents are equal, as are two infinite ones, but neither
// state equals a zero extent, whatever numbers the object may hold inside.
const EqualityCase kEqualityCases[] = {
    {"InfiniteInfinite", State::Infinite, State::Infinite, true},
    {"InfiniteUndefined", State::Infinite, State::Undefined, false},
    {"UndefinedInfinite", State::Undefined, State::Infinite, false},
    {"InfiniteZero", State::Infinite, State::Zero, false},
    {"ZeroInfinite", State::Zero, State::Infinite, false},
    {"UndefinedUndefined", State::Undefined, State::Undefined, true},
    {"UndefinedZero", State::Undefined, State::Zero, false},
    {"ZeroUndefined", State::Zero, State::Undefined, false},
    {"OneOne", State::One, State::One, true},
    {"OneOther", State::One, State::Other, false},
    {"OtherOne", State::Other, State::One, false},
};

class ExtentEqualityTest : public ::testing::TestWithParam<EqualityCase> {};

// Runs each row against both extent types and both operators. The operands are built separately
// for each comparison, so equality has to come from their contents.
TEST_P(ExtentEqualityTest, FollowsTheStates) {
    const EqualityCase& c = GetParam();
    EXPECT_EQ(worldExtent(c.a) == worldExtent(c.b), c.bEqual);
    EXPECT_EQ(worldExtent(c.a) != worldExtent(c.b), !c.bEqual);
    EXPECT_EQ(pixelExtent(c.a) == pixelExtent(c.b), c.bEqual);
    EXPECT_EQ(pixelExtent(c.a) != pixelExtent(c.b), !c.bEqual);
    // PixelExtentInWorldSpace wraps a world extent, so its equality has to follow the same table,
    // including the undefined and infinite rows.
    EXPECT_EQ(PixelExtentInWorldSpace(worldExtent(c.a)) ==
                  PixelExtentInWorldSpace(worldExtent(c.b)),
              c.bEqual);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExtentEqualityTest, ::testing::ValuesIn(kEqualityCases),
                         vor::test::caseName);

// Equality goes by float value and not by bit pattern: -0.0f and 0.0f differ in the sign bit yet
// compare equal. This plain test can share its suite name with the parameterized one because
// GoogleTest puts the Cases prefix before the latter.
TEST(ExtentEqualityTest, NegativeZeroEqualsZero) {
    EXPECT_EQ(ExtentInWorldSpace(-0.0f, 0.0f), ExtentInWorldSpace(0.0f, 0.0f));
}

// --- Validation of world extents -------------------------------------------------------------

struct WorldExtentCheck {
    const char* name;
    float width;
    float height;
    const char* pairMessage;   ///< from the (width, height) constructor; null when accepted
    const char* vectorMessage; ///< from the float2 constructor; null when accepted
};

// The two constructors report different condition texts, hence the two message columns. A NaN is
// refused because NaN >= 0.0 is false; a check turned round to reject width < 0.0 would let it
// through. Negative zero passes, since -0.0f >= 0.0 is true. The last row has two bad values and
// fixes the order: the width is checked before the height.
const WorldExtentCheck kWorldExtentChecks[] = {
    {"Positive", 1.0f, 5.0f, nullptr, nullptr},
    {"Zero", 0.0f, 0.0f, nullptr, nullptr},
    {"NegativeZero", -0.0f, -0.0f, nullptr, nullptr},
    {"NegativeWidth", -1.0f, 5.0f, "width >= 0.0", "extent[ 0 ] >= 0.0"},
    {"NegativeHeight", 1.0f, -5.0f, "height >= 0.0", "extent[ 1 ] >= 0.0"},
    {"NaNWidth", kNaN, 5.0f, "width >= 0.0", "extent[ 0 ] >= 0.0"},
    {"NaNHeight", 1.0f, kNaN, "height >= 0.0", "extent[ 1 ] >= 0.0"},
    {"BothBadReportsWidth", -1.0f, kNaN, "width >= 0.0", "extent[ 0 ] >= 0.0"},
};

class WorldExtentValidationTest : public ::testing::TestWithParam<WorldExtentCheck> {};

TEST_P(WorldExtentValidationTest, RefusesNegativeAndNaN) {
    const WorldExtentCheck& c = GetParam();
    // The constructions are wrapped in lambdas so that they run inside the checks below, where an
    // exception can be caught and examined.
    const auto byPair = [&] { ExtentInWorldSpace(c.width, c.height); };
    const auto byVector = [&] { ExtentInWorldSpace(float2(c.width, c.height)); };
    // The pixel size is expected to fail with the pair message from the world extent header, so
    // its own constructor must pass the values on to that check.
    const auto byPixel = [&] { PixelExtentInWorldSpace(c.width, c.height); };
    // Accepted rows have no message to compare. They end here, before a null pointer could be
    // handed to throws.
    if (c.pairMessage == nullptr) {
        EXPECT_NO_THROW(byPair());
        EXPECT_NO_THROW(byVector());
        EXPECT_NO_THROW(byPixel());
        return;
    }
    EXPECT_TRUE(throws<ParameterException>(byPair, kWorldExtentFile, c.pairMessage));
    EXPECT_TRUE(throws<ParameterException>(byVector, kWorldExtentFile, c.vectorMessage));
    EXPECT_TRUE(throws<ParameterException>(byPixel, kWorldExtentFile, c.pairMessage));
}

INSTANTIATE_TEST_SUITE_P(Cases, WorldExtentValidationTest, ::testing::ValuesIn(kWorldExtentChecks),
                         vor::test::caseName);

// --- Pixel extent scaling --------------------------------------------------------------------

TEST(PixelExtentScalingTest, MultipliesAndTruncatesTowardZero) {
    // Integer division drops the fraction: 7 / 2 is 3 and -7 / 2 is -3, where rounding down would
    // give -4. A negative divisor only swaps the signs, giving -3 and 3.
    EXPECT_EQ(ExtentInPixelSpace(7, -7) / 2, ExtentInPixelSpace(3, -3));
    EXPECT_EQ(ExtentInPixelSpace(7, -7) / -2, ExtentInPixelSpace(-3, 3));
    EXPECT_EQ(ExtentInPixelSpace(7, -7) * -3, ExtentInPixelSpace(-21, 21));

    ExtentInPixelSpace e(6, 8);
    // Comparing addresses shows that the compound operators return the object itself and not a
    // copy. The values run from (6, 8) over (12, 16) to (3, 4); dividing first would have lost a
    // fraction, as 6 / 4 is 1.
    EXPECT_EQ(&(e *= 2), &e);
    EXPECT_EQ(&(e /= 4), &e);
    EXPECT_EQ(e, ExtentInPixelSpace(3, 4));
    EXPECT_TRUE(e.isDefined());
}

// Signed overflow is undefined behaviour in C++, so a plain int product would not guarantee these
// results. Wrapped to the range of int, INT_MAX * 2 becomes -2, INT_MIN * 2 becomes 0, and INT_MIN
// * -1 comes back as INT_MIN.
TEST(PixelExtentScalingTest, OverflowWrapsAround) {
    EXPECT_EQ(ExtentInPixelSpace(INT_MAX, INT_MIN) * 2, ExtentInPixelSpace(-2, 0));
    EXPECT_EQ(ExtentInPixelSpace(INT_MIN, 1) * -1, ExtentInPixelSpace(INT_MIN, -1));
}

// Scaling needs numbers to work on, so an infinite extent does not stay infinite when multiplied;
// it throws just as an undefined one does.
TEST(PixelExtentScalingTest, RefusesUndefinedAndInfinite) {
    for (State s : {State::Undefined, State::Infinite}) {
        ExtentInPixelSpace e = pixelExtent(s);
        EXPECT_TRUE(throws<InternalException>([&] { e *= 2; }, kPixelExtentFile, "isDefined()"));
        EXPECT_TRUE(throws<InternalException>([&] { e /= 2; }, kPixelExtentFile, "isDefined()"));
        EXPECT_TRUE(throws<InternalException>([&] { e * 2; }, kPixelExtentFile, "isDefined()"));
        // The state is checked before the divisor.
        EXPECT_TRUE(throws<InternalException>([&] { e / 0; }, kPixelExtentFile, "isDefined()"));
        // A refused operation must leave the state alone, so the extent still equals a freshly
        // built one after four attempts.
        EXPECT_EQ(e, pixelExtent(s));
    }
}

// A division that has to be refused: the extent, the divisor and the text of the condition that
// fails.
struct BadDivision {
    const char* name;
    int width;
    int height;
    int divisor;
    const char* message;
};

// INT_MIN / -1 would be INT_MAX + 1, which an int cannot hold, and C++ leaves that division
// undefined just like one by zero. Multiplying by -1 wraps instead, so the two operators differ
// here on purpose. One row puts INT_MIN in the width and one in the height, because the condition
// takes the minimum of both. The messages repeat the condition as written in the header, so
// rewording it there means changing these rows too.
const BadDivision kBadDivisions[] = {
    {"ByZero", 4, 6, 0, "divisor != 0"},
    {"IntMinWidthByMinusOne", INT_MIN, 6, -1,
     "divisor != -1 || std::min(vExtent_[0], vExtent_[1]) != INT_MIN"},
    {"IntMinHeightByMinusOne", 6, INT_MIN, -1,
     "divisor != -1 || std::min(vExtent_[0], vExtent_[1]) != INT_MIN"},
};

class PixelExtentDivisionTest : public ::testing::TestWithParam<BadDivision> {};

// The same object goes through both operators, and the final comparison shows that neither of them
// stored a partial result before throwing.
TEST_P(PixelExtentDivisionTest, IsRefusedAndLeavesTheExtent) {
    const BadDivision& c = GetParam();
    const ExtentInPixelSpace before(c.width, c.height);
    ExtentInPixelSpace e = before;
    EXPECT_TRUE(throws<ParameterException>([&] { e /= c.divisor; }, kPixelExtentFile, c.message));
    EXPECT_TRUE(throws<ParameterException>([&] { e / c.divisor; }, kPixelExtentFile, c.message));
    EXPECT_EQ(e, before);
}

INSTANTIATE_TEST_SUITE_P(Cases, PixelExtentDivisionTest, ::testing::ValuesIn(kBadDivisions),
                         vor::test::caseName);

// The guard must stay narrow. INT_MIN is fine with 1 and with 2, and INT_MAX / -1 is -INT_MAX,
// which fits because the int range reaches one further on the negative side.
TEST(PixelExtentDivisionLimitsTest, IntMinByOtherDivisorsIsFine) {
    EXPECT_EQ(ExtentInPixelSpace(INT_MIN, -1) / 1, ExtentInPixelSpace(INT_MIN, -1));
    EXPECT_EQ(ExtentInPixelSpace(INT_MIN, 8) / 2, ExtentInPixelSpace(INT_MIN / 2, 4));
    EXPECT_EQ(ExtentInPixelSpace(INT_MAX, 8) / -1, ExtentInPixelSpace(-INT_MAX, -8));
}

// --- Positions -------------------------------------------------------------------------------

TEST(WorldPositionTest, DifferenceIsAValidatedExtent) {
    // The difference of two world positions is an extent and not a position, so the left operand
    // must not be smaller in either coordinate. Here (2 - 2, 3 - 1) gives (0, 2), and a zero width
    // is allowed.
    EXPECT_EQ(PositionInWorldSpace(2, 3) - PositionInWorldSpace(2, 1), ExtentInWorldSpace(0, 2));
    // The x difference is 1 - 2 = -1, so the width check of the extent fails.
    EXPECT_TRUE(
        throws<ParameterException>([] { PositionInWorldSpace(1, 1) - PositionInWorldSpace(2, 0); },
                                   kWorldExtentFile, "width >= 0.0"));
    // The x difference is 1 and passes; the y difference is 1 - 2 = -1, so the height is reported.
    EXPECT_TRUE(
        throws<ParameterException>([] { PositionInWorldSpace(3, 1) - PositionInWorldSpace(2, 2); },
                                   kWorldExtentFile, "height >= 0.0"));
}

// Unlike the binary minus, the compound minus keeps a position and may go in any direction. The
// operands are sums of powers of two, so the float results are exact and can be compared with ==.
TEST(WorldPositionTest, ArithmeticAndComparison) {
    PositionInWorldSpace p(1.0f, 2.0f);
    p += PositionInWorldSpace(0.5f, -1.0f);
    EXPECT_EQ(p, PositionInWorldSpace(1.5f, 1.0f));
    p -= PositionInWorldSpace(1.5f, 1.0f);
    EXPECT_EQ(p, PositionInWorldSpace());
    EXPECT_EQ(PositionInWorldSpace(1, 2) + ExtentInWorldSpace(3, 4), PositionInWorldSpace(4, 6));
    EXPECT_EQ(PositionInWorldSpace(1, 2) + PositionInWorldSpace(3, 4), PositionInWorldSpace(4, 6));
    EXPECT_EQ(PositionInWorldSpace(float2(1, 2)).positionAsFloat2(), float2(1, 2));

    EXPECT_EQ(PositionInWorldSpace(-0.0f, 1), PositionInWorldSpace(0, 1));
    // NaN differs from itself, so a position that holds one is unequal even to an identical one.
    // Code that wants to know whether such a position changed needs another comparison.
    EXPECT_NE(PositionInWorldSpace(kNaN, 1), PositionInWorldSpace(kNaN, 1));
    EXPECT_NE(PositionInWorldSpace(1, 2), PositionInWorldSpace(1, 3));
    EXPECT_EQ(textOf(PositionInWorldSpace(1.5f, -2)), "(1.5, -2)");
}

// The extent has to be read before the position is written; otherwise the refused move would leave
// the position changed.
TEST(WorldPositionTest, MovingByAnExtentNeedsADefinedOne) {
    for (State s : {State::Undefined, State::Infinite}) {
        PositionInWorldSpace p(1, 2);
        EXPECT_TRUE(throws<InternalException>([&] { p += worldExtent(s); }, kWorldExtentFile,
                                              "isDefined()"));
        EXPECT_EQ(p, PositionInWorldSpace(1, 2));
    }
}

// Pixel positions wrap at the ends of the int range, like scaled pixel extents: INT_MAX + 1
// becomes INT_MIN, and INT_MIN - 1 becomes INT_MAX.
TEST(PixelPositionTest, ArithmeticWrapsAround) {
    PositionInPixelSpace p(INT_MAX, INT_MIN);
    p += PositionInPixelSpace(1, -1);
    EXPECT_EQ(p, PositionInPixelSpace(INT_MIN, INT_MAX));
    // In pixel space a difference is again a position, with no check on its sign. Wrapping also
    // makes it the exact inverse of the addition above.
    EXPECT_EQ(p - PositionInPixelSpace(1, -1), PositionInPixelSpace(INT_MAX, INT_MIN));
    EXPECT_EQ(PositionInPixelSpace(3, -2) + PositionInPixelSpace(1, 1),
              PositionInPixelSpace(4, -1));
    EXPECT_NE(PositionInPixelSpace(3, -2), PositionInPixelSpace(3, 2));
    EXPECT_EQ(PositionInPixelSpace(int2(3, -2)).positionAsInt2(), int2(3, -2));
    EXPECT_EQ(textOf(PositionInPixelSpace(3, -2)), "(3, -2)");
}

// The image space types hand back the int2 they were given, and a negative extent such as -4 is
// stored without complaint.
TEST(ImageSpaceTest, StoresAndPrints) {
    const PositionInImageSpace p(int2(-1, 2));
    const ExtentInImageSpace e(3, -4);
    EXPECT_EQ(p.position(), int2(-1, 2));
    EXPECT_EQ(e.extent(), int2(3, -4));
    EXPECT_EQ(textOf(p), "(-1, 2)");
    EXPECT_EQ(textOf(e), "(3, -4)");
}

// --- Pixel size ------------------------------------------------------------------------------

TEST(PixelExtentTest, DefaultIsADefinedZeroPixel) {
    // The default differs from that of ExtentInWorldSpace, which is undefined: here width() and
    // height() can be read at once and give zero.
    const PixelExtentInWorldSpace pixel;
    EXPECT_TRUE(pixel.pixelExtent().isDefined());
    EXPECT_EQ(pixel.width(), 0.0f);
    EXPECT_EQ(pixel.height(), 0.0f);
    EXPECT_EQ(textOf(pixel), "(0, 0)");
}

TEST(PixelExtentTest, TakesAnyExtentUnchecked) {
    // The braces matter: with parentheses this line would declare a function named undefined. The
    // wrapper accepts an extent without numbers, and the failure comes later, when width() or
    // height() is read.
    const PixelExtentInWorldSpace undefined{ExtentInWorldSpace()};
    EXPECT_FALSE(undefined.pixelExtent().isDefined());
    EXPECT_TRUE(
        throws<InternalException>([&] { undefined.width(); }, kWorldExtentFile, "isDefined()"));
    EXPECT_TRUE(
        throws<InternalException>([&] { undefined.height(); }, kWorldExtentFile, "isDefined()"));
    EXPECT_EQ(textOf(undefined), "undefined");

    // The pair constructor and the wrapping of a ready-made extent must lead to equal objects.
    const PixelExtentInWorldSpace pixel(0.5f, 2.0f);
    EXPECT_EQ(pixel.width(), 0.5f);
    EXPECT_EQ(pixel.height(), 2.0f);
    EXPECT_EQ(pixel, PixelExtentInWorldSpace(ExtentInWorldSpace(0.5f, 2.0f)));
    EXPECT_NE(pixel, PixelExtentInWorldSpace(0.5f, 1.0f));
}

} // namespace
