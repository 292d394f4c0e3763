/*
 * Implements an axis-aligned rectangle, held as a position and an extent, with hit tests, growth,
 * union and clipping. Each operation settles the infinite and undefined extents before any corner
 * arithmetic. Union and clipping then work on the low and high corners and rebuild the rectangle
 * through spanning().
 */
#include <vor/core/coordinate_space/PositionExtentInWorldSpace.h>

namespace VOR {

namespace {

/// The rectangle from `low` to `high`, through the validating extent constructor, so that a
/// negative or NaN size throws before the caller stores anything.
PositionExtentInWorldSpace spanning(const float2& low, const float2& high) {
    return PositionExtentInWorldSpace(PositionInWorldSpace(low),
                                      ExtentInWorldSpace(high[0] - low[0], high[1] - low[1]));
}

} // namespace

bool PositionExtentInWorldSpace::contains(const PositionInWorldSpace& p) const {
    if (extent_.isInfinite())
        return true;
    if (!extent_.isDefined())
        return false;
    // All four edges count as inside: a 10 by 10 rectangle at (0, 0) contains (10, 10). A NaN
    // coordinate fails its comparison, so the result is false.
    const PositionInWorldSpace bottomRight = bottomRightPosition();
    return position_.x() <= p.x() && position_.y() <= p.y() && p.x() <= bottomRight.x() &&
           p.y() <= bottomRight.y();
}

bool PositionExtentInWorldSpace::contains(const PositionExtentInWorldSpace& r) const {
    if (extent_.isInfinite())
        return true;
    if (!extent_.isDefined())
        return false;
    return contains(r.position()) && contains(r.bottomRightPosition());
}

void PositionExtentInWorldSpace::outset(const float2& v) {
    if (!extent_.isDefined())
        return;
    // Built before position_ moves, so an extent that is refused leaves the rectangle unchanged.
    // With x 10, width 20 and v[0] 3, the result is x 7 and width 26.
    const ExtentInWorldSpace grown(extent_.width() + v[0] * 2.0f, extent_.height() + v[1] * 2.0f);
    position_ -= PositionInWorldSpace(v);
    extent_ = grown;
}

void PositionExtentInWorldSpace::include(const PositionExtentInWorldSpace& r) {
    if (r.isInfinite()) {
        *this = r;
        return;
    }
    if (isInfinite() || !r.extent_.isDefined())
        return;
    if (!extent_.isDefined()) {
        *this = r;
        return;
    }
    // min and max replace a component only on a strict comparison: ties and NaN keep ours.
    float2 low = position_.positionAsFloat2();
    low.min(r.position_.positionAsFloat2());
    float2 high = bottomRightPosition().positionAsFloat2();
    high.max(r.bottomRightPosition().positionAsFloat2());
    *this = spanning(low, high);
}

void PositionExtentInWorldSpace::include(const PositionInWorldSpace& p) {
    if (isInfinite())
        return;
    // The first point gives a zero-sized rectangle, which later points stretch: (2, 3) and then
    // (5, 1) give position (2, 1) and extent 3 by 2.
    if (!extent_.isDefined()) {
        *this = PositionExtentInWorldSpace(p, ExtentInWorldSpace(0.0f, 0.0f));
        return;
    }
    float2 low = position_.positionAsFloat2();
    low.min(p.positionAsFloat2());
    float2 high = bottomRightPosition().positionAsFloat2();
    high.max(p.positionAsFloat2());
    *this = spanning(low, high);
}

void PositionExtentInWorldSpace::intersect(const PositionExtentInWorldSpace& r) {
    if (r.isInfinite())
        return;
    if (isInfinite() || !r.extent_.isDefined()) {
        *this = r;
        return;
    }
    if (!extent_.isDefined())
        return;
    float2 low = position_.positionAsFloat2();
    low.max(r.position_.positionAsFloat2());
    float2 high = bottomRightPosition().positionAsFloat2();
    high.min(r.bottomRightPosition().positionAsFloat2());
    // The comparison is strict, so touching rectangles keep a zero-sized overlap: x ranges 0 to 5
    // and 5 to 9 give width 0. Ranges 0 to 4 and 6 to 9 give low 6 and high 4, which spanning()
    // would refuse as a width of -2.
    if (low[0] > high[0] || low[1] > high[1]) {
        *this = PositionExtentInWorldSpace();
        return;
    }
    *this = spanning(low, high);
}

} // namespace VOR
