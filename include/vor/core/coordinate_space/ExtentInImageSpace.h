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
    explicit PositionInImageSpace(const int2& position) : vPosition_(position) {}
    PositionInImageSpace(int x, int y) : vPosition_(x, y) {}
    ///@}

    /// @name Access
    ///@{
    const int2& position() const { return vPosition_; }
    ///@}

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
    explicit ExtentInImageSpace(const int2& extent) : vExtent_(extent) {}
    ExtentInImageSpace(int width, int height) : vExtent_(width, height) {}
    ///@}

    /// @name Access
    ///@{
    const int2& extent() const { return vExtent_; }
    ///@}

private:
    int2 vExtent_;
};

/// "(width, height)".
inline std::ostream& operator<<(std::ostream& os, const ExtentInImageSpace& e) {
    return os << e.extent();
}

} // namespace VOR
