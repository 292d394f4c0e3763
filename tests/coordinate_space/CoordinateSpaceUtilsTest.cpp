// Conversions between pixel and world space, and scaling of world rectangles.
#include <vor/core/coordinate_space/CoordinateSpaceUtils.h>

#include "Builders.h"
#include "CaseName.h"
#include "FloatBits.h"
#include "Text.h"
#include "Throws.h"

#include <cmath>
#include <limits>

using namespace VOR;
using vor::test::kNaN;
using vor::test::textOf;
using vor::test::throws;
using vor::test::worldRect;

namespace {

// A refusal is matched by the file whose check fails, so these names tell whether an extent's own
// check or the conversion itself stopped the call.
const char* const kWorldExtentFile = "core/coordinate_space/ExtentInWorldSpace.h";
const char* const kPixelExtentFile = "core/coordinate_space/ExtentInPixelSpace.h";
const char* const kUtilsFile = "core/coordinate_space/CoordinateSpaceUtils.cpp";
// Despite its wording, this message is also expected for a pixel size of 0 or -0.
const char* const kNotPositive = "Can't convert to IntegerRect with negative PixelExtent";
const char* const kOutOfRange =
    "Can't convert to IntegerRect with a pixel coordinate that is NaN or outside int";

// Takes a whole extent, so that infinite and undefined sizes can be given too; the overload below
// serves plain numbers.
PositionExtentInPixelSpace pixelRect(int x, int y, const ExtentInPixelSpace& e) {
    return PositionExtentInPixelSpace(PositionInPixelSpace(x, y), e);
}
PositionExtentInPixelSpace pixelRect(int x, int y, int w, int h) {
    return pixelRect(x, y, ExtentInPixelSpace(w, h));
}
// The next float up, the smallest possible step past an exact boundary: above(2) is 2 + 2^-22.
float above(float v) {
    return std::nextafter(v, vor::test::kInf);
}
// Steps towards minus infinity, so a negative number grows in magnitude: below(-2) lies just past
// -2 and floors to -3.
float below(float v) {
    return std::nextafter(v, -vor::test::kInf);
}

// --- worldToPixelSpace: outward rounding -----------------------------------------------------

struct RoundingCase {
    const char* name;
    PositionExtentInWorldSpace world;
    // Width and height of one pixel in world units; world coordinates are divided by them.
    PixelExtentInWorldSpace pixel;
    PositionExtentInPixelSpace expected;
};

// A side runs from the floor of the low corner to the ceiling of the high corner, each divided by
// the pixel size first. In NonSquarePixels x goes from 1 / 2 = 0.5 to 5 / 2 = 2.5, which covers
// pixels 0 to 3, so the width is 3; y goes from 1 / 0.5 = 2 to 5 / 0.5 = 10, so the height is 8. A
// rectangle of size zero stays empty on a pixel boundary, but at 2.5 it spans 2 to 3 and becomes
// one pixel wide.
const RoundingCase kRoundingCases[] = {
    {"UnitPixels", worldRect(0.5f, 0.5f, 1, 1), {1, 1}, pixelRect(0, 0, 2, 2)},
    {"HalfPixels", worldRect(0.5f, 0.5f, 1, 1), {0.5f, 0.5f}, pixelRect(1, 1, 2, 2)},
    {"NonSquarePixels", worldRect(1, 1, 4, 4), {2, 0.5f}, pixelRect(0, 2, 3, 8)},
    {"NegativeFloorsDown", worldRect(-0.5f, 0, 1, 1), {1, 1}, pixelRect(-1, 0, 2, 1)},
    {"NegativeExactBoundary", worldRect(-2, -3, 1, 1), {1, 1}, pixelRect(-2, -3, 1, 1)},
    {"NegativeHairPast", worldRect(below(-2), -3, 1, 1), {1, 1}, pixelRect(-3, -3, 2, 1)},
    {"ExactBoundariesStay", worldRect(2, 3, 0, 0), {1, 1}, pixelRect(2, 3, 0, 0)},
    {"PointInsideAPixel", worldRect(2.5f, 3.5f, 0, 0), {1, 1}, pixelRect(2, 3, 1, 1)},
    {"HairPastTheLowCorner", worldRect(above(2), 0, 0, 0), {1, 1}, pixelRect(2, 0, 1, 0)},
    {"HairBeforeTheLowCorner", worldRect(below(2), 0, 0, 0), {1, 1}, pixelRect(1, 0, 1, 0)},
    {"HairPastTheHighCorner", worldRect(0, 0, above(4), 1), {1, 1}, pixelRect(0, 0, 5, 1)},
    // 0.7f / 0.1f and 0.3f / 0.1f round to 7 and 3 in single precision (not in double).
    {"SinglePrecisionQuotients", worldRect(0.7f, 0, 0, 0.3f), {0.1f, 0.1f}, pixelRect(7, 0, 0, 3)},
    {"IntMinIsReachable", worldRect(-2147483648.0f, 0, 0, 0), {1, 1}, pixelRect(INT_MIN, 0, 0, 0)},
    // Floats near 2^31 lie 128 apart: 2^31 - 128 is the widest side short of 2^31.
    {"WidestSideBelowTwoToThe31",
     worldRect(0, -2147483648.0f, 1, 2147483520.0f),
     {1, 1},
     pixelRect(0, INT_MIN, 1, 2147483520)},
    // -127 + 2^31 rounds to the float 2^31 - 128: the side from -127 is exactly INT_MAX.
    {"SideOfIntMax", worldRect(-127, 0, 2147483648.0f, 1), {1, 1}, pixelRect(-127, 0, INT_MAX, 1)},
    {"InfiniteKeepsTheFlooredPosition",
     PositionExtentInWorldSpace(PositionInWorldSpace(-0.5f, 1.5f), ExtentInWorldSpace(eInfinite)),
     {1, 1},
     pixelRect(-1, 1, ExtentInPixelSpace(eInfinite))},
    {"UndefinedKeepsTheFlooredPosition",
     PositionExtentInWorldSpace(PositionInWorldSpace(2.5f, -1.5f), ExtentInWorldSpace()),
     {1, 1},
     pixelRect(2, -2, ExtentInPixelSpace())},
};

class WorldToPixelTest : public ::testing::TestWithParam<RoundingCase> {};

TEST_P(WorldToPixelTest, RoundsOutward) {
    const RoundingCase& c = GetParam();
    const PositionExtentInPixelSpace r = worldToPixelSpace(c.world, c.pixel);
    EXPECT_EQ(r, c.expected) << textOf(r);
}

INSTANTIATE_TEST_SUITE_P(Cases, WorldToPixelTest, ::testing::ValuesIn(kRoundingCases),
                         vor::test::caseName);

// --- worldToPixelSpace: refusals -------------------------------------------------------------

struct RefusalCase {
    const char* name;
    PositionExtentInWorldSpace world;
    PixelExtentInWorldSpace pixel;
    const char* message;
};

// Some rows fix what is checked even when there is no finite size: the pixel size for an infinite
// rectangle, and the position for an undefined one. The others probe the range of int, which the
// position, the far corner and the side must each respect. In QuotientBeyondIntMax 1e30 / 1e-10 is
// too large even for a float and becomes infinite. In WidthOfTwoToThe31 the corners -2^31 and 0
// both fit, but the side between them is one more than INT_MAX.
const RefusalCase kRefusalCases[] = {
    {"ZeroWidth", worldRect(0, 0, 1, 1), {0, 1}, kNotPositive},
    {"ZeroHeight", worldRect(0, 0, 1, 1), {1, 0}, kNotPositive},
    {"NegativeZeroWidth", worldRect(0, 0, 1, 1), {-0.0f, 1}, kNotPositive},
    {"DefaultPixel", worldRect(0, 0, 1, 1), {}, kNotPositive},
    {"PixelCheckedEvenForInfinite",
     PositionExtentInWorldSpace(PositionInWorldSpace(), ExtentInWorldSpace(eInfinite)),
     {0, 0},
     kNotPositive},
    {"NaNPosition", worldRect(kNaN, 0, 1, 1), {1, 1}, kOutOfRange},
    {"NaNPositionOfAnUndefinedRect",
     PositionExtentInWorldSpace(PositionInWorldSpace(0, kNaN), ExtentInWorldSpace()),
     {1, 1},
     kOutOfRange},
    {"PositionBeyondIntMax", worldRect(2147483648.0f, 0, 1, 1), {1, 1}, kOutOfRange},
    {"PositionBelowIntMin", worldRect(0, below(-2147483648.0f), 1, 1), {1, 1}, kOutOfRange},
    {"QuotientBeyondIntMax", worldRect(1e30f, 0, 1, 1), {1e-10f, 1}, kOutOfRange},
    {"CornerBeyondIntMax", worldRect(0, 0, 1, 3e9f), {1, 1}, kOutOfRange},
    // Both corners fit in int, the side between them does not (it would wrap to -294967296).
    {"WidthBeyondIntMax", worldRect(-2e9f, 0, 4e9f, 1), {1, 1}, kOutOfRange},
    {"HeightBeyondIntMax", worldRect(0, -2e9f, 1, 4e9f), {1, 1}, kOutOfRange},
    {"WidthOfTwoToThe31", worldRect(-2147483648.0f, 0, 2147483648.0f, 1), {1, 1}, kOutOfRange},
    // From -128 the same width ends at 2^31 - 128 exactly: one pixel more than INT_MAX.
    {"SideOfIntMaxPlusOne", worldRect(-128, 0, 2147483648.0f, 1), {1, 1}, kOutOfRange},
};

class WorldToPixelRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(WorldToPixelRefusalTest, ThrowsParameterException) {
    const RefusalCase& c = GetParam();
    EXPECT_TRUE(throws<ParameterException>([&] { worldToPixelSpace(c.world, c.pixel); }, kUtilsFile,
                                           c.message));
}

INSTANTIATE_TEST_SUITE_P(Cases, WorldToPixelRefusalTest, ::testing::ValuesIn(kRefusalCases),
                         vor::test::caseName);

// Reading the size of an undefined extent trips the extent's own check, so the failure is an
// InternalException from its header and not the conversion's ParameterException.
TEST(WorldToPixelRefusalTest, UndefinedPixelIsAnInternalFailure) {
    EXPECT_TRUE(throws<InternalException>(
        [] {
            worldToPixelSpace(worldRect(0, 0, 1, 1), PixelExtentInWorldSpace(ExtentInWorldSpace()));
        },
        kWorldExtentFile, "isDefined()"));
}

// --- pixelToWorldSpace -----------------------------------------------------------------------

TEST(PixelToWorldTest, PositionIsTheScaledCorner) {
    // Each coordinate is multiplied by the pixel size: 3 * 0.5 = 1.5 and -2 * 2 = -4.
    EXPECT_EQ(pixelToWorldSpace(PositionInPixelSpace(3, -2), PixelExtentInWorldSpace(0.5f, 2)),
              PositionInWorldSpace(1.5f, -4));
    // A default pixel size is defined but zero, so the position lands on the origin. One built
    // from an undefined extent is a different state and throws, as the next check shows.
    EXPECT_EQ(pixelToWorldSpace(PositionInPixelSpace(3, -2), PixelExtentInWorldSpace()),
              PositionInWorldSpace(0, 0));
    EXPECT_TRUE(throws<InternalException>(
        [] {
            pixelToWorldSpace(PositionInPixelSpace(1, 1),
                              PixelExtentInWorldSpace(ExtentInWorldSpace()));
        },
        kWorldExtentFile, "isDefined()"));
}

TEST(PixelToWorldTest, ExtentKeepsInfiniteAndRefusesUndefined) {
    // Braces are needed here: with parentheses this line would declare a function.
    const PixelExtentInWorldSpace undefinedPixel{ExtentInWorldSpace()};
    EXPECT_EQ(pixelToWorldSpace(ExtentInPixelSpace(4, 6), PixelExtentInWorldSpace(0.5f, 2)),
              ExtentInWorldSpace(2, 12));
    // An infinite extent passes through without the pixel size being read, so even an undefined
    // pixel size raises nothing.
    EXPECT_TRUE(pixelToWorldSpace(ExtentInPixelSpace(eInfinite), undefinedPixel).isInfinite());
    EXPECT_TRUE(throws<InternalException>(
        [] { pixelToWorldSpace(ExtentInPixelSpace(), PixelExtentInWorldSpace(1, 1)); },
        kPixelExtentFile, "isDefined()"));
    // A finite extent does need the pixel size, so the same undefined one now throws.
    EXPECT_TRUE(throws<InternalException>(
        [&] { pixelToWorldSpace(ExtentInPixelSpace(1, 1), undefinedPixel); }, kWorldExtentFile,
        "isDefined()"));
    // A negative pixel extent can be built; it is the world extent made from the product, -1 * 1 =
    // -1, that refuses it.
    EXPECT_TRUE(throws<ParameterException>(
        [] { pixelToWorldSpace(ExtentInPixelSpace(-1, 2), PixelExtentInWorldSpace(1, 1)); },
        kWorldExtentFile, "width >= 0.0"));
    EXPECT_TRUE(throws<ParameterException>(
        [] { pixelToWorldSpace(ExtentInPixelSpace(1, -2), PixelExtentInWorldSpace(1, 1)); },
        kWorldExtentFile, "height >= 0.0"));
}

TEST(PixelToWorldTest, RectangleConvertsPositionThenExtent) {
    const PixelExtentInWorldSpace half(0.5f, 0.5f);
    // The position becomes (1 * 0.5, 2 * 0.5) = (0.5, 1) and the size (3 * 0.5, 4 * 0.5) = (1.5,
    // 2).
    EXPECT_EQ(pixelToWorldSpace(pixelRect(1, 2, 3, 4), half), worldRect(0.5f, 1, 1.5f, 2));
    EXPECT_EQ(
        pixelToWorldSpace(pixelRect(2, -2, ExtentInPixelSpace(eInfinite)), half),
        PositionExtentInWorldSpace(PositionInWorldSpace(1, -1), ExtentInWorldSpace(eInfinite)));
    EXPECT_TRUE(throws<InternalException>(
        [&] { pixelToWorldSpace(pixelRect(0, 0, ExtentInPixelSpace()), half); }, kPixelExtentFile,
        "isDefined()"));
    // With neither defined, the position's pixel size is read first.
    EXPECT_TRUE(throws<InternalException>(
        [] {
            pixelToWorldSpace(pixelRect(0, 0, ExtentInPixelSpace()),
                              PixelExtentInWorldSpace(ExtentInWorldSpace()));
        },
        kWorldExtentFile, "isDefined()"));
}

TEST(PixelToWorldTest, RoundTripsThroughWorldToPixel) {
    // Powers of two keep the products and quotients exact, so outward rounding adds no pixel on
    // the way back: -3 * 0.25 = -0.75, and -0.75 / 0.25 is -3 again. A size such as 0.1 could
    // leave a tiny error that widens the result.
    const PixelExtentInWorldSpace pixel(0.25f, 0.5f);
    const PositionExtentInPixelSpace r = pixelRect(-3, 7, 5, 2);
    EXPECT_EQ(worldToPixelSpace(pixelToWorldSpace(r, pixel), pixel), r);
}

// --- scale -----------------------------------------------------------------------------------

TEST(ScaleTest, ScalesAboutTheOrigin) {
    // Position and size are both multiplied: x 1 * 2 = 2 and width 3 * 2 = 6, y 2 * 0.5 = 1 and
    // height 4 * 0.5 = 2.
    EXPECT_EQ(scale(worldRect(1, 2, 3, 4), 2, 0.5f), worldRect(2, 1, 6, 2));
    EXPECT_EQ(scale(worldRect(1, 1, 0, 2), -1, 1), worldRect(-1, 1, 0, 2))
        << "a negative factor on a zero size gives -0, which passes";
    EXPECT_TRUE(throws<ParameterException>([] { scale(worldRect(1, 2, 3, 4), -1, 1); },
                                           kWorldExtentFile, "width >= 0.0"));
    // NaN fails every ordered comparison, so a check in the form height >= 0.0 refuses it, where a
    // test for height < 0.0 would let it pass.
    EXPECT_TRUE(throws<ParameterException>([] { scale(worldRect(1, 2, 3, 4), 1, kNaN); },
                                           kWorldExtentFile, "height >= 0.0"));
    // Neither kind has a size to multiply. Unlike pixelToWorldSpace, scale does not pass an
    // infinite extent through.
    for (const ExtentInWorldSpace& e : {ExtentInWorldSpace(), ExtentInWorldSpace(eInfinite)})
        EXPECT_TRUE(throws<InternalException>([&] { scale(PositionExtentInWorldSpace(e), 2, 2); },
                                              kWorldExtentFile, "isDefined()"));
}

} // namespace
