/// @file
/// The infinite-extent tag and the rules shared by the three-state extents.
#pragma once

#include <ostream>

namespace VOR {

/// Selects the infinite constructor of `ExtentInWorldSpace` and `ExtentInPixelSpace`.
enum InfiniteExtent { eInfinite = 0 };

namespace detail {

/// Equality of two three-state extents (defined, infinite, undefined): all infinite extents are
/// equal, all undefined extents are equal, whatever values they carry; only two defined extents
/// compare their values, which `value` reads.
template <class Extent, class Value>
bool equalExtents(const Extent& a, const Extent& b, const Value& (Extent::*value)() const) {
    if (a.isInfinite())
        return b.isInfinite();
    if (b.isInfinite())
        return false;
    if (!a.isDefined())
        return !b.isDefined();
    if (!b.isDefined())
        return false;
    return (a.*value)() == (b.*value)();
}

/// Text form of a three-state extent: "infinite", the vector text of a defined value, or
/// "undefined".
template <class Extent, class Value>
std::ostream& writeExtent(std::ostream& os, const Extent& e,
                          const Value& (Extent::*value)() const) {
    if (e.isInfinite())
        return os << "infinite";
    if (!e.isDefined())
        return os << "undefined";
    return os << (e.*value)();
}

} // namespace detail
} // namespace VOR
