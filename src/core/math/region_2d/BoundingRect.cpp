#include <vor/core/math/region_2d/BoundingRect.h>

#include "core/memory/GeneralMemory.h"

#include <cmath>
#include <limits>
#include <sstream>

namespace VOR {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

/// The rectangle itself when `region` is one, so that its corners serve without a hull.
const BoundingRect* asRect(const BoundingRegionBase& region) {
    return dynamic_cast<const BoundingRect*>(&region);
}

/// Moves the sides of [minimum, maximum] on `axis` past `cut` where `cut` removes a strip
/// that spans the whole rectangle across that axis and holds the side.
void cutBack(std::size_t axis, float2& minimum, float2& maximum, const BoundingRect& cut) {
    const std::size_t across = 1 - axis;
    const float2& cutMin = cut.minimum();
    const float2& cutMax = cut.maximum();
    if (!(cutMin[across] <= minimum[across] && cutMax[across] >= maximum[across])) {
        return;
    }
    if (cutMax[axis] > minimum[axis] && cutMin[axis] <= minimum[axis]) {
        minimum[axis] = cutMax[axis];
    }
    if (cutMin[axis] < maximum[axis] && cutMax[axis] >= maximum[axis]) {
        maximum[axis] = cutMin[axis];
    }
}

/// Row `row` of `matrix` times `p`, where a product of zero and infinity counts as zero and
/// opposite infinities leave the term whose matrix entry is larger in magnitude.
float rowTimesPoint(const float2x2& matrix, std::size_t row, const float2& p) {
    const float wx = matrix(row, 0);
    const float wy = matrix(row, 1);
    float a = p[0] * wx;
    float b = p[1] * wy;
    if (std::isnan(a)) {
        a = 0.f;
    }
    if (std::isnan(b)) {
        b = 0.f;
    }
    const float sum = a + b;
    if (!std::isnan(sum)) {
        return sum;
    }
    return std::fabs(wx) > std::fabs(wy) ? a : b;
}

} // namespace

BoundingRect::BoundingRect() : vMinimum_(kInfinity), vMaximum_(-kInfinity) {}

BoundingRect::BoundingRect(const float2& a, const float2& b) : BoundingRect() {
    include(a);
    include(b);
}

BoundingRect::~BoundingRect() = default;

BoundingRect BoundingRect::infinitePlane() {
    BoundingRect plane;
    plane.makeEverywhere();
    return plane;
}

float BoundingRect::area() const {
    if (vMaximum_[0] > vMinimum_[0] && vMaximum_[1] > vMinimum_[1]) {
        return height() * width();
    }
    return 0.f;
}

BoundingRect* BoundingRect::clone() const {
    return detail::newTagged<BoundingRect>(__FILE__, __LINE__, *this);
}

bool BoundingRect::isEmpty() const {
    return vMinimum_[0] > vMaximum_[0] || vMinimum_[1] > vMaximum_[1];
}

void BoundingRect::makeNowhere() {
    vMinimum_ = float2(kInfinity);
    vMaximum_ = float2(-kInfinity);
}

void BoundingRect::makeEverywhere() {
    vMinimum_ = float2(-kInfinity);
    vMaximum_ = float2(kInfinity);
}

void BoundingRect::include(const BoundingRegionBase& region) {
    if (const BoundingRect* rect = asRect(region)) {
        if (isEmpty()) {
            *this = *rect;
        } else if (!rect->isEmpty()) {
            vMinimum_.min(rect->vMinimum_);
            vMaximum_.max(rect->vMaximum_);
        }
        return;
    }
    if (isEmpty()) {
        *this = rectFromHull(region.convexHull());
    } else if (!region.isEmpty()) {
        for (const float2& point : region.convexHull()) {
            include(point);
        }
    }
}

void BoundingRect::include(const float2& point) {
    vMinimum_.min(point);
    vMaximum_.max(point);
}

bool BoundingRect::contains(const BoundingRegionBase& region) const {
    if (const BoundingRect* rect = asRect(region)) {
        return contains(rect->vMinimum_) && contains(rect->vMaximum_);
    }
    for (const float2& point : region.convexHull()) {
        if (!contains(point)) {
            return false;
        }
    }
    return true;
}

bool BoundingRect::contains(const float2& point) const {
    return point[0] >= vMinimum_[0] && point[1] >= vMinimum_[1] && point[0] <= vMaximum_[0] &&
           point[1] <= vMaximum_[1];
}

void BoundingRect::intersect(const BoundingRegionBase& region) {
    // The argument's emptiness is asked first: an empty rectangle intersected with an empty
    // region becomes nowhere, while with any other region it stays as it is.
    if (region.isEmpty()) {
        makeNowhere();
        return;
    }
    if (isEmpty()) {
        return;
    }
    const BoundingRect* rect = asRect(region);
    const BoundingRect other = rect ? *rect : rectFromHull(region.convexHull());
    vMaximum_.min(other.vMaximum_);
    vMinimum_.max(other.vMinimum_);
}

void BoundingRect::subtract(const BoundingRegionBase& region) {
    const BoundingRect cut = rectFromHull(region.convexHull());
    if (cut.isEmpty()) {
        return;
    }
    // Strips across the whole width (cutting y) first, then strips across the whole height,
    // judged by the y sides the first step left, as the difference is defined. A strip that
    // spans both ways covers the rectangle and empties it to the cut's corners in either order,
    // so the order never changes the result; it follows the definition for the reader.
    cutBack(1, vMinimum_, vMaximum_, cut);
    cutBack(0, vMinimum_, vMaximum_, cut);
}

void BoundingRect::dilate(const BoundingRegionBase& region) {
    const BoundingRect by = rectFromHull(region.convexHull());
    if (by.isEmpty()) {
        // An empty hull gives nowhere. Adding nowhere's corners keeps nowhere as it is, so there
        // is no return here; becoming nowhere first is what keeps the plane's opposite
        // infinities from meeting in NaN corners.
        makeNowhere();
    }
    vMinimum_ += by.vMinimum_;
    vMaximum_ += by.vMaximum_;
}

void BoundingRect::erode(const BoundingRect& rect) {
    // `rect` may be this very rectangle: read it before changing anything.
    const bool byEmpty = rect.isEmpty();
    const float2 byMinimum = rect.vMinimum_;
    const float2 byMaximum = rect.vMaximum_;
    if (byEmpty) {
        makeEverywhere();
    }
    vMinimum_ -= byMinimum;
    vMaximum_ -= byMaximum;
}

void BoundingRect::transform(const float2x2& matrix) {
    const Vector<float2> corners = convexHull();
    BoundingRect image;
    bool metNaN = false;
    for (const float2& corner : corners) {
        const float2 q = matrix * corner;
        metNaN = metNaN || ContainsNaN(q);
        image.include(q);
    }
    if (metNaN) {
        // Infinite corners met zero entries or each other: keep what each finite term says.
        image.makeNowhere();
        for (const float2& corner : corners) {
            image.include(
                float2(rowTimesPoint(matrix, 0, corner), rowTimesPoint(matrix, 1, corner)));
        }
    }
    *this = image;
}

void BoundingRect::translate(const float2& offset) {
    vMinimum_ += offset;
    vMaximum_ += offset;
}

Vector<float2> BoundingRect::convexHull() const {
    if (isEmpty()) {
        return Vector<float2>();
    }
    return Vector<float2>{vMinimum_, float2(vMaximum_[0], vMinimum_[1]), vMaximum_,
                          float2(vMinimum_[0], vMaximum_[1])};
}

BoundingRect BoundingRect::boundingRect() const {
    return *this;
}

BoundingRegionBase::teRepresentation BoundingRect::representation() const {
    return eRectangle;
}

String BoundingRect::toString() const {
    if (isEmpty()) {
        return String("Empty");
    }
    std::basic_ostringstream<char, std::char_traits<char>, VORAllocator<char>> text;
    text << vMinimum_[0] << ", " << vMinimum_[1] << "   " << vMaximum_[0] << ", " << vMaximum_[1]
         << "   ";
    return text.str();
}

bool BoundingRect::ContainsNaN(float2 v) {
    return std::isnan(v[0]) || std::isnan(v[1]);
}

BoundingRect BoundingRect::rectFromHull(const Vector<float2>& hull) {
    BoundingRect rect;
    for (const float2& point : hull) {
        rect.include(point);
    }
    return rect;
}

} // namespace VOR
