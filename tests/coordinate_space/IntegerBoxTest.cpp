// Integer rectangles and cuboids: emptiness, equality, shifting and their two text forms.
#include <vor/core/coordinate_space/IntegerCuboid.h>
#include <vor/core/coordinate_space/IntegerRect.h>

#include "CaseName.h"
#include "Text.h"

#include <climits>
#include <cstdint>
#include <iomanip>

using namespace VOR;
using vor::test::textOf;

namespace {

struct TextCase {
    const char* name;
    // A function instead of a ready string, so that the box is built and printed while the test
    // runs and not during static initialization. Lambdas without captures convert to this pointer
    // type.
    String (*text)();
    const char* expected;
};

// The HugeRect row expects this value as 18446744073709551615, that is 2^64 - 1, so it presumes a
// 64-bit size_t.
const size_t kMaxSize = SIZE_MAX;

// One side of zero is enough for the text Empty, and the offset and the other sides are then
// dropped. Rectangles label their parts o and s, while cuboids spell out offset and size.
const TextCase kTextCases[] = {
    {"DefaultRect", [] { return IntegerRect().toString(); }, "Empty"},
    {"RectWithZeroWidth", [] { return IntegerRect(int2(5, 5), size2(0, 7)).toString(); }, "Empty"},
    {"RectWithZeroHeight", [] { return IntegerRect(int2(5, 5), size2(7, 0)).toString(); }, "Empty"},
    {"Rect", [] { return IntegerRect(int2(-1, 2), size2(3, 4)).toString(); },
     "[o=(-1, 2), s=(3, 4)]"},
    {"HugeRect", [] { return IntegerRect(int2(INT_MIN, 0), size2(kMaxSize, 1)).toString(); },
     "[o=(-2147483648, 0), s=(18446744073709551615, 1)]"},
    {"DefaultCuboid", [] { return IntegerCuboid().toString(); }, "Empty"},
    {"CuboidWithZeroDepth", [] { return IntegerCuboid(int3(1, 2, 3), size3(2, 2, 0)).toString(); },
     "Empty"},
    {"CuboidWithZeroWidth", [] { return IntegerCuboid(int3(1, 2, 3), size3(0, 2, 2)).toString(); },
     "Empty"},
    {"Cuboid", [] { return IntegerCuboid(int3(1, -2, 3), size3(4, 5, 6)).toString(); },
     "[offset=(1, -2, 3), size=(4, 5, 6)]"},
};

class IntegerBoxTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(IntegerBoxTextTest, IsEmptyOrLabelled) {
    EXPECT_EQ(GetParam().text(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, IntegerBoxTextTest, ::testing::ValuesIn(kTextCases),
                         vor::test::caseName);

// With hex and showpos, directly streamed numbers would turn 12 into c and put a plus before
// signed ones. The expected text has neither, so the operator has to insert the finished string of
// toString(), unlike the world extents, which follow the stream.
TEST(IntegerBoxTextTest, StreamWritesToStringWhateverTheStreamSettings) {
    const IntegerRect rect(int2(-1, 12), size2(3, 16));
    const IntegerCuboid cuboid(int3(1, -2, 12), size3(4, 5, 16));
    EXPECT_EQ(textOf(rect), rect.toString().c_str());
    EXPECT_EQ(textOf(cuboid), cuboid.toString().c_str());

    std::ostringstream os;
    os << std::hex << std::showpos << rect << "|" << cuboid;
    EXPECT_EQ(os.str(), "[o=(-1, 12), s=(3, 16)]|[offset=(1, -2, 12), size=(4, 5, 16)]");
}

TEST(IntegerRectTest, AccessAndChange) {
    IntegerRect r(int2(1, 1), size2(3, 4));
    EXPECT_EQ(r.width(), 3u);
    EXPECT_EQ(r.height(), 4u);
    EXPECT_FALSE(r.isEmpty());

    r.translate(int2(-3, 4));
    EXPECT_EQ(r.offset(), int2(-2, 5));
    EXPECT_EQ(r.size(), size2(3, 4));

    // The x offset goes from -2 to INT_MAX - 2, and adding 3 passes the end of the range by one,
    // landing on INT_MIN. A plain int addition would be undefined there.
    r.translate(int2(INT_MAX, 0));
    EXPECT_EQ(r.offset(), int2(INT_MAX - 2, 5));
    r.translate(int2(3, 0));
    EXPECT_EQ(r.offset(), int2(INT_MIN, 5)) << "wraps around";

    r.setOffset(int2(7, 8));
    // The height of 1 survives in the stored size although the rectangle counts as empty.
    r.setSize(size2(0, 1));
    EXPECT_EQ(r, IntegerRect(int2(7, 8), size2(0, 1)));
    EXPECT_TRUE(r.isEmpty());
}

TEST(IntegerCuboidTest, AccessAndChange) {
    IntegerCuboid c(int3(1, 1, 1), size3(3, 4, 5));
    EXPECT_EQ(c.width(), 3u);
    EXPECT_EQ(c.height(), 4u);
    EXPECT_EQ(c.depth(), 5u);
    EXPECT_FALSE(c.isEmpty());

    // Each axis moves by its own component: 1 - 3 = -2, 1 + 4 = 5 and 1 - 5 = -4. The size stays
    // as it was.
    c.translate(int3(-3, 4, -5));
    EXPECT_EQ(c.offset(), int3(-2, 5, -4));
    EXPECT_EQ(c.size(), size3(3, 4, 5));

    c.setOffset(int3(7, 8, 9));
    c.setSize(size3(1, 0, 1));
    EXPECT_EQ(c, IntegerCuboid(int3(7, 8, 9), size3(1, 0, 1)));
    EXPECT_TRUE(c.isEmpty());
}

// Equality is by stored fields: two empty rectangles at different offsets cover the same nothing
// but are unequal. Use isEmpty() to ask about emptiness, not a comparison with a default box.
TEST(IntegerBoxEqualityTest, ComparesEveryFieldNotTheCoveredSet) {
    EXPECT_NE(IntegerRect(int2(0, 0), size2(0, 5)), IntegerRect(int2(1, 0), size2(0, 5)));
    EXPECT_NE(IntegerRect(int2(0, 0), size2(2, 5)), IntegerRect(int2(0, 0), size2(2, 6)));
    EXPECT_EQ(IntegerRect(int2(1, 2), size2(3, 4)), IntegerRect(int2(1, 2), size2(3, 4)));

    const IntegerCuboid c(int3(1, 2, 3), size3(4, 5, 6));
    EXPECT_EQ(c, IntegerCuboid(int3(1, 2, 3), size3(4, 5, 6)));
    EXPECT_NE(c, IntegerCuboid(int3(0, 2, 3), size3(4, 5, 6)));
    EXPECT_NE(c, IntegerCuboid(int3(1, 2, 4), size3(4, 5, 6))) << "z counts";
    EXPECT_NE(c, IntegerCuboid(int3(1, 2, 3), size3(4, 5, 7))) << "depth counts";
    // Both of these print as Empty, so equal text does not imply equal boxes.
    EXPECT_NE(IntegerCuboid(), IntegerCuboid(int3(0, 0, 1), size3(0, 0, 0)));
}

} // namespace
