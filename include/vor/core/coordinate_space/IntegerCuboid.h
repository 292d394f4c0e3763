/// @file
/// Integer boxes in three dimensions.
#pragma once

#include <vor/core/Export.h>
#include <vor/core/math/SmallVector.h>
#include <vor/core/memory/VORAllocator.h>

#include <cstddef>
#include <ostream>

namespace VOR {

/// A plain integer box in three dimensions: a signed offset and an unsigned size. Empty when a
/// size component is 0.
class VOR_CORE_API IntegerCuboid {
public:
    /// @name Construction
    ///@{

    /// Offset (0, 0, 0), size (0, 0, 0).
    IntegerCuboid() : vOffset_(0, 0, 0), vSize_(0, 0, 0) {}
    /// The given offset and size.
    IntegerCuboid(const int3& offset, const size3& size) : vOffset_(offset), vSize_(size) {}
    ///@}

    /// @name Access
    ///@{

    /// The offset.
    const int3& offset() const { return vOffset_; }
    /// The size.
    const size3& size() const { return vSize_; }
    /// Size component 0.
    size_t width() const { return vSize_[0]; }
    /// Size component 1.
    size_t height() const { return vSize_[1]; }
    /// Size component 2.
    size_t depth() const { return vSize_[2]; }
    /// A size component is 0.
    bool isEmpty() const { return width() == 0 || height() == 0 || depth() == 0; }
    ///@}

    /// @name Change
    ///@{

    /// Replaces the offset.
    void setOffset(const int3& offset) { vOffset_ = offset; }
    /// Replaces the size.
    void setSize(const size3& size) { vSize_ = size; }
    /// Moves the offset; wraps around on overflow.
    void translate(const int3& v) { vOffset_ += v; }
    ///@}

    /// @name Text
    ///@{

    /// "Empty", or "[offset=(x, y, z), size=(width, height, depth)]".
    String toString() const;
    ///@}

private:
    int3 vOffset_;
    size3 vSize_;
};

/// @name Comparison and text of integer cuboids
///@{

/// Compares the fields, so two empty cuboids at different offsets differ.
inline bool operator==(const IntegerCuboid& a, const IntegerCuboid& b) {
    return a.offset() == b.offset() && a.size() == b.size();
}
/// Not `a == b`.
inline bool operator!=(const IntegerCuboid& a, const IntegerCuboid& b) {
    return !(a == b);
}
/// Writes toString().
inline std::ostream& operator<<(std::ostream& os, const IntegerCuboid& c) {
    return os << c.toString();
}
///@}

} // namespace VOR
