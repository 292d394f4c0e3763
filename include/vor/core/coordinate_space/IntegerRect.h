/// @file
/// Integer boxes in two dimensions.
#pragma once

#include <vor/core/Export.h>
#include <vor/core/math/SmallVector.h>
#include <vor/core/memory/VORAllocator.h>

#include <cstddef>
#include <ostream>

namespace VOR {

/// A plain integer box: a signed offset and an unsigned size. Empty when a size component is 0.
class VOR_CORE_API IntegerRect {
public:
    /// @name Construction
    ///@{

    /// Offset (0, 0), size (0, 0).
    IntegerRect() : vOffset_(0, 0), vSize_(0, 0) {}
    /// The given offset and size.
    IntegerRect(const int2& offset, const size2& size) : vOffset_(offset), vSize_(size) {}
    ///@}

    /// @name Access
    ///@{

    /// The offset.
    const int2& offset() const { return vOffset_; }
    /// The size.
    const size2& size() const { return vSize_; }
    /// Size component 0.
    size_t width() const { return vSize_[0]; }
    /// Size component 1.
    size_t height() const { return vSize_[1]; }
    /// A size component is 0.
    bool isEmpty() const { return width() == 0 || height() == 0; }
    ///@}

    /// @name Change
    ///@{

    /// Replaces the offset.
    void setOffset(const int2& offset) { vOffset_ = offset; }
    /// Replaces the size.
    void setSize(const size2& size) { vSize_ = size; }
    /// Moves the offset; wraps around on overflow.
    void translate(const int2& v) { vOffset_ += v; }
    ///@}

    /// @name Text
    ///@{

    /// "Empty", or "[o=(x, y), s=(width, height)]".
    String toString() const;
    ///@}

private:
    int2 vOffset_;
    size2 vSize_;
};

/// @name Comparison and text of integer rectangles
///@{

/// Compares the fields, so two empty rectangles at different offsets differ.
inline bool operator==(const IntegerRect& a, const IntegerRect& b) {
    return a.offset() == b.offset() && a.size() == b.size();
}
/// Not `a == b`.
inline bool operator!=(const IntegerRect& a, const IntegerRect& b) {
    return !(a == b);
}
/// Writes toString().
inline std::ostream& operator<<(std::ostream& os, const IntegerRect& r) {
    return os << r.toString();
}
///@}

} // namespace VOR
