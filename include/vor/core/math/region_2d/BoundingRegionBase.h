/// @file
/// The interface of all two-dimensional regions.
#pragma once

#include <vor/core/Export.h>
#include <vor/core/math/SmallVector.h>
#include <vor/core/math/SquareMatrix.h>
#include <vor/core/memory/VORAllocator.h>
#include <vor/core/memory/VORMemory.h>

#include <cstddef>
#include <ostream>

namespace VOR {

class BoundingRect;

/// A set of points of the float plane, used polymorphically and copied with `clone()`.
///
/// Operations that take another region accept any region; an implementation reduces a region
/// it does not know to that region's convex hull.
class VOR_CORE_API BoundingRegionBase {
public:
    /// How a region is stored.
    enum teRepresentation {
        eRectangle = 0,  ///< the region is a `BoundingRect`
        eUnspecified = 1 ///< any other region
    };

    /// @name Construction (nothing to copy: the interface has no data)
    ///@{

    /// Nothing to set up.
    BoundingRegionBase() = default;
    /// Nothing to copy.
    BoundingRegionBase(const BoundingRegionBase&) = default;
    /// Nothing to copy.
    BoundingRegionBase& operator=(const BoundingRegionBase&) = default;
    /// Regions are destroyed through this interface.
    virtual ~BoundingRegionBase();
    ///@}

    /// @name Copy and emptiness
    ///@{

    /// A new copy owned by the caller, released with `delete`; null when the allocation yields
    /// no memory.
    virtual BoundingRegionBase* clone() const = 0;
    /// Holds no point.
    virtual bool isEmpty() const = 0;
    /// Becomes the empty region.
    virtual void makeNowhere() = 0;
    /// Becomes the whole plane.
    virtual void makeEverywhere() = 0;
    ///@}

    /// @name Set operations
    ///@{

    /// Union with `region`.
    virtual void include(const BoundingRegionBase& region) = 0;
    /// Union with a single point; NaN coordinates are ignored.
    virtual void include(const float2& point) = 0;
    /// Whether every point of `region` lies in this region.
    virtual bool contains(const BoundingRegionBase& region) const = 0;
    /// Whether `point` lies in this region (all sides inclusive; NaN never does).
    virtual bool contains(const float2& point) const = 0;
    /// Intersection with `region`; an empty `region` makes this region nowhere.
    virtual void intersect(const BoundingRegionBase& region) = 0;
    /// Removes `region`, conservatively: the result still holds every point of the difference.
    virtual void subtract(const BoundingRegionBase& region) = 0;
    ///@}

    /// @name Geometric operations
    ///@{

    /// Minkowski sum with `region`.
    virtual void dilate(const BoundingRegionBase& region) = 0;
    /// Minkowski difference: the points x with x + `rect` inside this region.
    virtual void erode(const BoundingRect& rect) = 0;
    /// Replaces the region by one holding its image under `matrix`.
    virtual void transform(const float2x2& matrix) = 0;
    /// Dilates by the rectangle from -vOutset to vOutset. Throws `InternalException` when a
    /// component is negative or NaN.
    virtual void outset(const float2& vOutset);
    /// Erodes by the rectangle from -vInset to vInset. Throws `InternalException` when a
    /// component is negative or NaN.
    virtual void inset(const float2& vInset);
    /// Moves the region by `offset`.
    virtual void translate(const float2& offset) = 0;
    ///@}

    /// @name Conversions
    ///@{

    /// The corners of the region's convex hull; none for an empty region.
    virtual Vector<float2> convexHull() const = 0;
    /// The smallest rectangle that holds the region.
    virtual BoundingRect boundingRect() const = 0;
    /// `eUnspecified` unless a region says otherwise.
    virtual teRepresentation representation() const;
    /// The region's text form, built in a fresh string stream.
    virtual String toString() const = 0;
    ///@}

    /// @name Heap objects live in the library's general memory
    /// so that `delete` releases a clone the way it was allocated, also while a host hook is
    /// installed.
    ///@{
    VOR_GENERAL_MEMORY_OPERATORS
    ///@}
};

/// Writes the region's `toString()`.
VOR_CORE_API std::ostream& operator<<(std::ostream& os, const BoundingRegionBase& region);

} // namespace VOR
