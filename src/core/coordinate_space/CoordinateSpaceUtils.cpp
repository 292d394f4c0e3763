#include <vor/core/coordinate_space/CoordinateSpaceUtils.h>

#include <vor/core/exceptions/ParameterException.h>

#include <climits>
#include <cmath>

namespace VOR {

namespace {

/// Refuses a pixel width or height that is zero, negative or NaN.
void checkPixelSide(float side) {
    if (!(side > 0.0f))
        throw ParameterException(__FILE__, __LINE__,
                                 "Can't convert to IntegerRect with negative PixelExtent");
}

/// Refuses a pixel coordinate or side that `int` cannot hold: it would wrap around.
void checkFitsInInt(bool fits) {
    if (!fits)
        throw ParameterException(
            __FILE__, __LINE__,
            "Can't convert to IntegerRect with a pixel coordinate that is NaN or outside int");
}

/// A rounded quotient as a pixel coordinate; NaN and values outside `int` have none.
int toPixelCoordinate(float rounded) {
    checkFitsInInt(rounded >= -2147483648.0f && rounded < 2147483648.0f);
    return static_cast<int>(rounded);
}

/// The number of pixels from `low` to `high` (never negative: high is rounded up from a point
/// at or beyond the one low is rounded down from).
int toPixelSide(int low, int high) {
    const long long side = static_cast<long long>(high) - low;
    checkFitsInInt(side <= INT_MAX);
    return static_cast<int>(side);
}

/// The pixel corner of a world point, x before y, each quotient rounded by `round`.
int2 toPixelCorner(const PositionInWorldSpace& p, float w, float h, float (*round)(float)) {
    const int x = toPixelCoordinate(round(p.x() / w));
    const int y = toPixelCoordinate(round(p.y() / h));
    return int2(x, y);
}

float floorOf(float v) {
    return std::floor(v);
}
float ceilOf(float v) {
    return std::ceil(v);
}

} // namespace

// The reads below keep the documented order, which decides the failure a caller sees when more
// than one input is undefined: a pixel-space extent is read before the pixel size, so it is the
// one reported (from ExtentInPixelSpace.h). Within one extent, height comes before width: both
// reads pass one check today (extentAsFloat2, extentAsInt2), so that order would only show, in
// the reported line, if the two accessors got checks of their own.

PositionInWorldSpace pixelToWorldSpace(const PositionInPixelSpace& position,
                                       const PixelExtentInWorldSpace& pixel) {
    const float h = pixel.height();
    const float w = pixel.width();
    return PositionInWorldSpace(w * static_cast<float>(position.x()),
                                h * static_cast<float>(position.y()));
}

ExtentInWorldSpace pixelToWorldSpace(const ExtentInPixelSpace& extent,
                                     const PixelExtentInWorldSpace& pixel) {
    if (extent.isInfinite())
        return ExtentInWorldSpace(eInfinite);
    const int height = extent.height();
    const int width = extent.width();
    const float h = pixel.height();
    const float w = pixel.width();
    return ExtentInWorldSpace(w * static_cast<float>(width), h * static_cast<float>(height));
}

PositionExtentInWorldSpace pixelToWorldSpace(const PositionExtentInPixelSpace& rect,
                                             const PixelExtentInWorldSpace& pixel) {
    const PositionInWorldSpace position = pixelToWorldSpace(rect.position(), pixel);
    return PositionExtentInWorldSpace(position, pixelToWorldSpace(rect.extent(), pixel));
}

PositionExtentInPixelSpace worldToPixelSpace(const PositionExtentInWorldSpace& rect,
                                             const PixelExtentInWorldSpace& pixel) {
    const float w = pixel.width();
    checkPixelSide(w);
    const float h = pixel.height();
    checkPixelSide(h);

    const int2 low = toPixelCorner(rect.position(), w, h, floorOf);
    const ExtentInWorldSpace& extent = rect.extent();
    if (extent.isInfinite())
        return PositionExtentInPixelSpace(PositionInPixelSpace(low), ExtentInPixelSpace(eInfinite));
    if (!extent.isDefined())
        return PositionExtentInPixelSpace(PositionInPixelSpace(low), ExtentInPixelSpace());
    const int2 high = toPixelCorner(rect.bottomRightPosition(), w, h, ceilOf);
    const int2 side(toPixelSide(low[0], high[0]), toPixelSide(low[1], high[1]));
    return PositionExtentInPixelSpace(PositionInPixelSpace(low), ExtentInPixelSpace(side));
}

PositionExtentInWorldSpace scale(const PositionExtentInWorldSpace& rect, float sx, float sy) {
    const float height = rect.extent().height();
    const float width = rect.extent().width();
    const ExtentInWorldSpace extent(width * sx, height * sy);
    const PositionInWorldSpace position(rect.position().x() * sx, rect.position().y() * sy);
    return PositionExtentInWorldSpace(position, extent);
}

} // namespace VOR
