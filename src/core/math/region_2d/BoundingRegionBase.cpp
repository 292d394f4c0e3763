/*
 * Turns outset and inset by a per-axis amount into dilate and erode by a rectangle centred on the
 * origin, and streams a region through its toString().
 */
#include <vor/core/math/region_2d/BoundingRegionBase.h>

#include <vor/core/exceptions/InternalException.h>
#include <vor/core/math/region_2d/BoundingRect.h>

namespace VOR {

namespace {

/// The rectangle from -v to v, by which outset and inset move every side.
BoundingRect symmetricRect(const float2& v) {
    return BoundingRect(-1.0f * v, v);
}

} // namespace

BoundingRegionBase::~BoundingRegionBase() = default;

void BoundingRegionBase::outset(const float2& vOutset) {
    // Written as a negated >= so that NaN is refused too. A negative amount would otherwise act as
    // its magnitude, since BoundingRect sorts its corners.
    if (!(vOutset[0] >= 0.f && vOutset[1] >= 0.f)) {
        throw InternalException(__FILE__, __LINE__, "vOutset.x >= 0.f && vOutset.y >= 0.f");
    }
    dilate(symmetricRect(vOutset));
}

void BoundingRegionBase::inset(const float2& vInset) {
    if (!(vInset[0] >= 0.f && vInset[1] >= 0.f)) {
        throw InternalException(__FILE__, __LINE__, "vInset.x >= 0.f && vInset.y >= 0.f");
    }
    // For a BoundingRect, sides 0 and 10 inset by 2 become 2 and 8; inset by 6 they cross to 6 and
    // 4, which counts as empty.
    erode(symmetricRect(vInset));
}

BoundingRegionBase::teRepresentation BoundingRegionBase::representation() const {
    return eUnspecified;
}

std::ostream& operator<<(std::ostream& os, const BoundingRegionBase& region) {
    return os << region.toString();
}

} // namespace VOR
