/*
 * Checks the library's allocator and the conversions between standard and library strings and
 * vectors. The allocator is first driven by hand on one raw block, then through
 * std::allocator_traits and through containers, which reach it as client code does. Made records
 * how each object came about, so a test can tell a copy from a move; its counter is shared by
 * tests, which reset it before the part they measure. The later suites compare conversions,
 * mixed-type comparisons and stream output with expected values.
 */
#include <vor/core/memory/VORAllocator.h>

#include "CaseName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using VOR::String;
using VOR::Vector;
using VOR::VORAllocator;

using namespace std::string_literals;

TEST(VORAllocatorTest, MaxSizeAndOversizedRequests) {
    EXPECT_EQ(VORAllocator<char>().max_size(), SIZE_MAX);
    // With 8-byte elements this is the largest count whose size in bytes still fits in
    // std::size_t.
    EXPECT_EQ(VORAllocator<std::uint64_t>().max_size(), SIZE_MAX / 8);
    // n * sizeof(T) would wrap around to a small block.
    EXPECT_THROW(VORAllocator<std::uint64_t>().allocate(SIZE_MAX / 8 + 1), std::bad_alloc);
}

TEST(VORAllocatorTest, ConstructsInPlaceAndSkipsNull) {
    VORAllocator<String> allocator;
    // allocate() gives raw storage with no String in it, so the order construct, destroy,
    // deallocate matters: skipping destroy would leak the text's own storage.
    String* p = allocator.allocate(1);
    const String value("a text longer than any inline string buffer");
    allocator.construct(p, value);
    EXPECT_EQ(*p, value);
    EXPECT_EQ(allocator.address(*p), p);
    allocator.destroy(p);
    allocator.deallocate(p, 1);
    // The null calls have no expectation of their own. They pass by returning, as building a
    // String at a null address would crash the test.
    allocator.construct(static_cast<String*>(nullptr), value);
    String mutableValue("a copy from a non-constant value takes the same path");
    allocator.construct(static_cast<String*>(nullptr), mutableValue);

    // Stateless: any two allocators, of any element types, are interchangeable.
    EXPECT_TRUE(VORAllocator<int>() == VORAllocator<double>());
    EXPECT_FALSE(VORAllocator<int>() != VORAllocator<int>(VORAllocator<char>()));
}

// Tells how it was made; copies and moves are counted.
struct Made {
    static int copiesAndMoves;
    // Set by whichever constructor ran and not taken over from the source, so a copy of
    // Made("value") reads "copied".
    std::string how;
    explicit Made(const char* text) : how(text) {}
    Made(const Made&) : how("copied") { ++copiesAndMoves; }
    // Being noexcept, this lets a container that chooses with std::move_if_noexcept move its
    // elements when it grows.
    Made(Made&&) noexcept : how("moved") { ++copiesAndMoves; }
};
int Made::copiesAndMoves = 0;

// The calls hosts make, directly and through allocator_traits as the containers do.
TEST(VORAllocatorTest, ConstructTakesEveryKindOfValue) {
    VORAllocator<Made> allocator;
    using Traits = std::allocator_traits<VORAllocator<Made>>;
    Made* p = allocator.allocate(1);
    // Runs one construct call on the shared slot and saves the text before the object is
    // destroyed. The slot is raw again afterwards, ready for the next case.
    const auto made = [&](auto construct) {
        construct();
        const std::string how = p->how;
        allocator.destroy(p);
        return how;
    };
    Made value("value");
    const Made constant("constant");
    EXPECT_EQ(made([&] { allocator.construct(p, value); }), "copied");
    EXPECT_EQ(made([&] { allocator.construct(p, constant); }), "copied");
    EXPECT_EQ(made([&] { allocator.construct(p, Made("temporary")); }), "moved");
    // value can be passed again further down, because Made's move constructor leaves its source
    // untouched.
    EXPECT_EQ(made([&] { allocator.construct(p, std::move(value)); }), "moved");
    EXPECT_EQ(made([&] { Traits::construct(allocator, p, constant); }), "copied");
    EXPECT_EQ(made([&] { Traits::construct(allocator, p, Made("temporary")); }), "moved");
    // The argument is text, not a Made, so it has to be forwarded to the explicit constructor. A
    // Made built on the way would show as "moved" or "copied".
    EXPECT_EQ(made([&] { Traits::construct(allocator, p, "emplaced"); }), "emplaced");
    allocator.deallocate(p, 1);

    // A null pointer constructs nothing, whatever the value.
    Made::copiesAndMoves = 0;
    allocator.construct(nullptr, value);
    allocator.construct(nullptr, constant);
    // The temporary itself is built from text, which isn't counted, so the expected total stays 0.
    allocator.construct(nullptr, Made("temporary"));
    EXPECT_EQ(Made::copiesAndMoves, 0);

    // Node containers rebind the allocator to their node type, and allocators that are always
    // equal let a container take over another's storage on move assignment.
    static_assert(std::is_same<Traits::rebind_alloc<int>, VORAllocator<int>>::value, "");
    static_assert(Traits::is_always_equal::value, "");
    EXPECT_EQ(Traits::max_size(allocator), SIZE_MAX / sizeof(Made));
}

TEST(VORAllocatorTest, GrowingVectorsMoveTheirElements) {
    Made::copiesAndMoves = 0;
    Vector<Made> made;
    for (int i = 0; i < 100; ++i) {
        // Each element is built in its slot from text, so the copies and moves counted here come
        // from growth.
        made.emplace_back("emplaced");
    }
    EXPECT_GT(Made::copiesAndMoves, 0);
    // The counter only shows that elements were relocated. The scan shows that the last growth
    // didn't copy: elements it relocated read "moved", later ones "emplaced".
    EXPECT_EQ(
        std::count_if(made.begin(), made.end(), [](const Made& m) { return m.how == "copied"; }),
        0);

    // A moved String keeps its heap block; a copy would have a new one.
    Vector<String> texts;
    std::vector<const char*> blocks;
    for (int i = 0; i < 100; ++i) {
        texts.push_back(String(40, static_cast<char>('a' + i % 26)));
        // The address is taken once the String sits in the vector, so only relocation by later
        // growth is judged, not the move of the temporary.
        blocks.push_back(texts.back().data());
        for (int j = 0; j <= i; ++j) {
            ASSERT_EQ(texts[j].data(), blocks[j]) << "element " << j << " copied at size " << i + 1;
        }
    }
}

// An element whose move may throw is moved by the allocator all the same: the exception reaches
// the caller, and the vector keeps what it held.
TEST(VORAllocatorTest, MoveThatThrowsReachesTheCaller) {
    struct ThrowingMove {
        ThrowingMove() = default;
        ThrowingMove(const ThrowingMove&) = default;
        ThrowingMove(ThrowingMove&&) { throw std::runtime_error("move"); }
    };
    Vector<ThrowingMove> elements(1);
    // Room is made first, so push_back doesn't have to grow and the exception comes from
    // constructing the new element.
    elements.reserve(2);
    EXPECT_THROW(elements.push_back(ThrowingMove()), std::runtime_error);
    EXPECT_EQ(elements.size(), 1u);
}

TEST(VORAllocatorTest, WorksInStandardContainers) {
    Vector<String> strings;
    for (int i = 0; i < 100; ++i) {
        strings.emplace_back(String(40, static_cast<char>('a' + i % 26)));
    }
    // 99 % 26 is 21, and 'a' + 21 is 'v'.
    EXPECT_EQ(strings[99], String(40, 'v'));

    std::map<int, String, std::less<int>, VORAllocator<std::pair<const int, String>>> byKey;
    // The larger key goes in first, so begin() finds "one" only if the map orders by key.
    byKey[2] = "two";
    byKey[1] = "one";
    EXPECT_EQ(byKey.begin()->second, "one");

    // Move-only elements work, and growth keeps every element.
    Vector<std::unique_ptr<int>> owners;
    for (int i = 0; i < 100; ++i) {
        // Round i fills index 2 * i with an owner of i and index 2 * i + 1 with null, so the last
        // round, 99, fills 198 and 199.
        owners.push_back(std::make_unique<int>(i));
        owners.emplace_back(nullptr);
    }
    EXPECT_EQ(*owners[198], 99);
    EXPECT_EQ(owners[199], nullptr);

    Vector<float> values(1000, 0.5f);
    values.insert(values.begin(), 1.0f);
    EXPECT_EQ(values.size(), 1001u);
    EXPECT_EQ(values.front(), 1.0f);
}

TEST(ConversionTest, StringsStopAtTheFirstZero) {
    // The s suffix keeps all four characters, including the zero; a plain literal would be cut
    // before the conversion saw it.
    EXPECT_EQ(VOR::convertString("ab\0c"s), String("ab"));
    EXPECT_EQ(VOR::convertString(String("ab\0c", 4)), "ab"s);
    const std::string longText(300, 'q');
    // The argument type picks the direction: the inner call gives a String, the outer one a
    // std::string again.
    EXPECT_EQ(VOR::convertString(VOR::convertString(longText)), longText);

    const std::vector<std::string> standard = {"one", "", "t\0wo"s, longText};
    const Vector<String> converted = VOR::convertString(standard);
    ASSERT_EQ(converted.size(), 4u);
    EXPECT_EQ(converted[0], String("one"));
    EXPECT_EQ(converted[1], String());
    EXPECT_EQ(converted[2], String("t"));
    EXPECT_EQ(VOR::convertString(converted), (std::vector<std::string>{"one", "", "t", longText}));
}

TEST(ConversionTest, VectorsKeepEveryElementInOrder) {
    std::vector<bool> flags;
    for (int i = 0; i < 33; ++i) {
        // 33 flags are one more than 32 bits hold. 32 % 3 is 2, so the last flag is set explicitly
        // and losing it would show.
        flags.push_back(i % 3 == 0 || i == 32);
    }
    const Vector<bool> convertedFlags = VOR::convertBoolVector(flags);
    EXPECT_EQ(std::vector<bool>(convertedFlags.begin(), convertedFlags.end()), flags);

    const std::vector<int> ints = {3, -1, std::numeric_limits<int>::min(), 0};
    const Vector<int> convertedInts = VOR::convertIntVector(ints);
    EXPECT_EQ(std::vector<int>(convertedInts.begin(), convertedInts.end()), ints);

    const Vector<float> floats = VOR::convertFloatVector({-0.0f, 1.5f, INFINITY, NAN});
    ASSERT_EQ(floats.size(), 4u);
    // -0.0f equals 0.0f and NaN equals nothing, so a plain comparison would miss a lost sign and
    // reject a correct NaN.
    EXPECT_TRUE(std::signbit(floats[0]));
    EXPECT_EQ(floats[1], 1.5f);
    EXPECT_EQ(floats[2], INFINITY);
    EXPECT_TRUE(std::isnan(floats[3]));
}

struct ComparisonCase {
    const char* name;
    std::string standard;
    String library;
    bool standardFirstEqual; // std::string converted up to its first zero, then compared
    bool libraryFirstEqual;  // String converted up to its first zero, then compared
};

// GoogleTest finds this through the argument's namespace. The String is passed with its size, so
// characters after a zero are printed too.
void PrintTo(const ComparisonCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.standard) << " vs "
        << ::testing::PrintToString(std::string(c.library.data(), c.library.size()));
}

class StringComparisonTest : public ::testing::TestWithParam<ComparisonCase> {};

TEST_P(StringComparisonTest, ConvertsTheFirstOperand) {
    const ComparisonCase& c = GetParam();
    EXPECT_EQ(c.standard == c.library, c.standardFirstEqual);
    EXPECT_EQ(c.standard != c.library, !c.standardFirstEqual);
    EXPECT_EQ(c.library == c.standard, c.libraryFirstEqual);
    EXPECT_EQ(c.library != c.standard, !c.libraryFirstEqual);
}

// The operand order matters once a zero is inside. In StandardWithZero, "ab\0c" as first operand
// is cut to "ab" and equals the String; as second operand it keeps its four characters and
// differs.
const ComparisonCase comparisonCases[] = {
    {"Equal", "ab", String("ab"), true, true},
    {"Different", "ab", String("abc"), false, false},
    {"BothEmpty", "", String(), true, true},
    {"StandardWithZero", "ab\0c"s, String("ab"), true, false},
    {"LibraryWithZero", "ab", String("ab\0c", 4), false, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, StringComparisonTest, ::testing::ValuesIn(comparisonCases),
                         vor::test::caseName);

TEST(VectorOutputTest, WritesEachElementFollowedByABlank) {
    std::ostringstream os;
    os << Vector<float>{1.0f, 2.5f, 3.0f};
    EXPECT_EQ(os.str(), "1 2.5 3 ");

    std::ostringstream fixed;
    // The manipulators act on the stream before the vector is written, so the elements must be
    // written in the stream's own format.
    fixed << std::fixed << std::setprecision(3) << Vector<float>{1.0f, -2.25f};
    EXPECT_EQ(fixed.str(), "1.000 -2.250 ");

    std::ostringstream empty;
    empty << Vector<float>();
    EXPECT_EQ(empty.str(), "");
}

} // namespace
