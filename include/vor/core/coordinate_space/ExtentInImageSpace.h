/// @file
/// Positions and extents of an image's own storage.
#pragma once

#include <vor/core/math/SmallVector.h>

#include <ostream>

namespace VOR {

/// A point of an image's own storage; only stored and printed.
class PositionInImageSpace {
public:
    /// @name Construction
    ///@{

    /// The point (position[0], position[1]).
    explicit PositionInImageSpace(const int2& position) : vPosition_(position) {}
    /// The point (x, y).
    PositionInImageSpace(int x, int y) : vPosition_(x, y) {}
    ///@}

    /// The coordinates.
    const int2& position() const { return vPosition_; }

private:
    int2 vPosition_;
};

/// "(x, y)".
inline std::ostream& operator<<(std::ostream& os, const PositionInImageSpace& p) {
    return os << p.position();
}

/// A size in an image's own storage; a plain value without states or checks.
class ExtentInImageSpace {
public:
    /// @name Construction
    ///@{

    /// The size extent[0] by extent[1].
    explicit ExtentInImageSpace(const int2& extent) : vExtent_(extent) {}
    /// The size width by height.
    ExtentInImageSpace(int width, int height) : vExtent_(width, height) {}
    ///@}

    /// Width and height.
    const int2& extent() const { return vExtent_; }

private:
    int2 vExtent_;
};

/// "(width, height)".
inline std::ostream& operator<<(std::ostream& os, const ExtentInImageSpace& e) {
    return os << e.extent();
}

} // namespace VOR
