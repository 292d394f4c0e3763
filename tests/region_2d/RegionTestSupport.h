// Shorthands shared by the region tests.
#pragma once

#include <vor/core/math/region_2d/BoundingRect.h>

#include <limits>

namespace vor {
namespace test {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

inline VOR::BoundingRect rect(float x0, float y0, float x1, float y1) {
    return VOR::BoundingRect(VOR::float2(x0, y0), VOR::float2(x1, y1));
}

/// An empty rectangle that is not nowhere: minimum (2, 2), maximum (1, 1).
inline VOR::BoundingRect crossedRect() {
    VOR::BoundingRect r = rect(0, 0, 1, 1);
    r.intersect(rect(2, 2, 3, 3));
    return r;
}

/// Rows (r00, r01) and (r10, r11).
inline VOR::float2x2 matrix(float r00, float r01, float r10, float r11) {
    VOR::float2x2 m;
    m(0, 0) = r00;
    m(0, 1) = r01;
    m(1, 0) = r10;
    m(1, 1) = r11;
    return m;
}

} // namespace test
} // namespace vor
