/// @file
/// Positions and three-state extents of pixel space.
#pragma once

#include <vor/core/coordinate_space/InfiniteExtent.h>
#include <vor/core/exceptions/Checks.h>
#include <vor/core/math/SmallVector.h>

#include <algorithm>
#include <climits>
#include <ostream>

namespace VOR {

/// A point of the pixel grid. Arithmetic wraps around on overflow.
class PositionInPixelSpace {
public:
    /// @name Construction
    ///@{

    /// The origin (0, 0).
    PositionInPixelSpace() : vPosition_(0, 0) {}
    /// The pixel (x, y).
    PositionInPixelSpace(int x, int y) : vPosition_(x, y) {}
    /// The pixel (position[0], position[1]).
    explicit PositionInPixelSpace(const int2& position) : vPosition_(position) {}
    ///@}

    /// @name Access
    ///@{

    /// The x coordinate.
    int x() const { return vPosition_[0]; }
    /// The y coordinate.
    int y() const { return vPosition_[1]; }
    /// Both coordinates.
    const int2& positionAsInt2() const { return vPosition_; }
    ///@}

    /// @name Shifting (componentwise)
    ///@{

    /// Adds the coordinates of `p`.
    PositionInPixelSpace& operator+=(const PositionInPixelSpace& p) {
        vPosition_ += p.vPosition_;
        return *this;
    }
    /// Subtracts the coordinates of `p`.
    PositionInPixelSpace& operator-=(const PositionInPixelSpace& p) {
        vPosition_ -= p.vPosition_;
        return *this;
    }
    ///@}

private:
    int2 vPosition_;
};

/// @name Arithmetic, comparison and text of pixel positions
///@{

/// The componentwise sum.
inline PositionInPixelSpace operator+(const PositionInPixelSpace& a,
                                      const PositionInPixelSpace& b) {
    return PositionInPixelSpace(a) += b;
}
/// The componentwise difference.
inline PositionInPixelSpace operator-(const PositionInPixelSpace& a,
                                      const PositionInPixelSpace& b) {
    return PositionInPixelSpace(a) -= b;
}
/// Both coordinates equal.
inline bool operator==(const PositionInPixelSpace& a, const PositionInPixelSpace& b) {
    return a.positionAsInt2() == b.positionAsInt2();
}
/// Not `a == b`.
inline bool operator!=(const PositionInPixelSpace& a, const PositionInPixelSpace& b) {
    return !(a == b);
}
/// Writes the coordinates as an int2: "(x, y)".
inline std::ostream& operator<<(std::ostream& os, const PositionInPixelSpace& p) {
    return os << p.positionAsInt2();
}
///@}

/// A width and height in pixels; defined, infinite or undefined. Negative values are allowed;
/// the value held by an infinite or undefined extent means nothing.
class ExtentInPixelSpace {
public:
    /// @name Construction
    ///@{

    /// An undefined extent.
    ExtentInPixelSpace() : vExtent_(0, 0), bDefined_(false), bInfinite_(false) {}
    /// A defined extent of extent[0] by extent[1] pixels (negative values included).
    explicit ExtentInPixelSpace(const int2& extent)
        : vExtent_(extent), bDefined_(true), bInfinite_(false) {}
    /// A defined extent of width by height pixels (negative values included).
    ExtentInPixelSpace(int width, int height)
        : vExtent_(width, height), bDefined_(true), bInfinite_(false) {}
    /// An infinite extent.
    ExtentInPixelSpace(InfiniteExtent) : vExtent_(0, 0), bDefined_(false), bInfinite_(true) {}
    ///@}

    /// @name State
    ///@{

    /// Holds a width and height (an infinite extent is not defined).
    bool isDefined() const { return bDefined_; }
    /// Unbounded.
    bool isInfinite() const { return bInfinite_; }
    ///@}

    /// @name Value (the extent must be defined)
    /// Each throws InternalException "isDefined()" for an infinite or undefined extent.
    ///@{

    /// The width.
    int width() const { return extentAsInt2()[0]; }
    /// The height.
    int height() const { return extentAsInt2()[1]; }
    /// Width and height.
    const int2& extentAsInt2() const {
        VOR_CHECK_INTERNAL(isDefined());
        return vExtent_;
    }
    ///@}

    /// @name Scaling (the extent must be defined)
    ///@{

    /// Multiplies both components; wraps around on overflow.
    ExtentInPixelSpace& operator*=(int factor) {
        VOR_CHECK_INTERNAL(isDefined());
        vExtent_ *= int2(factor, factor);
        return *this;
    }
    /// Divides both components, truncating toward zero. A zero divisor, and -1 when a component
    /// is INT_MIN (whose quotient does not fit), are refused.
    ExtentInPixelSpace& operator/=(int divisor) {
        VOR_CHECK_INTERNAL(isDefined());
        VOR_CHECK_PARAMETER(divisor != 0);
        VOR_CHECK_PARAMETER(divisor != -1 || std::min(vExtent_[0], vExtent_[1]) != INT_MIN);
        vExtent_ /= int2(divisor, divisor);
        return *this;
    }
    ///@}

private:
    int2 vExtent_;
    bool bDefined_;
    bool bInfinite_;
};

/// @name Arithmetic, comparison and text of pixel extents
///@{

/// A copy of `e` multiplied by `factor` (see operator*=).
inline ExtentInPixelSpace operator*(const ExtentInPixelSpace& e, int factor) {
    return ExtentInPixelSpace(e) *= factor;
}
/// A copy of `e` divided by `divisor` (see operator/=).
inline ExtentInPixelSpace operator/(const ExtentInPixelSpace& e, int divisor) {
    return ExtentInPixelSpace(e) /= divisor;
}
/// Infinite equals infinite and undefined equals undefined; defined extents compare values.
inline bool operator==(const ExtentInPixelSpace& a, const ExtentInPixelSpace& b) {
    return detail::equalExtents(a, b, &ExtentInPixelSpace::extentAsInt2);
}
/// Not `a == b`.
inline bool operator!=(const ExtentInPixelSpace& a, const ExtentInPixelSpace& b) {
    return !(a == b);
}
/// "infinite", "(width, height)" or "undefined".
inline std::ostream& operator<<(std::ostream& os, const ExtentInPixelSpace& e) {
    return detail::writeExtent(os, e, &ExtentInPixelSpace::extentAsInt2);
}
///@}

} // namespace VOR
