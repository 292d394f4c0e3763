/// @file
/// Placed rectangles of pixel space.
#pragma once

#include <vor/core/coordinate_space/ExtentInPixelSpace.h>

#include <ostream>

namespace VOR {

/// A rectangle of the pixel grid: a position and an extent in any of its states. It is only
/// stored, shifted, compared and printed.
class PositionExtentInPixelSpace {
public:
    /// @name Construction
    ///@{

    /// Position (0, 0) with the defined extent (0, 0).
    PositionExtentInPixelSpace() : extent_(0, 0) {}
    /// Copies both.
    PositionExtentInPixelSpace(const PositionInPixelSpace& position,
                               const ExtentInPixelSpace& extent)
        : position_(position), extent_(extent) {}
    /// Position (0, 0) with the given extent.
    explicit PositionExtentInPixelSpace(const ExtentInPixelSpace& extent) : extent_(extent) {}
    ///@}

    /// @name Access
    ///@{

    /// The position: the corner with the smallest coordinates.
    const PositionInPixelSpace& position() const { return position_; }
    /// The extent, in whatever state.
    const ExtentInPixelSpace& extent() const { return extent_; }
    ///@}

    /// @name Shifting (the extent is untouched)
    ///@{

    /// Moves the position by `offset`.
    PositionExtentInPixelSpace& operator+=(const PositionInPixelSpace& offset) {
        position_ += offset;
        return *this;
    }
    /// Moves the position by minus `offset`.
    PositionExtentInPixelSpace& operator-=(const PositionInPixelSpace& offset) {
        position_ -= offset;
        return *this;
    }
    ///@}

private:
    PositionInPixelSpace position_;
    ExtentInPixelSpace extent_;
};

/// @name Shifting, comparison and text of pixel rectangles
///@{

/// A copy of `r` moved by `offset`.
inline PositionExtentInPixelSpace operator+(const PositionExtentInPixelSpace& r,
                                            const PositionInPixelSpace& offset) {
    return PositionExtentInPixelSpace(r) += offset;
}
/// A copy of `r` moved by minus `offset`.
inline PositionExtentInPixelSpace operator-(const PositionExtentInPixelSpace& r,
                                            const PositionInPixelSpace& offset) {
    return PositionExtentInPixelSpace(r) -= offset;
}
/// Equal positions and equal extents (extent equality honours the states).
inline bool operator==(const PositionExtentInPixelSpace& a, const PositionExtentInPixelSpace& b) {
    return a.position() == b.position() && a.extent() == b.extent();
}
/// Not `a == b`.
inline bool operator!=(const PositionExtentInPixelSpace& a, const PositionExtentInPixelSpace& b) {
    return !(a == b);
}
/// Position text, ", ", extent text.
inline std::ostream& operator<<(std::ostream& os, const PositionExtentInPixelSpace& r) {
    return os << r.position() << ", " << r.extent();
}
///@}

} // namespace VOR
