/// @file
/// A region held as a value.
#pragma once

#include <vor/core/math/region_2d/BoundingRect.h>

namespace VOR {

/// A region held and copied as a value: it owns at most one region, copies it deeply and
/// forwards its operations to it.
///
/// Holding no region is the cheapest empty state. The first change of such a value gives it a
/// nowhere `BoundingRect` to work on; `makeNowhere()` drops the held region again. Operations
/// that need memory and get none throw `std::bad_alloc` and leave the value as it was.
class VOR_CORE_API BoundingRegion : public BoundingRegionBase {
public:
    /// @name Construction
    ///@{

    /// No region.
    BoundingRegion();
    /// Holds a clone of the other's region, or no region.
    BoundingRegion(const BoundingRegion& other);
    /// Holds the rectangle spanned by two opposite corners.
    BoundingRegion(const float2& a, const float2& b);
    /// Releases the held region.
    ~BoundingRegion() override;
    /// Releases the held region and holds a clone of the other's (or none); assigning an object
    /// to itself keeps its region.
    BoundingRegion& operator=(const BoundingRegion& other);
    ///@}

    /// @name Region operations
    ///@{

    /// Null when an allocation yields no memory.
    BoundingRegion* clone() const override;
    /// True while no region is held, else the held region's answer.
    bool isEmpty() const override;
    /// Releases the held region: afterwards none is held.
    void makeNowhere() override;
    void makeEverywhere() override;
    void include(const BoundingRegionBase& region) override;
    void include(const float2& point) override;
    /// False while no region is held.
    bool contains(const BoundingRegionBase& region) const override;
    /// False while no region is held.
    bool contains(const float2& point) const override;
    void intersect(const BoundingRegionBase& region) override;
    void subtract(const BoundingRegionBase& region) override;
    void dilate(const BoundingRegionBase& region) override;
    void erode(const BoundingRect& rect) override;
    void transform(const float2x2& matrix) override;
    void translate(const float2& offset) override;
    /// No points while no region is held.
    Vector<float2> convexHull() const override;
    /// Nowhere while no region is held.
    BoundingRect boundingRect() const override;
    teRepresentation representation() const override;
    /// "[]" while no region is held, else the held region's text.
    String toString() const override;
    ///@}

private:
    explicit BoundingRegion(const BoundingRect& rect);
    /// The held region; a new nowhere rectangle when there was none.
    BoundingRegionBase& internalRegion();
    /// Applies `apply` to `internalRegion()`; a rectangle created for it is dropped again when
    /// `apply` throws.
    template <class Change>
    void change(Change&& apply);

    BoundingRegionBase* pRegion_;
};

/// @name Comparison: both empty, or each contains the other
///@{

/// Both empty, or each contains the other (the same closed set).
VOR_CORE_API bool operator==(const BoundingRegion& a, const BoundingRegion& b);
/// Not `a == b`.
VOR_CORE_API bool operator!=(const BoundingRegion& a, const BoundingRegion& b);
///@}

} // namespace VOR
