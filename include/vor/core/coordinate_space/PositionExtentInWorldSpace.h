/// @file
/// Placed rectangles of world space: containment, union, intersection, outset.
#pragma once

#include <vor/core/Export.h>
#include <vor/core/coordinate_space/ExtentInWorldSpace.h>

#include <ostream>

namespace VOR {

/// A placed rectangle of world space: the closed set from its position to its bottom-right
/// corner when the extent is defined, the whole plane when it is infinite, and no rectangle when
/// it is undefined. Containment, union and intersection honour those three states; an operation
/// that would produce a negative or NaN size throws and leaves the rectangle as it was.
class VOR_CORE_API PositionExtentInWorldSpace {
public:
    /// @name Construction
    ///@{

    /// Position (0, 0), undefined extent.
    PositionExtentInWorldSpace() {}
    /// Copies both.
    PositionExtentInWorldSpace(const PositionInWorldSpace& position,
                               const ExtentInWorldSpace& extent)
        : position_(position), extent_(extent) {}
    /// The rectangle between two corners; `bottomRight` must not lie left of or above `topLeft`.
    PositionExtentInWorldSpace(const PositionInWorldSpace& topLeft,
                               const PositionInWorldSpace& bottomRight)
        : position_(topLeft), extent_(bottomRight - topLeft) {}
    /// Position (0, 0) with the given extent.
    explicit PositionExtentInWorldSpace(const ExtentInWorldSpace& extent) : extent_(extent) {}
    ///@}

    /// @name Access
    ///@{

    /// The position: the corner with the smallest coordinates.
    const PositionInWorldSpace& position() const { return position_; }
    /// The extent, in whatever state.
    const ExtentInWorldSpace& extent() const { return extent_; }
    /// The corner opposite the position.
    /// @throws InternalException "isDefined()" for an infinite or undefined extent.
    PositionInWorldSpace bottomRightPosition() const { return position_ + extent_; }
    /// The whole plane: the extent is infinite.
    bool isInfinite() const { return extent_.isInfinite(); }
    ///@}

    /// @name Shifting (the extent is untouched)
    ///@{

    /// Moves the position by `offset`.
    PositionExtentInWorldSpace& operator+=(const PositionInWorldSpace& offset) {
        position_ += offset;
        return *this;
    }
    /// Moves the position by minus `offset`.
    PositionExtentInWorldSpace& operator-=(const PositionInWorldSpace& offset) {
        position_ -= offset;
        return *this;
    }
    /// Moves the position by `offset`.
    void translate(const float2& offset) { position_ += PositionInWorldSpace(offset); }
    ///@}

    /// @name Containment (all sides inclusive; NaN is never contained)
    ///@{

    /// Whether `p` lies in the rectangle: always for an infinite one, never for an undefined one.
    bool contains(const PositionInWorldSpace& p) const;
    /// Whether `r` lies in the rectangle. An infinite rectangle contains everything, an undefined
    /// one nothing.
    /// @throws InternalException "isDefined()" when `r`'s position lies inside a defined
    ///         rectangle and `r` has no defined extent.
    bool contains(const PositionExtentInWorldSpace& r) const;
    ///@}

    /// @name Set operations (nothing changes when they throw)
    ///@{

    /// Grows a defined rectangle by `v` on every side (shrinks it for negative components).
    void outset(const float2& v);
    /// Union: the bounding rectangle of both. NaN coordinates of `r` are ignored.
    void include(const PositionExtentInWorldSpace& r);
    /// Union with a single point.
    void include(const PositionInWorldSpace& p);
    /// Intersection; an empty one leaves position (0, 0) with an undefined extent. Rectangles that
    /// only touch give a rectangle of zero width or height.
    void intersect(const PositionExtentInWorldSpace& r);
    ///@}

private:
    PositionInWorldSpace position_;
    ExtentInWorldSpace extent_;
};

/// @name Shifting, comparison and text of world rectangles
///@{

/// A copy of `r` moved by `offset`.
inline PositionExtentInWorldSpace operator+(const PositionExtentInWorldSpace& r,
                                            const PositionInWorldSpace& offset) {
    return PositionExtentInWorldSpace(r) += offset;
}
/// A copy of `r` moved by minus `offset`.
inline PositionExtentInWorldSpace operator-(const PositionExtentInWorldSpace& r,
                                            const PositionInWorldSpace& offset) {
    return PositionExtentInWorldSpace(r) -= offset;
}
/// Equal positions and equal extents (extent equality honours the states).
inline bool operator==(const PositionExtentInWorldSpace& a, const PositionExtentInWorldSpace& b) {
    return a.position() == b.position() && a.extent() == b.extent();
}
/// Not `a == b`.
inline bool operator!=(const PositionExtentInWorldSpace& a, const PositionExtentInWorldSpace& b) {
    return !(a == b);
}
/// Position text, ", ", extent text.
inline std::ostream& operator<<(std::ostream& os, const PositionExtentInWorldSpace& r) {
    return os << r.position() << ", " << r.extent();
}
///@}

} // namespace VOR
