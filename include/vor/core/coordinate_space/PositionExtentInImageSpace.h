/// @file
/// Placed rectangles of image space.
#pragma once

#include <vor/core/coordinate_space/ExtentInImageSpace.h>

#include <ostream>

namespace VOR {

/// A rectangle of an image's own storage; only stored and printed.
class PositionExtentInImageSpace {
public:
    /// @name Construction
    ///@{

    /// Position (0, 0), extent (0, 0).
    PositionExtentInImageSpace() : position_(0, 0), extent_(0, 0) {}
    /// Copies both.
    PositionExtentInImageSpace(const PositionInImageSpace& position,
                               const ExtentInImageSpace& extent)
        : position_(position), extent_(extent) {}
    ///@}

    /// @name Access
    ///@{

    /// The position.
    const PositionInImageSpace& position() const { return position_; }
    /// The extent.
    const ExtentInImageSpace& extent() const { return extent_; }
    ///@}

private:
    PositionInImageSpace position_;
    ExtentInImageSpace extent_;
};

/// Position text, ", ", extent text.
inline std::ostream& operator<<(std::ostream& os, const PositionExtentInImageSpace& r) {
    return os << r.position() << ", " << r.extent();
}

} // namespace VOR
