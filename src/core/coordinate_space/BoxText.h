// The text form shared by the integer boxes (internal).
#pragma once

#include <vor/core/memory/VORAllocator.h>

#include <sstream>
#include <string>

namespace VOR {
namespace detail {

/// The text of an integer box: "Empty", or "[" offsetLabel offset sizeLabel size "]", written
/// with default stream formatting.
template <class Offset, class Size>
String boxText(bool bEmpty, const char* offsetLabel, const Offset& offset, const char* sizeLabel,
               const Size& size) {
    std::basic_ostringstream<char, std::char_traits<char>, VORAllocator<char>> text;
    if (bEmpty)
        text << "Empty";
    else
        text << offsetLabel << offset << sizeLabel << size << "]";
    return text.str();
}

} // namespace detail
} // namespace VOR
