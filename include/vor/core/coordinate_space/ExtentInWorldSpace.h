/// @file
/// Positions, three-state extents and the pixel size of world space.
#pragma once

#include <vor/core/coordinate_space/InfiniteExtent.h>
#include <vor/core/exceptions/Checks.h>
#include <vor/core/math/SmallVector.h>

#include <ostream>

namespace VOR {

/// A width and height in world units; defined, infinite or undefined. A defined extent is never
/// negative or NaN; the value held by an infinite or undefined one means nothing.
class ExtentInWorldSpace {
public:
    /// @name Construction
    ///@{

    /// An undefined extent.
    ExtentInWorldSpace() : vExtent_(0.0f, 0.0f), bDefined_(false), bInfinite_(false) {}
    /// A defined extent; each component must be >= 0 (x is tested first).
    explicit ExtentInWorldSpace(const float2& extent)
        : vExtent_(extent), bDefined_(true), bInfinite_(false) {
        // The condition texts are the messages ("extent[ 0 ] >= 0.0"): formatting must not
        // take the blanks out of the brackets.
        // clang-format off
        VOR_CHECK_PARAMETER(extent[ 0 ] >= 0.0);
        VOR_CHECK_PARAMETER(extent[ 1 ] >= 0.0);
        // clang-format on
    }
    /// A defined extent; width and height must be >= 0 (width is tested first).
    ExtentInWorldSpace(float width, float height)
        : vExtent_(width, height), bDefined_(true), bInfinite_(false) {
        VOR_CHECK_PARAMETER(width >= 0.0);
        VOR_CHECK_PARAMETER(height >= 0.0);
    }
    /// An infinite extent.
    ExtentInWorldSpace(InfiniteExtent) : vExtent_(0.0f, 0.0f), bDefined_(false), bInfinite_(true) {}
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
    float width() const { return extentAsFloat2()[0]; }
    /// The height.
    float height() const { return extentAsFloat2()[1]; }
    /// Width and height.
    const float2& extentAsFloat2() const {
        VOR_CHECK_INTERNAL(isDefined());
        return vExtent_;
    }
    ///@}

private:
    float2 vExtent_;
    bool bDefined_;
    bool bInfinite_;
};

/// @name Comparison and text of world extents
///@{

/// Infinite equals infinite and undefined equals undefined; defined extents compare exactly.
inline bool operator==(const ExtentInWorldSpace& a, const ExtentInWorldSpace& b) {
    return detail::equalExtents(a, b, &ExtentInWorldSpace::extentAsFloat2);
}
/// Not `a == b`.
inline bool operator!=(const ExtentInWorldSpace& a, const ExtentInWorldSpace& b) {
    return !(a == b);
}
/// "infinite", "(width, height)" or "undefined".
inline std::ostream& operator<<(std::ostream& os, const ExtentInWorldSpace& e) {
    return detail::writeExtent(os, e, &ExtentInWorldSpace::extentAsFloat2);
}
///@}

/// A point of world space.
class PositionInWorldSpace {
public:
    /// @name Construction
    ///@{

    /// The origin (0, 0).
    PositionInWorldSpace() : vPosition_(0.0f, 0.0f) {}
    /// The point (x, y).
    PositionInWorldSpace(float x, float y) : vPosition_(x, y) {}
    /// The point (position[0], position[1]).
    explicit PositionInWorldSpace(const float2& position) : vPosition_(position) {}
    ///@}

    /// @name Access
    ///@{

    /// The x coordinate.
    float x() const { return vPosition_[0]; }
    /// The y coordinate.
    float y() const { return vPosition_[1]; }
    /// Both coordinates.
    const float2& positionAsFloat2() const { return vPosition_; }
    ///@}

    /// @name Shifting (componentwise)
    ///@{

    /// Adds the coordinates of `p`.
    PositionInWorldSpace& operator+=(const PositionInWorldSpace& p) {
        vPosition_ += p.vPosition_;
        return *this;
    }
    /// Subtracts the coordinates of `p`.
    PositionInWorldSpace& operator-=(const PositionInWorldSpace& p) {
        vPosition_ -= p.vPosition_;
        return *this;
    }
    /// Moves by a defined extent.
    /// @throws InternalException "isDefined()" for an infinite or undefined extent.
    PositionInWorldSpace& operator+=(const ExtentInWorldSpace& e) {
        vPosition_ += e.extentAsFloat2();
        return *this;
    }
    ///@}

private:
    float2 vPosition_;
};

/// @name Arithmetic, comparison and text of world positions
///@{

/// The componentwise sum.
inline PositionInWorldSpace operator+(const PositionInWorldSpace& a,
                                      const PositionInWorldSpace& b) {
    return PositionInWorldSpace(a) += b;
}
/// `a` moved by the defined extent `e`.
/// @throws InternalException "isDefined()" for an infinite or undefined extent.
inline PositionInWorldSpace operator+(const PositionInWorldSpace& a, const ExtentInWorldSpace& e) {
    return PositionInWorldSpace(a) += e;
}
/// The extent from `b` to `a`.
/// @throws ParameterException "width >= 0.0" or "height >= 0.0" when `a` lies left of or above
///         `b`.
inline ExtentInWorldSpace operator-(const PositionInWorldSpace& a, const PositionInWorldSpace& b) {
    return ExtentInWorldSpace(a.x() - b.x(), a.y() - b.y());
}
/// Both coordinates equal (exactly).
inline bool operator==(const PositionInWorldSpace& a, const PositionInWorldSpace& b) {
    return a.positionAsFloat2() == b.positionAsFloat2();
}
/// Not `a == b`.
inline bool operator!=(const PositionInWorldSpace& a, const PositionInWorldSpace& b) {
    return !(a == b);
}
/// Writes the coordinates as a float2: "(x, y)".
inline std::ostream& operator<<(std::ostream& os, const PositionInWorldSpace& p) {
    return os << p.positionAsFloat2();
}
///@}

/// The world size of one pixel.
class PixelExtentInWorldSpace {
public:
    /// @name Construction
    ///@{

    /// A defined pixel of zero size.
    PixelExtentInWorldSpace() : pixelExtent_(0.0f, 0.0f) {}
    /// A defined pixel; width and height must be >= 0.
    PixelExtentInWorldSpace(float width, float height) : pixelExtent_(width, height) {}
    /// Takes the extent as it is, in whatever state.
    explicit PixelExtentInWorldSpace(const ExtentInWorldSpace& extent) : pixelExtent_(extent) {}
    ///@}

    /// @name Access (width and height need a defined extent)
    ///@{

    /// The held extent, in whatever state.
    const ExtentInWorldSpace& pixelExtent() const { return pixelExtent_; }
    /// The pixel's width; throws InternalException "isDefined()" unless the extent is defined.
    float width() const { return pixelExtent_.width(); }
    /// The pixel's height; throws InternalException "isDefined()" unless the extent is defined.
    float height() const { return pixelExtent_.height(); }
    ///@}

private:
    ExtentInWorldSpace pixelExtent_;
};

/// @name Comparison and text of pixel sizes (those of the held extent)
///@{

/// The held extents are equal.
inline bool operator==(const PixelExtentInWorldSpace& a, const PixelExtentInWorldSpace& b) {
    return a.pixelExtent() == b.pixelExtent();
}
/// Not `a == b`.
inline bool operator!=(const PixelExtentInWorldSpace& a, const PixelExtentInWorldSpace& b) {
    return !(a == b);
}
/// Writes the held extent.
inline std::ostream& operator<<(std::ostream& os, const PixelExtentInWorldSpace& e) {
    return os << e.pixelExtent();
}
///@}

} // namespace VOR
