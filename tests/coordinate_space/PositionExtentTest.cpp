// Placed rectangles: containment, union, intersection and outset in world space; storing,
// shifting and printing in pixel and image space.
#include <vor/core/coordinate_space/PositionExtentInImageSpace.h>
#include <vor/core/coordinate_space/PositionExtentInPixelSpace.h>
#include <vor/core/coordinate_space/PositionExtentInWorldSpace.h>

#include "Builders.h"
#include "CaseName.h"
#include "FloatBits.h"
#include "Text.h"
#include "Throws.h"

#include <limits>

using namespace VOR;
using vor::test::kNaN;
using vor::test::textOf;
using vor::test::throws;
using vor::test::worldRect;

namespace {

// Refusals of placed rectangles are expected from the extent header, since they arise when an
// extent is built from bad numbers or read without having any.
const char* const kWorldExtentFile = "core/coordinate_space/ExtentInWorldSpace.h";

// An infinite rectangle still carries a position, which counts in comparisons. The arguments let a
// test see whose position survives an operation.
PositionExtentInWorldSpace infinite(float x = 0, float y = 0) {
    return PositionExtentInWorldSpace(PositionInWorldSpace(x, y), ExtentInWorldSpace(eInfinite));
}
// An undefined rectangle keeps its position too. The outset table makes use of that and passes its
// vector this way.
PositionExtentInWorldSpace undefined(float x = 0, float y = 0) {
    return PositionExtentInWorldSpace(PositionInWorldSpace(x, y), ExtentInWorldSpace());
}

// --- Construction, access and text -----------------------------------------------------------

TEST(WorldRectTest, DefaultIsUndefinedAtTheOrigin) {
    // The default rectangle sits at the origin but does not contain it. That sets it apart from a
    // defined rectangle of zero size, which contains its own point.
    const PositionExtentInWorldSpace r;
    EXPECT_EQ(r.position(), PositionInWorldSpace(0, 0));
    EXPECT_FALSE(r.extent().isDefined());
    EXPECT_FALSE(r.isInfinite());
    EXPECT_FALSE(r.contains(PositionInWorldSpace(0, 0)));
    EXPECT_EQ(textOf(r), "(0, 0), undefined");
    EXPECT_EQ(textOf(infinite(1, 2)), "(1, 2), infinite");
    EXPECT_EQ(textOf(worldRect(1, 2, 3, 4)), "(1, 2), (3, 4)");
}

// The extent is the difference of the corners, (4 - 1, 6 - 2) = (3, 4), so swapped corners fail in
// the extent check. From (5, 5), a corner at x = 4 gives width -1, and one at y = 4 gives height
// -1.
TEST(WorldRectTest, CornerConstructorValidates) {
    const PositionExtentInWorldSpace r(PositionInWorldSpace(1, 2), PositionInWorldSpace(4, 6));
    EXPECT_EQ(r, worldRect(1, 2, 3, 4));
    EXPECT_EQ(r.bottomRightPosition(), PositionInWorldSpace(4, 6));
    EXPECT_TRUE(throws<ParameterException>(
        [] { PositionExtentInWorldSpace(PositionInWorldSpace(5, 5), PositionInWorldSpace(4, 9)); },
        kWorldExtentFile, "width >= 0.0"));
    EXPECT_TRUE(throws<ParameterException>(
        [] { PositionExtentInWorldSpace(PositionInWorldSpace(5, 5), PositionInWorldSpace(6, 4)); },
        kWorldExtentFile, "height >= 0.0"));
    // A rectangle made from an extent alone is placed at the origin.
    EXPECT_EQ(PositionExtentInWorldSpace(ExtentInWorldSpace(3, 4)), worldRect(0, 0, 3, 4));
}

// The corner is the position plus the extent, which has no value without numbers. An infinite
// rectangle throws here as well and does not answer with an infinite coordinate.
TEST(WorldRectTest, BottomRightNeedsADefinedExtent) {
    EXPECT_TRUE(throws<InternalException>([] { infinite().bottomRightPosition(); },
                                          kWorldExtentFile, "isDefined()"));
    EXPECT_TRUE(throws<InternalException>([] { undefined().bottomRightPosition(); },
                                          kWorldExtentFile, "isDefined()"));
}

// Shifting does not read the extent, so it works on an infinite rectangle, whereas adding an
// infinite extent to a position throws.
TEST(WorldRectTest, ShiftingMovesOnlyThePosition) {
    PositionExtentInWorldSpace r = infinite(1, 2);
    r += PositionInWorldSpace(1, 1);
    EXPECT_EQ(r, infinite(2, 3));
    r -= PositionInWorldSpace(2, 3);
    EXPECT_EQ(r, infinite(0, 0));
    r.translate(float2(-1, 5));
    EXPECT_EQ(r, infinite(-1, 5));
    EXPECT_EQ(worldRect(1, 2, 3, 4) + PositionInWorldSpace(1, 1), worldRect(2, 3, 3, 4));
    EXPECT_EQ(worldRect(1, 2, 3, 4) - PositionInWorldSpace(1, 1), worldRect(0, 1, 3, 4));
}

// Two infinite rectangles at different positions are unequal although both contain everything, and
// an undefined rectangle is not equal to a zero-sized one at the same place.
TEST(WorldRectTest, EqualityComparesPositionAndExtentState) {
    EXPECT_EQ(infinite(1, 1), infinite(1, 1));
    EXPECT_NE(infinite(1, 1), infinite(1, 2));
    EXPECT_NE(undefined(), worldRect(0, 0, 0, 0));
    EXPECT_NE(worldRect(0, 0, 1, 1), worldRect(0, 0, 1, 2));
}

// --- contains --------------------------------------------------------------------------------

struct PointCase {
    const char* name;
    PositionExtentInWorldSpace r;
    PositionInWorldSpace p;
    bool bContained;
};

// All four edges belong to the rectangle, so (0, 0) and (10, 10) are both contained, and y grows
// downwards. An infinite rectangle answers true without looking at the coordinates, which is why
// even NaN is contained. For a defined one every comparison with NaN is false, so a NaN coordinate
// lies outside.
const PointCase kPointCases[] = {
    {"InfiniteContainsNaN", infinite(5, 5), PositionInWorldSpace(kNaN, kNaN), true},
    {"UndefinedContainsNothing", undefined(), PositionInWorldSpace(0, 0), false},
    {"Inside", worldRect(0, 0, 10, 10), PositionInWorldSpace(5, 5), true},
    {"TopLeftCorner", worldRect(0, 0, 10, 10), PositionInWorldSpace(0, 0), true},
    {"BottomRightCorner", worldRect(0, 0, 10, 10), PositionInWorldSpace(10, 10), true},
    {"RightOfIt", worldRect(0, 0, 10, 10), PositionInWorldSpace(10.5f, 0), false},
    {"LeftOfIt", worldRect(0, 0, 10, 10), PositionInWorldSpace(-0.5f, 0), false},
    {"AboveIt", worldRect(0, 0, 10, 10), PositionInWorldSpace(5, -0.5f), false},
    {"BelowIt", worldRect(0, 0, 10, 10), PositionInWorldSpace(5, 10.5f), false},
    {"NaNCoordinate", worldRect(0, 0, 10, 10), PositionInWorldSpace(5, kNaN), false},
    {"ZeroSizeContainsItsPoint", worldRect(2, 3, 0, 0), PositionInWorldSpace(2, 3), true},
};

class WorldRectContainsPointTest : public ::testing::TestWithParam<PointCase> {};

TEST_P(WorldRectContainsPointTest, Answers) {
    EXPECT_EQ(GetParam().r.contains(GetParam().p), GetParam().bContained);
}

INSTANTIATE_TEST_SUITE_P(Cases, WorldRectContainsPointTest, ::testing::ValuesIn(kPointCases),
                         vor::test::caseName);

// The third value stands for a question that cannot be answered and throws instead of returning
// false.
enum class Outcome { False, True, NotDefined };

struct RectCase {
    const char* name;
    PositionExtentInWorldSpace r;
    PositionExtentInWorldSpace other;
    Outcome outcome;
};

// The state of the containing rectangle decides first: infinite is true for any other, undefined
// is false. A defined one then tests the other's position, and false there settles the matter
// before the other's extent is needed. Only when that position lies inside is the far corner read,
// which throws for an undefined or infinite extent. SticksOutRight fails at that corner, since 8 +
// 3 = 11 lies beyond 10.
const RectCase kRectCases[] = {
    {"InfiniteContainsUndefined", infinite(), undefined(), Outcome::True},
    {"InfiniteContainsInfinite", infinite(), infinite(50, 50), Outcome::True},
    {"UndefinedContainsNotInfinite", undefined(), infinite(), Outcome::False},
    {"UndefinedContainsNotAPoint", undefined(), worldRect(0, 0, 0, 0), Outcome::False},
    {"Inside", worldRect(0, 0, 10, 10), worldRect(2, 2, 3, 3), Outcome::True},
    {"Itself", worldRect(0, 0, 10, 10), worldRect(0, 0, 10, 10), Outcome::True},
    {"SticksOutRight", worldRect(0, 0, 10, 10), worldRect(8, 2, 3, 3), Outcome::False},
    {"StartsOutside", worldRect(0, 0, 10, 10), worldRect(-1, 2, 3, 3), Outcome::False},
    {"InfinitePlacedOutside", worldRect(0, 0, 10, 10), infinite(20, 20), Outcome::False},
    {"UndefinedPlacedOutside", worldRect(0, 0, 10, 10), undefined(-1, 0), Outcome::False},
    {"InfinitePlacedInside", worldRect(0, 0, 10, 10), infinite(5, 5), Outcome::NotDefined},
    {"UndefinedPlacedInside", worldRect(0, 0, 10, 10), undefined(5, 5), Outcome::NotDefined},
};

class WorldRectContainsRectTest : public ::testing::TestWithParam<RectCase> {};

TEST_P(WorldRectContainsRectTest, Answers) {
    const RectCase& c = GetParam();
    // The throwing rows go first because contains() has no result to compare for them.
    if (c.outcome == Outcome::NotDefined)
        EXPECT_TRUE(throws<InternalException>([&] { c.r.contains(c.other); }, kWorldExtentFile,
                                              "isDefined()"));
    else
        EXPECT_EQ(c.r.contains(c.other), c.outcome == Outcome::True);
}

INSTANTIATE_TEST_SUITE_P(Cases, WorldRectContainsRectTest, ::testing::ValuesIn(kRectCases),
                         vor::test::caseName);

// --- include, intersect and outset -----------------------------------------------------------

/// One set operation on `before`; `expected` is its result, or, when `message` is set, the
/// operation throws that ParameterException and leaves `before` as it was.
struct SetCase {
    const char* name;
    PositionExtentInWorldSpace before;
    PositionExtentInWorldSpace other;
    // Left at its default in rows that carry a message, where checkSetCase does not read it.
    PositionExtentInWorldSpace expected;
    const char* message;
};

/// Applies `op` and checks its result or its refusal.
template <class Op>
void checkSetCase(const SetCase& c, Op op) {
    // Works on a copy, so the row stays intact for the comparison after a refusal.
    PositionExtentInWorldSpace r = c.before;
    if (c.message == nullptr) {
        op(r);
        EXPECT_EQ(r, c.expected) << textOf(r);
        return;
    }
    EXPECT_TRUE(throws<ParameterException>([&] { op(r); }, kWorldExtentFile, c.message));
    // The texts are compared because a rectangle with a NaN position is unequal even to an
    // untouched copy of itself, so == would report a change that never happened.
    EXPECT_EQ(textOf(r), textOf(c.before)) << "unchanged, NaN included";
}

// Union takes the smaller of the near corners and the larger of the far ones: (0, 0) to (2, 2)
// joined with (5, -1) to (6, 0) spans (0, -1) to (6, 2), hence size (6, 3). A NaN in the other
// rectangle loses its comparison, so this rectangle keeps its own x range while y still grows from
// 2 to 4. A NaN in this rectangle stays for the same reason, makes the width NaN and is refused by
// the extent check.
const SetCase kIncludeCases[] = {
    {"InfiniteWinsWithItsPosition", worldRect(0, 0, 1, 1), infinite(7, 8), infinite(7, 8), nullptr},
    {"InfiniteOverUndefined", undefined(3, 3), infinite(7, 8), infinite(7, 8), nullptr},
    {"InfiniteOverInfinite", infinite(1, 2), infinite(7, 8), infinite(7, 8), nullptr},
    {"InfiniteStaysInfinite", infinite(1, 2), worldRect(5, 5, 1, 1), infinite(1, 2), nullptr},
    {"InfiniteIgnoresUndefined", infinite(1, 2), undefined(5, 5), infinite(1, 2), nullptr},
    {"UndefinedChangesNothing", worldRect(0, 0, 1, 1), undefined(5, 5), worldRect(0, 0, 1, 1),
     nullptr},
    {"UndefinedTakesTheOther", undefined(9, 9), worldRect(2, 3, 4, 5), worldRect(2, 3, 4, 5),
     nullptr},
    {"UndefinedWithUndefined", undefined(9, 9), undefined(1, 1), undefined(9, 9), nullptr},
    {"Union", worldRect(0, 0, 2, 2), worldRect(5, -1, 1, 1), worldRect(0, -1, 6, 3), nullptr},
    {"UnionContained", worldRect(0, 0, 10, 10), worldRect(2, 2, 1, 1), worldRect(0, 0, 10, 10),
     nullptr},
    {"UnionContaining", worldRect(2, 2, 1, 1), worldRect(0, 0, 10, 10), worldRect(0, 0, 10, 10),
     nullptr},
    {"NaNOfTheOtherIsIgnored", worldRect(0, 0, 2, 2), worldRect(kNaN, 1, 1, 3),
     worldRect(0, 0, 2, 4), nullptr},
    {"NaNOfThisIsRefused", worldRect(kNaN, 0, 2, 2), worldRect(0, 0, 1, 1), {}, "width >= 0.0"},
    {"NaNHeightOfThisIsRefused",
     worldRect(0, kNaN, 2, 2),
     worldRect(0, 0, 1, 1),
     {},
     "height >= 0.0"},
};

class WorldRectIncludeTest : public ::testing::TestWithParam<SetCase> {};

// The order of the cases shows in the surviving position. An infinite other is examined first, so
// it replaces even an infinite rectangle, position included. An undefined other is ignored before
// this rectangle's own undefined state is considered, so undefined at (9, 9) stays there.
TEST_P(WorldRectIncludeTest, FollowsTheCaseOrder) {
    checkSetCase(GetParam(), [&](PositionExtentInWorldSpace& r) { r.include(GetParam().other); });
}

INSTANTIATE_TEST_SUITE_P(Cases, WorldRectIncludeTest, ::testing::ValuesIn(kIncludeCases),
                         vor::test::caseName);

// Overlap runs in x from max(0, 5) = 5 to min(10, 15) = 10 and in y from 0 to 5. Touching edges
// leave a defined rectangle of zero width, as 10 to 10 is not reversed. DisjointInX would run from
// 11 to 10, so the result is undefined and placed at the origin; DisjointInY, which starts at (3,
// 3), shows that the old position is dropped. A NaN in this rectangle does not count as disjoint
// and only fails at the width check.
const SetCase kIntersectCases[] = {
    {"InfiniteOtherChangesNothing", worldRect(0, 0, 1, 1), infinite(7, 8), worldRect(0, 0, 1, 1),
     nullptr},
    {"InfiniteOtherKeepsUndefined", undefined(3, 3), infinite(7, 8), undefined(3, 3), nullptr},
    {"InfiniteOtherKeepsInfinite", infinite(1, 2), infinite(7, 8), infinite(1, 2), nullptr},
    {"InfiniteBecomesTheOther", infinite(1, 2), worldRect(5, 5, 1, 1), worldRect(5, 5, 1, 1),
     nullptr},
    {"InfiniteBecomesUndefined", infinite(1, 2), undefined(5, 5), undefined(5, 5), nullptr},
    {"UndefinedOtherIsCopied", worldRect(0, 0, 1, 1), undefined(5, 6), undefined(5, 6), nullptr},
    {"UndefinedStays", undefined(9, 9), worldRect(2, 3, 4, 5), undefined(9, 9), nullptr},
    {"UndefinedOtherIsCopiedOverUndefined", undefined(9, 9), undefined(5, 6), undefined(5, 6),
     nullptr},
    {"Overlap", worldRect(0, 0, 10, 10), worldRect(5, -5, 10, 10), worldRect(5, 0, 5, 5), nullptr},
    {"Contained", worldRect(0, 0, 10, 10), worldRect(2, 2, 1, 1), worldRect(2, 2, 1, 1), nullptr},
    {"TouchingGivesZeroWidth", worldRect(0, 0, 10, 10), worldRect(10, 0, 5, 5),
     worldRect(10, 0, 0, 5), nullptr},
    {"TouchingCornersGiveAPoint", worldRect(0, 0, 10, 10), worldRect(10, 10, 5, 5),
     worldRect(10, 10, 0, 0), nullptr},
    {"DisjointInX", worldRect(0, 0, 10, 10), worldRect(11, 0, 5, 5), undefined(0, 0), nullptr},
    {"DisjointInY", worldRect(3, 3, 10, 10), worldRect(3, -6, 5, 5), undefined(0, 0), nullptr},
    {"NaNOfTheOtherIsIgnored", worldRect(0, 0, 2, 2), worldRect(kNaN, 1, 1, 3),
     worldRect(0, 1, 2, 1), nullptr},
    {"NaNOfThisIsRefused", worldRect(kNaN, 0, 2, 2), worldRect(0, 0, 1, 1), {}, "width >= 0.0"},
};

class WorldRectIntersectTest : public ::testing::TestWithParam<SetCase> {};

// The roles are reversed from include: an infinite other changes nothing, and an infinite
// rectangle becomes the other. An undefined other is copied with its position, even over an
// undefined rectangle, so it has to be handled before this rectangle's own undefined state.
TEST_P(WorldRectIntersectTest, FollowsTheCaseOrder) {
    checkSetCase(GetParam(), [&](PositionExtentInWorldSpace& r) { r.intersect(GetParam().other); });
}

INSTANTIATE_TEST_SUITE_P(Cases, WorldRectIntersectTest, ::testing::ValuesIn(kIntersectCases),
                         vor::test::caseName);

/// Outset by the other rectangle's position, used as the vector.
const SetCase kOutsetCases[] = {
    {"Grows", worldRect(0, 0, 2, 2), undefined(1, 1), worldRect(-1, -1, 4, 4), nullptr},
    {"ShrinksToZero", worldRect(0, 0, 2, 2), undefined(-1, -1), worldRect(1, 1, 0, 0), nullptr},
    {"ShrinksTooFarInX", worldRect(0, 0, 2, 2), undefined(-2, -2), {}, "width >= 0.0"},
    {"ShrinksTooFarInY", worldRect(0, 0, 2, 2), undefined(0, -2), {}, "height >= 0.0"},
    {"NaNIsRefused", worldRect(0, 0, 2, 2), undefined(kNaN, 0), {}, "width >= 0.0"},
    {"InfiniteStays", infinite(1, 1), undefined(1, 1), infinite(1, 1), nullptr},
    {"UndefinedStays", undefined(1, 1), undefined(1, 1), undefined(1, 1), nullptr},
};

class WorldRectOutsetTest : public ::testing::TestWithParam<SetCase> {};

// The vector is subtracted from the position and added twice to the extent. For size 2 a vector of
// 1 gives position -1 and size 2 + 2 = 4, while -1 gives position 1 and size 0. With -2 the size
// would be 2 - 4 = -2, which the extent check refuses. Infinite and undefined rectangles are left
// alone, position included.
TEST_P(WorldRectOutsetTest, GrowsDefinedRectangles) {
    checkSetCase(GetParam(), [&](PositionExtentInWorldSpace& r) {
        // Only the position of the second rectangle is used, so its undefined extent does no harm.
        r.outset(GetParam().other.position().positionAsFloat2());
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, WorldRectOutsetTest, ::testing::ValuesIn(kOutsetCases),
                         vor::test::caseName);

TEST(WorldRectIncludePointTest, GrowsToCoverThePoint) {
    // Starting from the default matters: the first point replaces the position at the origin. Had
    // the default been a zero-sized rectangle, the origin would have become part of the result.
    PositionExtentInWorldSpace r;
    r.include(PositionInWorldSpace(3, 4));
    EXPECT_EQ(r, worldRect(3, 4, 0, 0)) << "an undefined rectangle becomes the point";
    EXPECT_TRUE(r.contains(PositionInWorldSpace(3, 4)));

    // x now runs from 1 to 3 and y from 4 to 6, which gives position (1, 4) and size (2, 2).
    r.include(PositionInWorldSpace(1, 6));
    EXPECT_EQ(r, worldRect(1, 4, 2, 2));
    r.include(PositionInWorldSpace(2, 5));
    EXPECT_EQ(r, worldRect(1, 4, 2, 2)) << "a point inside changes nothing";
    // Each coordinate is handled by itself: the NaN leaves x at 1 to 3, while y stretches to 10
    // and makes the height 6.
    r.include(PositionInWorldSpace(kNaN, 10));
    EXPECT_EQ(r, worldRect(1, 4, 2, 6)) << "a NaN coordinate is ignored";

    // An infinite rectangle already covers the point and keeps its own position.
    PositionExtentInWorldSpace everywhere = infinite(1, 2);
    everywhere.include(PositionInWorldSpace(100, 100));
    EXPECT_EQ(everywhere, infinite(1, 2));

    // A NaN in the rectangle itself is not ignored: it carries over into the new width, and the
    // extent check refuses that.
    PositionExtentInWorldSpace broken = worldRect(kNaN, 0, 1, 1);
    EXPECT_TRUE(throws<ParameterException>([&] { broken.include(PositionInWorldSpace(0, 0)); },
                                           kWorldExtentFile, "width >= 0.0"));
}

// --- Pixel and image rectangles --------------------------------------------------------------

TEST(PixelRectTest, DefaultHasADefinedZeroExtent) {
    // Unlike the world rectangle, whose default is undefined, a default pixel rectangle has a
    // readable zero extent. Code that moves from one type to the other cannot use isDefined() to
    // detect a fresh one.
    const PositionExtentInPixelSpace r;
    EXPECT_TRUE(r.extent().isDefined());
    EXPECT_EQ(r, PositionExtentInPixelSpace(ExtentInPixelSpace(0, 0)));
    EXPECT_EQ(textOf(r), "(0, 0), (0, 0)");
    EXPECT_EQ(textOf(PositionExtentInPixelSpace(ExtentInPixelSpace(eInfinite))),
              "(0, 0), infinite");
}

TEST(PixelRectTest, ShiftsAndCompares) {
    const PositionExtentInPixelSpace r(PositionInPixelSpace(1, 2), ExtentInPixelSpace(3, 4));
    // Only the position moves, to (1 + 1, 2 - 1) = (2, 1); the extent is carried over.
    EXPECT_EQ(r + PositionInPixelSpace(1, -1),
              PositionExtentInPixelSpace(PositionInPixelSpace(2, 1), ExtentInPixelSpace(3, 4)));
    EXPECT_EQ(r - PositionInPixelSpace(1, 2), PositionExtentInPixelSpace(ExtentInPixelSpace(3, 4)));
    PositionExtentInPixelSpace moved = r;
    // Integer shifts cancel exactly, so the rectangle must come back equal.
    moved += PositionInPixelSpace(5, 5);
    moved -= PositionInPixelSpace(5, 5);
    EXPECT_EQ(moved, r);
    // This pair differs only in the state of the extent and the next only in the position, so
    // equality has to look at both.
    EXPECT_NE(r, PositionExtentInPixelSpace(PositionInPixelSpace(1, 2), ExtentInPixelSpace()));
    EXPECT_NE(r, PositionExtentInPixelSpace(ExtentInPixelSpace(3, 4)));
}

TEST(ImageRectTest, StoresAndPrints) {
    EXPECT_EQ(textOf(PositionExtentInImageSpace()), "(0, 0), (0, 0)");
    const PositionExtentInImageSpace r(PositionInImageSpace(1, -2), ExtentInImageSpace(3, 4));
    // The outer getter returns the image space type and the inner one its int2, so both layers are
    // read here.
    EXPECT_EQ(r.position().position(), int2(1, -2));
    EXPECT_EQ(r.extent().extent(), int2(3, 4));
    EXPECT_EQ(textOf(r), "(1, -2), (3, 4)");
}

} // namespace
