// Region memory under the counting hooks, which this binary installs before any test runs.
#include "Builders.h"
#include "FloatBits.h"

#include "CountingHooks.h"

#include <vor/core/math/region_2d/BoundingRegion.h>

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>

using namespace vor::test;
using VOR::BoundingRect;
using VOR::BoundingRegion;
using VOR::BoundingRegionBase;
using VOR::float2;
using vor::test::lastAllocation;
using vor::test::lastRelease;
using vor::test::memoryCounts;

namespace {

// Initializing this constant during static initialization, ahead of main(), is what installs the
// hooks. Its value is not read afterwards.
[[maybe_unused]] const bool kCountingHooks = vor::test::installCountingHooksBeforeTests();

/// Every test must hand back all the memory it took.
class RegionMemoryTest : public ::testing::Test {
protected:
    // The count is taken as a baseline, so memory already held before the test does not matter.
    // TearDown() runs after the locals of the test body are destroyed, which means their regions
    // must have been released by then.
    void SetUp() override { outstanding_ = memoryCounts().outstanding(); }
    void TearDown() override { EXPECT_EQ(memoryCounts().outstanding(), outstanding_); }

private:
    std::size_t outstanding_ = 0;
};

TEST_F(RegionMemoryTest, RectangleCloneComesFromAndGoesBackToGeneralMemory) {
    const BoundingRegionBase& original = rect(0, 0, 2, 1);
    BoundingRegionBase* copy = original.clone();
    ASSERT_NE(copy, nullptr);
    // The records describe just the latest allocation, so they have to be read before anything
    // else allocates.
    EXPECT_EQ(lastAllocation().pointer, copy);
    EXPECT_EQ(lastAllocation().size, sizeof(BoundingRect));
    EXPECT_EQ(lastAllocation().type, VOR::GENERAL_MEMORY);
    EXPECT_EQ(lastAllocation().file, "core/math/region_2d/BoundingRect.cpp");

    delete copy;
    // Only the address is compared here; the object behind it is already gone.
    EXPECT_EQ(lastRelease().pointer, copy);
    EXPECT_EQ(lastRelease().type, VOR::GENERAL_MEMORY);
}

TEST_F(RegionMemoryTest, RegionValueOwnsItsRectangleInGeneralMemory) {
    BoundingRegion value = region(0, 0, 2, 1);
    // The rectangle is the last thing allocated while building the value. Its address is kept
    // because the clone below overwrites the record.
    const void* owned = lastAllocation().pointer;
    EXPECT_EQ(lastAllocation().size, sizeof(BoundingRect));
    EXPECT_EQ(lastAllocation().file, "core/math/region_2d/BoundingRegion.cpp");

    const std::size_t before = memoryCounts().allocations;
    BoundingRegion* copy = value.clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(memoryCounts().allocations, before + 2); // the value and its rectangle
    delete copy;

    // The rectangle must go back at this call, not later when the value is destroyed.
    value.makeNowhere();
    EXPECT_EQ(lastRelease().pointer, owned);
}

// The main check is the balance in TearDown(). The final comparison of allocation counts keeps
// that balance from holding merely because nothing was allocated.
TEST_F(RegionMemoryTest, EveryOperationHandsItsMemoryBack) {
    const std::size_t before = memoryCounts().allocations;
    BoundingRegion a = region(0, 0, 4, 4);
    BoundingRegion b;
    b = a;
    b.subtract(region(-1, -1, 5, 1));
    b.dilate(region(-1, -1, 1, 1));
    b.transform(matrix(0, -1, 1, 0));
    a.include(b);
    a.intersect(b);
    std::unique_ptr<BoundingRegionBase> c(a.clone());
    c->makeNowhere();
    c->include(float2(1, 1));
    b = BoundingRegion();
    a.makeNowhere();
    // The rectangle was just released, so this call has to allocate a new one. It covers nothing,
    // hence the equality with a value that holds no region.
    a.outset(float2(1, 1));
    EXPECT_TRUE(a == BoundingRegion());
    EXPECT_FALSE(std::string(c->toString().c_str()).empty());
    EXPECT_GT(memoryCounts().allocations, before);
}

// ---------------------------------------------------------------------------------------------
// When the hook yields no memory: a clone is null; anything else throws and changes nothing.

using vor::test::RefusedAllocations;

TEST_F(RegionMemoryTest, ClonesAreNullWithoutMemory) {
    const BoundingRect r = rect(0, 0, 1, 1);
    const BoundingRegion value = region(0, 0, 1, 1);
    {
        RefusedAllocations refused(0);
        EXPECT_EQ(r.clone(), nullptr);
        EXPECT_EQ(value.clone(), nullptr); // its rectangle is refused
    }
    {
        RefusedAllocations refused(1); // the rectangle, but not the value holding it
        // The rectangle has been allocated by the time the value is refused, so clone() must
        // release it before returning null; otherwise TearDown() finds it outstanding.
        EXPECT_EQ(value.clone(), nullptr);
    }
    // Only the rectangle is refused: the value that would hold it must not come out empty.
    vor::test::OneRefusedAllocation refusedRectangle(0);
    EXPECT_EQ(value.clone(), nullptr);
}

TEST_F(RegionMemoryTest, ValueCopiesThrowWithoutMemoryAndChangeNothing) {
    const BoundingRegion source = region(0, 0, 1, 1);
    BoundingRegion target = region(5, 5, 6, 6);
    {
        RefusedAllocations refused(0);
        EXPECT_THROW(BoundingRegion(float2(0, 0), float2(1, 1)), std::bad_alloc);
        EXPECT_THROW(BoundingRegion copy(source), std::bad_alloc);
        // To keep the old region on failure, the copy has to be obtained before the rectangle of
        // the target is given up.
        EXPECT_THROW(target = source, std::bad_alloc);
    }
    // The refusal ended with the scope above, so these checks can allocate again.
    EXPECT_EQ(target.boundingRect(), rect(5, 5, 6, 6));
    EXPECT_EQ(source.boundingRect(), rect(0, 0, 1, 1));
}

TEST_F(RegionMemoryTest, FirstChangeWithoutMemoryKeepsNoRegion) {
    BoundingRegion none;
    // Built before the refusal starts, so its own rectangle does not use up the one allocation
    // that the second block lets through.
    const BoundingRegion cut = region(0, 0, 1, 1);
    {
        RefusedAllocations refused(0);
        EXPECT_THROW(none.include(float2(1, 1)), std::bad_alloc);
    }
    EXPECT_EQ(std::string(none.toString().c_str()), "[]");
    {
        RefusedAllocations refused(1); // the rectangle, but not the cut's hull
        // The first allocation succeeds and a later one fails. The fresh rectangle must not stay
        // behind in the value, which would then print "Empty".
        EXPECT_THROW(none.subtract(cut), std::bad_alloc);
    }
    EXPECT_EQ(std::string(none.toString().c_str()), "[]");
}

} // namespace
