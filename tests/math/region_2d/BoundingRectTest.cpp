/*
 * Checks an axis-aligned rectangle given by two corners, where an empty one has a minimum above
 * its maximum and the default, called nowhere here, runs from +inf to -inf. Operations that change
 * a rectangle are tables: a parameterized test copies the start value, applies the change or the
 * matrix and compares the corners exactly. Empty rectangles come in two kinds, nowhere and crossed
 * finite corners, and many cases show which one an operation leaves. Infinite sides are tested
 * alongside, since adding opposite infinities or multiplying zero by infinity would turn a corner
 * into NaN.
 */
#include "Builders.h"
#include "CaseName.h"
#include "FloatBits.h"
#include "Throws.h"

#include <vor/core/exceptions/InternalException.h>
#include <vor/core/math/region_2d/BoundingRegion.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>

using namespace vor::test;
using VOR::BoundingRect;
using VOR::BoundingRegion;
using VOR::float2;

namespace {

TEST(BoundingRectTest, DefaultIsNowhere) {
    const BoundingRect r;
    EXPECT_TRUE(r.isEmpty());
    EXPECT_EQ(r.minimum(), float2(kInf, kInf));
    EXPECT_EQ(r.maximum(), float2(-kInf, -kInf));
    EXPECT_EQ(r, BoundingRect());
    // Width is the plain difference, -inf - inf. Two such sides multiply to +inf, so an area of 0
    // needs emptiness to be handled apart.
    EXPECT_EQ(r.width(), -kInf);
    EXPECT_EQ(r.area(), 0.f);
    EXPECT_EQ(r.representation(), VOR::BoundingRegionBase::eRectangle);
}

TEST(BoundingRectTest, CornersInAnyOrderSpanAClosedRectangle) {
    const BoundingRect r = rect(3, 1, 0, 2);
    EXPECT_EQ(r.minimum(), float2(0, 1));
    EXPECT_EQ(r.maximum(), float2(3, 2));
    EXPECT_FALSE(r.isEmpty());
    EXPECT_TRUE(r.contains(float2(3, 2)));
    EXPECT_TRUE(r.contains(float2(0, 1)));
    EXPECT_FALSE(r.contains(float2(3.5f, 2)));
    // Comparisons with NaN are false, so a point has to be accepted for passing the bounds; a test
    // that only rejects points beyond a bound would let this one in.
    EXPECT_FALSE(r.contains(float2(kNaN, 1.5f)));
    EXPECT_EQ(r.width(), 3.f);
    EXPECT_EQ(r.height(), 1.f);
    EXPECT_EQ(r.area(), 3.f);
}

TEST(BoundingRectTest, AreaOfLinesIsZeroAndOfThePlaneInfinite) {
    EXPECT_EQ(rect(1, 0, 1, 5).area(), 0.f);
    EXPECT_EQ(rect(0, 2, 5, 2).area(), 0.f);
    // The corners are (2, 2) and (1, 1): both sides are -1, and their product would be 1.
    EXPECT_EQ(crossedRect().area(), 0.f);
    EXPECT_EQ(rect(0, -kInf, 0, kInf).area(), 0.f); // not 0 times infinity
    EXPECT_EQ(rect(-kInf, 3, kInf, 3).area(), 0.f);
    EXPECT_EQ(BoundingRect::infinitePlane().area(), kInf);
}

TEST(BoundingRectTest, EverywhereContainsPointsAtInfinity) {
    const BoundingRect plane = BoundingRect::infinitePlane();
    EXPECT_EQ(plane.minimum(), float2(-kInf, -kInf));
    EXPECT_EQ(plane.maximum(), float2(kInf, kInf));
    EXPECT_TRUE(plane.contains(float2(kInf, -kInf)));
    EXPECT_FALSE(plane.contains(float2(0, kNaN)));
}

TEST(BoundingRectTest, EqualityIsExactAndNaNIsNeverEqual) {
    EXPECT_EQ(rect(0, 0, 1, 1), rect(1, 1, 0, 0));
    EXPECT_NE(rect(0, 0, 1, 1), rect(0, 0, 1, 2));
    // Both are empty, yet they differ: equality compares corners, not the set of points covered.
    EXPECT_NE(crossedRect(), BoundingRect());

    BoundingRect withNaN;
    withNaN.dilate(BoundingRect::infinitePlane()); // opposite infinities: NaN corners
    EXPECT_NE(withNaN, withNaN);
}

TEST(BoundingRectTest, HullListsTheCornersCounterClockwiseFromTheMinimum) {
    const VOR::Vector<float2> hull = rect(0, 0, 2, 1).convexHull();
    ASSERT_EQ(hull.size(), 4u);
    EXPECT_EQ(hull[0], float2(0, 0));
    EXPECT_EQ(hull[1], float2(2, 0));
    EXPECT_EQ(hull[2], float2(2, 1));
    EXPECT_EQ(hull[3], float2(0, 1));

    // A rectangle flattened to a line still gives four points, two of them repeats, so a caller
    // cannot take the hull's points to be distinct.
    EXPECT_EQ(rect(1, 0, 1, 3).convexHull().size(), 4u);
    EXPECT_TRUE(BoundingRect().convexHull().empty());
    EXPECT_TRUE(crossedRect().convexHull().empty());
}

TEST(BoundingRectTest, TextListsBothCornersOrSaysEmpty) {
    EXPECT_EQ(std::string(rect(0, 0, 2, 1).toString().c_str()), "0, 0   2, 1   ");
    EXPECT_EQ(std::string(rect(-1.5f, 0.25f, 1e7f, 3).toString().c_str()),
              "-1.5, 0.25   1e+07, 3   ");
    EXPECT_EQ(std::string(BoundingRect().toString().c_str()), "Empty");
    EXPECT_EQ(std::string(crossedRect().toString().c_str()), "Empty");

    std::ostringstream os;
    const VOR::BoundingRegionBase& region = rect(0, 0, 2, 1);
    os << region;
    EXPECT_EQ(os.str(), "0, 0   2, 1   ");
}

TEST(BoundingRectTest, CloneIsAnIndependentRectangle) {
    BoundingRect original = rect(0, 0, 2, 1);
    const VOR::BoundingRegionBase& asBase = original;
    // The caller owns the clone and deletes it through the base pointer at the end of the test.
    VOR::BoundingRegionBase* copy = asBase.clone();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(dynamic_cast<BoundingRect*>(copy), nullptr);
    EXPECT_EQ(*static_cast<BoundingRect*>(copy), original);
    // Shared corners would move the copy to (5, 5)-(7, 6) too.
    original.translate(float2(5, 5));
    EXPECT_EQ(copy->boundingRect(), rect(0, 0, 2, 1));
    delete copy;
}

// ---------------------------------------------------------------------------------------------
// Operations that change a rectangle: start value, the change, the corners expected.

struct RectChange {
    const char* name;
    BoundingRect start;
    std::function<void(BoundingRect&)> apply;
    // The expected corners are kept apart because rect() sorts its arguments: a crossed result
    // such as (2, 2), (1, 1) could not be written with it.
    float2 minimum;
    float2 maximum;
};

class RectChangeTest : public ::testing::TestWithParam<RectChange> {};

TEST_P(RectChangeTest, GivesTheExpectedCorners) {
    const RectChange& c = GetParam();
    BoundingRect r = c.start;
    c.apply(r);
    EXPECT_EQ(r.minimum(), c.minimum) << r.toString();
    EXPECT_EQ(r.maximum(), c.maximum) << r.toString();
}

// Corners of the nowhere rectangle. min(inf, 1) and max(-inf, 1) are both 1, so the first point
// included replaces them.
const float2 kNowhereMin(kInf, kInf);
const float2 kNowhereMax(-kInf, -kInf);

// region(...) is a region value, not a rectangle: a rectangle reads it through its convex hull.

const RectChange kIncludeCases[] = {
    {"PointIntoNowhere", BoundingRect(), [](BoundingRect& r) { r.include(float2(1, 2)); },
     float2(1, 2), float2(1, 2)},
    {"NaNPointIntoNowhere", BoundingRect(), [](BoundingRect& r) { r.include(float2(kNaN, kNaN)); },
     kNowhereMin, kNowhereMax},
    {"PointWithNaN", rect(0, 0, 1, 1), [](BoundingRect& r) { r.include(float2(kNaN, 5)); },
     float2(0, 0), float2(1, 5)},
    {"RectIntoRect", rect(0, 0, 1, 1), [](BoundingRect& r) { r.include(rect(2, -1, 3, 0.5f)); },
     float2(0, -1), float2(3, 1)},
    {"EmptyRectIntoRect", rect(0, 0, 1, 1), [](BoundingRect& r) { r.include(crossedRect()); },
     float2(0, 0), float2(1, 1)},
    // An empty rectangle takes the corners of a rectangle argument as they are.
    {"EmptyRectIntoNowhere", BoundingRect(), [](BoundingRect& r) { r.include(crossedRect()); },
     float2(2, 2), float2(1, 1)},
    {"RegionIntoNowhere", BoundingRect(), [](BoundingRect& r) { r.include(region(1, 1, 2, 3)); },
     float2(1, 1), float2(2, 3)},
    {"RegionIntoRect", rect(0, 0, 1, 1), [](BoundingRect& r) { r.include(region(4, 4, 5, 5)); },
     float2(0, 0), float2(5, 5)},
    {"EmptyRegionIntoRect", rect(0, 0, 1, 1), [](BoundingRect& r) { r.include(BoundingRegion()); },
     float2(0, 0), float2(1, 1)},
};
// The prefix keeps the runs of RectChangeTest apart, so each table needs its own. In this one a
// NaN coordinate changes nothing on its axis: (NaN, 5) leaves x at 0 to 1 and raises the maximum y
// to 5.
INSTANTIATE_TEST_SUITE_P(Include, RectChangeTest, ::testing::ValuesIn(kIncludeCases),
                         vor::test::caseName);

// Intersecting takes the larger minimum and the smaller maximum per axis: (0, 0)-(2, 2) with (1,
// -1)-(3, 1) gives (1, 0)-(2, 1). An empty argument is handled apart: the crossed corners (2, 2),
// (1, 1) would otherwise come through where nowhere is expected.
const RectChange kIntersectCases[] = {
    {"Overlapping", rect(0, 0, 2, 2), [](BoundingRect& r) { r.intersect(rect(1, -1, 3, 1)); },
     float2(1, 0), float2(2, 1)},
    // Disjoint rectangles leave the crossed corners, which count as empty.
    {"Disjoint", rect(0, 0, 1, 1), [](BoundingRect& r) { r.intersect(rect(2, 2, 3, 3)); },
     float2(2, 2), float2(1, 1)},
    {"WithEmptyRect", rect(0, 0, 1, 1), [](BoundingRect& r) { r.intersect(crossedRect()); },
     kNowhereMin, kNowhereMax},
    {"WithEmptyRegion", rect(0, 0, 1, 1), [](BoundingRect& r) { r.intersect(BoundingRegion()); },
     kNowhereMin, kNowhereMax},
    {"EmptyStaysAsItIs", crossedRect(), [](BoundingRect& r) { r.intersect(rect(0, 0, 5, 5)); },
     float2(2, 2), float2(1, 1)},
    {"WithRegion", rect(0, 0, 2, 2), [](BoundingRect& r) { r.intersect(region(1, 1, 5, 5)); },
     float2(1, 1), float2(2, 2)},
    {"WithThePlane", rect(0, 0, 2, 2),
     [](BoundingRect& r) { r.intersect(BoundingRect::infinitePlane()); }, float2(0, 0),
     float2(2, 2)},
};
INSTANTIATE_TEST_SUITE_P(Intersect, RectChangeTest, ::testing::ValuesIn(kIntersectCases),
                         vor::test::caseName);

// Captures the cut by value: the temporary passed in is gone before the test runs the function.
std::function<void(BoundingRect&)> subtracting(const BoundingRect& cut) {
    return [cut](BoundingRect& r) { r.subtract(cut); };
}

// From the square (0, 0)-(10, 10): strips that hold a side cut it back, anything else is kept.
const RectChange kSubtractCases[] = {
    {"BottomStrip", rect(0, 0, 10, 10), subtracting(rect(-1, -1, 11, 5)), float2(0, 5),
     float2(10, 10)},
    {"TopStrip", rect(0, 0, 10, 10), subtracting(rect(-1, 5, 11, 11)), float2(0, 0), float2(10, 5)},
    {"LeftStrip", rect(0, 0, 10, 10), subtracting(rect(-1, -1, 3, 11)), float2(3, 0),
     float2(10, 10)},
    {"RightStrip", rect(0, 0, 10, 10), subtracting(rect(7, -1, 11, 11)), float2(0, 0),
     float2(7, 10)},
    {"StripFlushWithTheSides", rect(0, 0, 10, 10), subtracting(rect(0, 0, 10, 5)), float2(0, 5),
     float2(10, 10)},
    {"StripTouchingTheEdgeOnly", rect(0, 0, 10, 10), subtracting(rect(-1, -1, 11, 0)), float2(0, 0),
     float2(10, 10)},
    {"NarrowerStrip", rect(0, 0, 10, 10), subtracting(rect(1, -1, 11, 5)), float2(0, 0),
     float2(10, 10)},
    {"Inside", rect(0, 0, 10, 10), subtracting(rect(2, 2, 3, 3)), float2(0, 0), float2(10, 10)},
    {"CornerNotch", rect(0, 0, 10, 10), subtracting(rect(-1, -1, 3, 3)), float2(0, 0),
     float2(10, 10)},
    {"MiddleBand", rect(0, 0, 10, 10), subtracting(rect(-1, 4, 11, 6)), float2(0, 0),
     float2(10, 10)},
    // Covering everything cuts on both axes: empty, with corners taken from the cut.
    {"Everything", rect(0, 0, 10, 10), subtracting(rect(-1, -1, 11, 11)), float2(11, 11),
     float2(-1, -1)},
    {"Nothing", rect(0, 0, 10, 10), [](BoundingRect& r) { r.subtract(BoundingRect()); },
     float2(0, 0), float2(10, 10)},
    {"RegionStrip", rect(0, 0, 10, 10), [](BoundingRect& r) { r.subtract(region(-1, 8, 11, 12)); },
     float2(0, 0), float2(10, 8)},
};
// A cut shows only if what remains has a smaller bounding rectangle. (-1, -1)-(11, 5) spans the
// whole width and moves the minimum y to 5; starting at x = 1 it leaves the column from 0 to 1 at
// full height, so nothing moves. The middle band leaves two pieces whose common bounds are still
// the square.
INSTANTIATE_TEST_SUITE_P(Subtract, RectChangeTest, ::testing::ValuesIn(kSubtractCases),
                         vor::test::caseName);

// Dilation adds minimum to minimum and maximum to maximum: (0, 0) + (-1, -1) and (1, 1) + (1, 2)
// give (-1, -1) and (2, 3). An inset moves the sides inward without stopping where they meet: by 1
// on a unit square it leaves (1, 1), (0, 0), which is empty.
const RectChange kMinkowskiCases[] = {
    {"Outset", rect(0, 0, 1, 1), [](BoundingRect& r) { r.outset(float2(1, 2)); }, float2(-1, -2),
     float2(2, 3)},
    {"InsetPastHalfTheSize", rect(0, 0, 1, 1), [](BoundingRect& r) { r.inset(float2(1, 1)); },
     float2(1, 1), float2(0, 0)},
    {"DilateByRegion", rect(0, 0, 1, 1), [](BoundingRect& r) { r.dilate(region(-1, -1, 1, 2)); },
     float2(-1, -1), float2(2, 3)},
    {"DilateByNowhere", rect(0, 0, 1, 1), [](BoundingRect& r) { r.dilate(BoundingRect()); },
     kNowhereMin, kNowhereMax},
    {"NowhereDilatedStaysNowhere", BoundingRect(),
     [](BoundingRect& r) { r.dilate(rect(-1, -1, 1, 1)); }, kNowhereMin, kNowhereMax},
    {"ErodeByNowhere", rect(0, 0, 1, 1), [](BoundingRect& r) { r.erode(BoundingRect()); },
     float2(-kInf, -kInf), float2(kInf, kInf)},
    {"ErodeByCrossedEmpty", rect(0, 0, 1, 1), [](BoundingRect& r) { r.erode(crossedRect()); },
     float2(-kInf, -kInf), float2(kInf, kInf)},
    {"ErodeByItself", rect(0, 0, 2, 3), [](BoundingRect& r) { r.erode(r); }, float2(0, 0),
     float2(0, 0)},
    {"NowhereErodedByItself", BoundingRect(), [](BoundingRect& r) { r.erode(r); },
     float2(-kInf, -kInf), float2(kInf, kInf)},
};
// Eroding by something empty gives the plane, whichever kind of empty it is. In the last case the
// argument is the rectangle itself, and subtracting corner from corner would be inf - inf, a NaN,
// so emptiness has to be settled before the arithmetic.
INSTANTIATE_TEST_SUITE_P(Minkowski, RectChangeTest, ::testing::ValuesIn(kMinkowskiCases),
                         vor::test::caseName);

const RectChange kTranslateCases[] = {
    {"Finite", rect(0, 0, 1, 2), [](BoundingRect& r) { r.translate(float2(3, -1)); }, float2(3, -1),
     float2(4, 1)},
    {"Nowhere", BoundingRect(), [](BoundingRect& r) { r.translate(float2(3, -1)); }, kNowhereMin,
     kNowhereMax},
    {"Everywhere", BoundingRect::infinitePlane(),
     [](BoundingRect& r) { r.translate(float2(3, -1)); }, float2(-kInf, -kInf), float2(kInf, kInf)},
};
// A finite offset leaves infinite corners where they are, inf + 3 being inf, so plain addition
// serves nowhere and the plane as well.
INSTANTIATE_TEST_SUITE_P(Translate, RectChangeTest, ::testing::ValuesIn(kTranslateCases),
                         vor::test::caseName);

// Rectangles at infinity and degenerate ones, where a step taken in the wrong order or a term
// chosen by the wrong rule shows as a NaN corner or as a corner at the wrong infinity.
const RectChange kInfiniteAndDegenerateCases[] = {
    // The argument's emptiness is looked at before this rectangle's.
    {"EmptyIntersectedWithEmptyRegion", crossedRect(),
     [](BoundingRect& r) { r.intersect(BoundingRegion()); }, kNowhereMin, kNowhereMax},
    // Nowhere first, then the corner sums: no opposite infinities meet.
    {"PlaneDilatedByNowhere", BoundingRect::infinitePlane(),
     [](BoundingRect& r) { r.dilate(BoundingRect()); }, kNowhereMin, kNowhereMax},
    // x - 2y at the corner (inf, inf) meets opposite infinities: the term of the entry larger in
    // magnitude, -2y, decides.
    {"EdgeAtInfinityLargerEntryDecides", rect(0, kInf, kInf, kInf),
     [](BoundingRect& r) { r.transform(matrix(1, -2, 0, 1)); }, float2(-kInf, kInf),
     float2(-kInf, kInf)},
    // x - y there: entries of equal magnitude leave the y term.
    {"EdgeAtInfinityTieTakesTheYTerm", rect(0, kInf, kInf, kInf),
     [](BoundingRect& r) { r.transform(matrix(1, -1, 0, 1)); }, float2(-kInf, kInf),
     float2(-kInf, kInf)},
};
// In both edge cases the corner (0, inf) goes to x = -inf without conflict; only (inf, inf) needs
// the rule. Keeping the x term there would give a maximum x of +inf instead of -inf.
INSTANTIATE_TEST_SUITE_P(InfiniteAndDegenerate, RectChangeTest,
                         ::testing::ValuesIn(kInfiniteAndDegenerateCases), vor::test::caseName);

// This rectangle's own emptiness does not stop the sums, so the minimum becomes inf + -inf. The
// other way round, the plane dilated by nowhere, is settled by the empty argument and gives
// nowhere.
TEST(BoundingRectTest, NowhereDilatedByThePlaneHasNaNCorners) {
    BoundingRect r;
    r.dilate(BoundingRect::infinitePlane());
    EXPECT_TRUE(std::isnan(r.minimum()[0]) && std::isnan(r.minimum()[1]));
    EXPECT_TRUE(std::isnan(r.maximum()[0]) && std::isnan(r.maximum()[1]));
}

// ---------------------------------------------------------------------------------------------
// Transformation: the bounding rectangle of the image, with infinite sides kept.

struct TransformCase {
    const char* name;
    VOR::float2x2 matrix;
    BoundingRect start;
    BoundingRect expected;
};

class TransformTest : public ::testing::TestWithParam<TransformCase> {};

TEST_P(TransformTest, GivesTheBoundingRectangleOfTheImage) {
    const TransformCase& c = GetParam();
    BoundingRect r = c.start;
    r.transform(c.matrix);
    EXPECT_EQ(r, c.expected) << r.toString();
}

const VOR::float2x2 kIdentity;
const VOR::float2x2 kAxisSwap = matrix(0, 1, 1, 0);
// Sends (x, y) to (-y, x), so the range x >= 0, y <= 5 becomes x >= -5, y >= 0.
const VOR::float2x2 kQuarterTurn = matrix(0, -1, 1, 0);
const VOR::float2x2 kQuarterTurnBack = matrix(0, 1, -1, 0);
const VOR::float2x2 kHalfTurn = matrix(-1, 0, 0, -1);
const BoundingRect kPlane = BoundingRect::infinitePlane();

// A finite result spans the moved corners: under (2x + y, 3y) the unit square reaches from (0, 0)
// to (3, 3). For the plane and the zero matrix a zero entry has to cancel an infinite coordinate,
// since 0 times infinity is NaN in floating point. Empty input does not keep crossed corners: it
// becomes nowhere.
const TransformCase kTransformCases[] = {
    {"FiniteQuarterTurn", kQuarterTurn, rect(0, 0, 2, 1), rect(-1, 0, 0, 2)},
    {"FiniteScaleAndShear", matrix(2, 1, 0, 3), rect(0, 0, 1, 1), rect(0, 0, 3, 3)},
    {"FiniteToAPoint", VOR::float2x2(0.f), rect(1, 2, 3, 4), rect(0, 0, 0, 0)},
    {"PlaneIdentity", kIdentity, kPlane, kPlane},
    {"PlaneAxisSwap", kAxisSwap, kPlane, kPlane},
    {"PlaneQuarterTurn", kQuarterTurn, kPlane, kPlane},
    {"PlaneQuarterTurnBack", kQuarterTurnBack, kPlane, kPlane},
    {"PlaneHalfTurn", kHalfTurn, kPlane, kPlane},
    // Opposite infinities meet in x: the term with the larger entry decides (a tie takes y's).
    {"PlaneShear", matrix(1, 1, 0, 1), kPlane, kPlane},
    {"PlaneToAPoint", VOR::float2x2(0.f), kPlane, rect(0, 0, 0, 0)},
    {"HalfPlaneQuarterTurn", kQuarterTurn, rect(0, -kInf, kInf, 5), rect(-5, 0, kInf, kInf)},
    {"StripAxisSwap", kAxisSwap, rect(-kInf, 0, kInf, 1), rect(0, -kInf, 1, kInf)},
    {"EmptyBecomesNowhere", kQuarterTurn, crossedRect(), BoundingRect()},
};

INSTANTIATE_TEST_SUITE_P(Matrices, TransformTest, ::testing::ValuesIn(kTransformCases),
                         vor::test::caseName);

// ---------------------------------------------------------------------------------------------

TEST(BoundingRectTest, ContainsARectangleByItsCorners) {
    const BoundingRect square = rect(0, 0, 10, 10);
    EXPECT_TRUE(square.contains(rect(0, 0, 10, 10)));
    EXPECT_TRUE(square.contains(rect(2, 3, 4, 5)));
    EXPECT_FALSE(square.contains(rect(2, 3, 11, 5)));
    // An empty rectangle is judged by its corners.
    EXPECT_FALSE(square.contains(BoundingRect()));
    // The corners of nowhere are infinite, which the closed plane includes; those of
    // crossedRect(), (2, 2) and (1, 1), lie in the square.
    EXPECT_TRUE(BoundingRect::infinitePlane().contains(BoundingRect()));
    EXPECT_TRUE(square.contains(crossedRect()));
}

TEST(BoundingRectTest, ContainsAnyOtherRegionByItsHull) {
    const BoundingRect square = rect(0, 0, 10, 10);
    EXPECT_TRUE(square.contains(region(1, 1, 10, 10)));
    // One hull point outside is enough to refuse: here those at y = 10.5.
    EXPECT_FALSE(square.contains(region(1, 1, 10, 10.5f)));
    // No hull points: vacuously contained, unlike the nowhere rectangle.
    EXPECT_TRUE(square.contains(BoundingRegion()));
}

struct OffsetFailure {
    const char* name;
    // True calls outset, false inset; message has to be the check that belongs to that call.
    bool outset;
    float2 offset;
    const char* message;
};

class OffsetFailureTest : public ::testing::TestWithParam<OffsetFailure> {};

TEST_P(OffsetFailureTest, RefusesNegativeOrNaNAndKeepsTheRegion) {
    const OffsetFailure& c = GetParam();
    BoundingRect r = rect(0, 0, 1, 1);
    EXPECT_TRUE(throws<VOR::InternalException>(
        [&] {
            if (c.outset) {
                r.outset(c.offset);
            } else {
                r.inset(c.offset);
            }
        },
        "core/math/region_2d/BoundingRegionBase.cpp", c.message));
    // Unchanged corners show that both components are checked before either is applied: for an
    // inset of (1, -1), x alone would have been valid.
    EXPECT_EQ(r, rect(0, 0, 1, 1));
}

// NaN fails these conditions too, because NaN >= 0 is false, whereas a test for x < 0 would let it
// pass; zero is accepted. The tests quote the text of the condition, so rewording it in the
// library means changing it here.
const char* const kOutsetCheck = "vOutset.x >= 0.f && vOutset.y >= 0.f";
const char* const kInsetCheck = "vInset.x >= 0.f && vInset.y >= 0.f";

const OffsetFailure kOffsetFailures[] = {
    {"OutsetNegativeX", true, float2(-1, 0), kOutsetCheck},
    {"OutsetNegativeY", true, float2(0, -0.5f), kOutsetCheck},
    {"OutsetNaN", true, float2(kNaN, 1), kOutsetCheck},
    {"InsetNegativeY", false, float2(1, -1), kInsetCheck},
    {"InsetNaN", false, float2(0, kNaN), kInsetCheck},
};

INSTANTIATE_TEST_SUITE_P(Offsets, OffsetFailureTest, ::testing::ValuesIn(kOffsetFailures),
                         vor::test::caseName);

} // namespace
