/*
 * Exercises a region value that either holds no region at all or holds a rectangle, and checks
 * that operations, comparison and copying respect the difference. The printed form tells the
 * states apart: "[]" means nothing is held, "Empty" means a rectangle is held that covers no
 * point. Single tests walk one value through chained changes, so their expected rectangles depend
 * on the order of the calls. Two parameterized suites run one test body over a table whose lambdas
 * build or copy a fresh value for each case.
 */
#include "Builders.h"
#include "CaseName.h"
#include "FloatBits.h"
#include "Throws.h"

#include <vor/core/exceptions/InternalException.h>
#include <vor/core/math/region_2d/BoundingRegion.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace vor::test;
using VOR::BoundingRect;
using VOR::BoundingRegion;
using VOR::BoundingRegionBase;
using VOR::float2;

namespace {

// The characters are copied into a std::string, so EXPECT_EQ compares contents where two char
// pointers would be compared by address.
std::string text(const BoundingRegionBase& region) {
    return region.toString().c_str();
}

TEST(BoundingRegionTest, WithoutARegionIsEmptyEverywhere) {
    const BoundingRegion none;
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(text(none), "[]");
    EXPECT_TRUE(none.convexHull().empty());
    EXPECT_EQ(none.boundingRect(), BoundingRect());
    EXPECT_EQ(none.representation(), BoundingRegionBase::eUnspecified);
    EXPECT_FALSE(none.contains(float2(0, 0)));
    EXPECT_FALSE(none.contains(BoundingRect()));
    // Equal to another empty value, yet containing nothing, not even it.
    EXPECT_TRUE(none == BoundingRegion());
    EXPECT_FALSE(none.contains(BoundingRegion()));
}

TEST(BoundingRegionTest, TwoCornersHoldThatRectangle) {
    // The higher corner is given first, yet the expectations below need it sorted into minimum (0,
    // 0) and maximum (2, 2).
    const BoundingRegion r = region(2, 2, 0, 0);
    EXPECT_FALSE(r.isEmpty());
    EXPECT_EQ(r.representation(), BoundingRegionBase::eRectangle);
    // The corner itself counts as inside: bounds are inclusive.
    EXPECT_TRUE(r.contains(float2(2, 2)));
    EXPECT_FALSE(r.contains(float2(2.5f, 2)));
    EXPECT_EQ(text(r), text(rect(0, 0, 2, 2)));
    EXPECT_EQ(r.boundingRect(), rect(0, 0, 2, 2));
    EXPECT_EQ(r.convexHull().size(), 4u);
}

TEST(BoundingRegionTest, FirstChangeOfAnEmptyValueWorksOnANowhereRectangle) {
    BoundingRegion r;
    // The union of nowhere and a point is the rectangle from (1, 1) to (1, 1). It has no area but
    // covers one point, so it is not empty.
    r.include(float2(1, 1));
    EXPECT_FALSE(r.isEmpty());
    EXPECT_EQ(r.representation(), BoundingRegionBase::eRectangle);
    EXPECT_EQ(r.boundingRect(), rect(1, 1, 1, 1));

    BoundingRegion plane;
    plane.makeEverywhere();
    EXPECT_EQ(plane.boundingRect(), BoundingRect::infinitePlane());

    BoundingRegion moved;
    moved.translate(float2(1, 1));
    // Moving nowhere leaves it nowhere, but the value now holds a rectangle, so it prints "Empty"
    // and no longer "[]".
    EXPECT_EQ(text(moved), "Empty");

    // Nowhere eroded by an empty rectangle is the whole plane.
    BoundingRegion eroded;
    // Erosion keeps the positions at which the whole operand fits inside. An operand without
    // points fits at every position, even in nowhere.
    eroded.erode(BoundingRect());
    EXPECT_EQ(eroded.boundingRect(), BoundingRect::infinitePlane());
}

TEST(BoundingRegionTest, ForwardsChangesToTheHeldRectangle) {
    BoundingRegion r = region(0, 0, 2, 1);
    // This matrix maps (x, y) to (-y, x), a quarter turn: x from 0 to 2 becomes the y range, and y
    // from 0 to 1 becomes the x range -1 to 0.
    r.transform(matrix(0, -1, 1, 0));
    EXPECT_EQ(r.boundingRect(), rect(-1, 0, 0, 2));
    r.translate(float2(1, 0));
    EXPECT_EQ(r.boundingRect(), rect(0, 0, 1, 2));
    r.outset(float2(1, 1));
    EXPECT_EQ(r.boundingRect(), rect(-1, -1, 2, 3));
    // The cut spans the full width of the rectangle, so what remains is still a rectangle: the
    // strip with y from 2 to 3 goes away.
    r.subtract(rect(-5, 2, 5, 5));
    EXPECT_EQ(r.boundingRect(), rect(-1, -1, 2, 2));
    r.intersect(region(0, 0, 9, 9));
    EXPECT_EQ(r.boundingRect(), rect(0, 0, 2, 2));
    // Including a separate rectangle also covers the gap between the two, since the result must
    // itself be one rectangle.
    r.include(region(5, 5, 6, 6));
    EXPECT_EQ(r.boundingRect(), rect(0, 0, 6, 6));
    // Each bound moves by the matching bound of the operand: 0 - (-1) = 1 and 6 - 1 = 5. The
    // dilation below adds instead: 1 + 0 = 1 and 5 + 1 = 6.
    r.erode(rect(-1, -1, 1, 1));
    EXPECT_EQ(r.boundingRect(), rect(1, 1, 5, 5));
    r.dilate(region(0, 0, 1, 1));
    EXPECT_EQ(r.boundingRect(), rect(1, 1, 6, 6));
    EXPECT_TRUE(r.contains(region(1, 1, 6, 6)));
    EXPECT_FALSE(r.contains(region(1, 1, 6, 7)));
}

TEST(BoundingRegionTest, OutsetWithABadOffsetLeavesTheValueWithoutARegion) {
    BoundingRegion none;
    EXPECT_TRUE(throws<VOR::InternalException>([&] { none.outset(float2(-1, 0)); },
                                               "core/math/region_2d/BoundingRegionBase.cpp",
                                               "vOutset.x >= 0.f && vOutset.y >= 0.f"));
    // A valid outset of a value without a region leaves it "Empty", so "[]" shows that the offset
    // was refused before any rectangle was kept.
    EXPECT_EQ(text(none), "[]");
}

// ---------------------------------------------------------------------------------------------
// The two empty states: no region, or a held rectangle that is empty.

struct EmptyState {
    const char* name;
    // A factory rather than a finished value, so the steps that lead to the state run inside the
    // test.
    std::function<BoundingRegion()> make;
    const char* text;
    BoundingRegionBase::teRepresentation representation;
};

class EmptyStateTest : public ::testing::TestWithParam<EmptyState> {};

// Comparisons are made in both operand orders, because either side may be the one that holds no
// region.
TEST_P(EmptyStateTest, IsEmptyEqualsNoRegionAndPrintsItsState) {
    const EmptyState& c = GetParam();
    const BoundingRegion r = c.make();
    EXPECT_TRUE(r.isEmpty());
    EXPECT_EQ(text(r), c.text);
    EXPECT_EQ(r.representation(), c.representation);
    EXPECT_TRUE(r == BoundingRegion());
    EXPECT_TRUE(BoundingRegion() == r);
    EXPECT_FALSE(r != BoundingRegion());
    EXPECT_TRUE(r != region(0, 0, 1, 1));
    EXPECT_TRUE(region(0, 0, 1, 1) != r);
}

const EmptyState kEmptyStates[] = {
    {"Default", [] { return BoundingRegion(); }, "[]", BoundingRegionBase::eUnspecified},
    {"MadeNowhere",
     [] {
         BoundingRegion r = region(0, 0, 1, 1);
         r.makeNowhere();
         return r;
     },
     "[]", BoundingRegionBase::eUnspecified},
    {"IntersectedWithADisjointRectangle",
     [] {
         BoundingRegion r = region(0, 0, 1, 1);
         // The larger minimum is 2 and the smaller maximum is 1, so the bounds cross and the held
         // rectangle covers nothing.
         r.intersect(rect(2, 2, 3, 3));
         return r;
     },
     "Empty", BoundingRegionBase::eRectangle},
    {"OutsetWithoutARegion",
     [] {
         BoundingRegion r;
         r.outset(float2(1, 1));
         return r;
     },
     "Empty", BoundingRegionBase::eRectangle},
    {"InsetPastHalfTheSize",
     [] {
         BoundingRegion r = region(0, 0, 1, 1);
         // Each side moves in by 1: the minimum becomes 1 and the maximum 0, which again covers
         // nothing.
         r.inset(float2(1, 1));
         return r;
     },
     "Empty", BoundingRegionBase::eRectangle},
};

INSTANTIATE_TEST_SUITE_P(States, EmptyStateTest, ::testing::ValuesIn(kEmptyStates),
                         vor::test::caseName);

TEST(BoundingRegionTest, EqualityComparesTheCoveredSets) {
    EXPECT_TRUE(region(0, 0, 1, 1) == region(1, 1, 0, 0));
    // The smaller rectangle lies inside the larger, so a containment check in one direction only
    // would fail this line or the next.
    EXPECT_TRUE(region(0, 0, 1, 1) != region(0, 0, 1, 2));
    EXPECT_TRUE(region(0, 0, 1, 2) != region(0, 0, 1, 1));
    BoundingRegion plane;
    plane.makeEverywhere();
    BoundingRegion otherPlane;
    otherPlane.include(BoundingRect::infinitePlane());
    EXPECT_TRUE(plane == otherPlane);
}

// ---------------------------------------------------------------------------------------------
// Copies are deep: every way of copying gives a value that changes on its own.

struct CopyWay {
    const char* name;
    std::function<std::unique_ptr<BoundingRegion>(const BoundingRegion&)> copy;
};

class DeepCopyTest : public ::testing::TestWithParam<CopyWay> {};

// Each side is changed in turn while the other is checked. With a shared rectangle, the
// translation would also move the source, and makeNowhere() would take the region from the copy.
TEST_P(DeepCopyTest, CopyAndSourceChangeIndependently) {
    BoundingRegion source = region(0, 0, 2, 1);
    std::unique_ptr<BoundingRegion> copy = GetParam().copy(source);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(*copy == source);

    copy->translate(float2(10, 10));
    EXPECT_EQ(source.boundingRect(), rect(0, 0, 2, 1));
    source.makeNowhere();
    EXPECT_EQ(copy->boundingRect(), rect(10, 10, 12, 11));

    // A copy of no region holds none either.
    std::unique_ptr<BoundingRegion> copyOfNone = GetParam().copy(BoundingRegion());
    ASSERT_TRUE(copyOfNone);
    EXPECT_EQ(text(*copyOfNone), "[]");
}

const CopyWay kCopyWays[] = {
    {"CopyConstructor",
     [](const BoundingRegion& r) {
         return std::unique_ptr<BoundingRegion>(new BoundingRegion(r));
     }},
    {"Assignment",
     [](const BoundingRegion& r) {
         // The target starts with a rectangle of its own, so assignment has to replace it, or drop
         // it when the source holds none.
         std::unique_ptr<BoundingRegion> copy(new BoundingRegion(float2(5, 5), float2(6, 6)));
         *copy = r;
         return copy;
     }},
    {"Clone", [](const BoundingRegion& r) { return std::unique_ptr<BoundingRegion>(r.clone()); }},
};

INSTANTIATE_TEST_SUITE_P(Ways, DeepCopyTest, ::testing::ValuesIn(kCopyWays), vor::test::caseName);

TEST(BoundingRegionTest, SelfAssignmentKeepsTheRegion) {
    BoundingRegion r = region(0, 0, 2, 1);
    BoundingRegion& alias = r;
    // Both sides are the same object: releasing the old rectangle before copying the source would
    // lose the region.
    r = alias;
    EXPECT_EQ(r.boundingRect(), rect(0, 0, 2, 1));
}

TEST(BoundingRegionTest, CloneThroughTheBaseKeepsTheDynamicType) {
    const BoundingRegion r = region(0, 0, 2, 1);
    const BoundingRegionBase& base = r;
    std::unique_ptr<BoundingRegionBase> copy(base.clone());
    // The bounds alone could not tell a cloned value from a clone of just its inner rectangle, so
    // the type is checked as well.
    ASSERT_NE(dynamic_cast<BoundingRegion*>(copy.get()), nullptr);
    EXPECT_EQ(copy->boundingRect(), rect(0, 0, 2, 1));
}

} // namespace
