// Special float values and bit-exact float checks: signed zeros and NaNs count.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>

namespace vor {
namespace test {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

inline std::uint32_t bitsOf(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

inline float floatOfBits(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

/// Same bits, or both NaN (whose payloads arithmetic need not keep).
inline bool identical(float a, float b) {
    return bitsOf(a) == bitsOf(b) || (a != a && b != b);
}

/// Whether every element of two float ranges of the same length is identical.
template <typename Floats>
::testing::AssertionResult identicalElements(const Floats& actual, const Floats& expected) {
    auto e = expected.begin();
    for (auto a = actual.begin(); a != actual.end(); ++a, ++e) {
        if (!identical(*a, *e)) {
            std::ostringstream os;
            os.precision(9);
            os << actual << " differs from " << expected << " at element " << (a - actual.begin())
               << " (" << std::hexfloat << *a << " vs " << *e << ")";
            return ::testing::AssertionFailure() << os.str();
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace test
} // namespace vor
