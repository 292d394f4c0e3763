/// @file
/// The axis-aligned bounding rectangle, the library's concrete region.
#pragma once

#include <vor/core/math/region_2d/BoundingRegionBase.h>

namespace VOR {

/// A closed axis-aligned rectangle of the float plane: the points p with
/// `minimum() <= p <= maximum()` in both components.
///
/// It is empty when the minimum lies above the maximum on either axis. Two values stand out:
/// nowhere (minimum +inf, maximum -inf), the canonical empty rectangle, and everywhere
/// (minimum -inf, maximum +inf), the whole plane. Results a rectangle cannot represent exactly
/// (union, difference, transformation) widen to a bounding rectangle.
class VOR_CORE_API BoundingRect : public BoundingRegionBase {
public:
    /// @name Construction
    ///@{

    /// Nowhere.
    BoundingRect();
    /// The rectangle spanned by two opposite corners, given in any order.
    BoundingRect(const float2& a, const float2& b);
    /// Copies both corners.
    BoundingRect(const BoundingRect&) = default;
    /// Copies both corners.
    BoundingRect& operator=(const BoundingRect&) = default;
    /// Nothing to release.
    ~BoundingRect() override;
    /// Everywhere.
    static BoundingRect infinitePlane();
    ///@}

    /// @name Corners and measures
    ///@{

    /// The lower corner (smallest x, smallest y).
    const float2& minimum() const { return vMinimum_; }
    /// The upper corner.
    const float2& maximum() const { return vMaximum_; }
    /// maximum x - minimum x, not clamped: nowhere has width -inf.
    float width() const { return vMaximum_[0] - vMinimum_[0]; }
    /// maximum y - minimum y, not clamped: nowhere has height -inf.
    float height() const { return vMaximum_[1] - vMinimum_[1]; }
    /// 0 unless the rectangle is both wider and taller than a line.
    float area() const;
    ///@}

    /// @name Region operations
    ///@{
    BoundingRect* clone() const override;
    /// The minimum lies above the maximum on either axis.
    bool isEmpty() const override;
    /// Minimum (+inf, +inf), maximum (-inf, -inf).
    void makeNowhere() override;
    /// Minimum (-inf, -inf), maximum (+inf, +inf).
    void makeEverywhere() override;
    void include(const BoundingRegionBase& region) override;
    /// A NaN component of `point` is ignored.
    void include(const float2& point) override;
    /// A rectangle is contained when both its corners are, also an empty one.
    bool contains(const BoundingRegionBase& region) const override;
    /// Whether `point` lies between the corners, all sides inclusive (everywhere holds points at
    /// infinity).
    bool contains(const float2& point) const override;
    /// Not normalised: disjoint rectangles leave an empty rectangle that is not nowhere.
    void intersect(const BoundingRegionBase& region) override;
    /// Cuts a side back only where `region` removes a whole strip holding that side.
    void subtract(const BoundingRegionBase& region) override;
    void dilate(const BoundingRegionBase& region) override;
    void erode(const BoundingRect& rect) override;
    /// The bounding rectangle of the image. Infinite sides stay infinite under axis swaps and
    /// quarter turns instead of turning into NaN.
    void transform(const float2x2& matrix) override;
    /// Adds `offset` to both corners (nowhere and everywhere stay as they are).
    void translate(const float2& offset) override;
    /// No points when empty, else the four corners counter-clockwise from the minimum.
    Vector<float2> convexHull() const override;
    /// A copy of this rectangle.
    BoundingRect boundingRect() const override;
    teRepresentation representation() const override;
    /// "Empty", or "minX, minY   maxX, maxY   ".
    String toString() const override;
    ///@}

private:
    static bool ContainsNaN(float2 v);
    /// Nowhere, then every point included in order.
    static BoundingRect rectFromHull(const Vector<float2>& hull);

    float2 vMinimum_;
    float2 vMaximum_;
};

/// @name Comparison: both corners exactly equal (a NaN corner is never equal)
///@{

/// Both corners equal.
inline bool operator==(const BoundingRect& a, const BoundingRect& b) {
    return a.minimum() == b.minimum() && a.maximum() == b.maximum();
}
/// Not `a == b`.
inline bool operator!=(const BoundingRect& a, const BoundingRect& b) {
    return !(a == b);
}
///@}

} // namespace VOR
