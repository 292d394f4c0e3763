// Values the math, region and coordinate-space tests build: matrices by rows, rectangles by
// their corners or by position and extent.
#pragma once

#include <vor/core/coordinate_space/PositionExtentInWorldSpace.h>
#include <vor/core/math/SquareMatrix.h>
#include <vor/core/math/region_2d/BoundingRect.h>
#include <vor/core/math/region_2d/BoundingRegion.h>

namespace vor {
namespace test {

/// The 2x2 matrix with rows (r00, r01) and (r10, r11).
inline VOR::float2x2 matrix(float r00, float r01, float r10, float r11) {
    VOR::float2x2 m;
    m(0, 0) = r00;
    m(0, 1) = r01;
    m(1, 0) = r10;
    m(1, 1) = r11;
    return m;
}

/// The 4x4 matrix whose elements are 1..16 in row-major order.
inline VOR::float4x4 countingMatrix() {
    VOR::float4x4 m;
    float next = 1;
    for (float& e : m) {
        e = next++;
    }
    return m;
}

/// The rectangle spanned by two corners, given in any order.
inline VOR::BoundingRect rect(float x0, float y0, float x1, float y1) {
    return VOR::BoundingRect(VOR::float2(x0, y0), VOR::float2(x1, y1));
}

/// An empty rectangle that is not nowhere: minimum (2, 2), maximum (1, 1).
inline VOR::BoundingRect crossedRect() {
    VOR::BoundingRect r = rect(0, 0, 1, 1);
    r.intersect(rect(2, 2, 3, 3));
    return r;
}

/// A region value holding the rectangle spanned by two corners.
inline VOR::BoundingRegion region(float x0, float y0, float x1, float y1) {
    return VOR::BoundingRegion(VOR::float2(x0, y0), VOR::float2(x1, y1));
}

/// The world-space rectangle at (x, y) with width w and height h.
inline VOR::PositionExtentInWorldSpace worldRect(float x, float y, float w, float h) {
    return VOR::PositionExtentInWorldSpace(VOR::PositionInWorldSpace(x, y),
                                           VOR::ExtentInWorldSpace(w, h));
}

} // namespace test
} // namespace vor
