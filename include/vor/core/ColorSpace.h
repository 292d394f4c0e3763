/// @file
/// The colour spaces of images, with their channel counts and names.
#pragma once

#include <vor/core/Export.h>

#include <iosfwd>

namespace VOR {

/// Values outside the enumerators are representable and answered as invalid.
enum ColorSpace : int { RGBA = 0, CMYK = 1, RGB = 2, LAB = 3, GRAY_ALPHA = 4, GRAY = 5, NONE = 6 };

/// The number of channels of `space`; throws the text "Invalid ColorSpace" (a `const char*`)
/// for NONE and values outside the enumeration.
VOR_CORE_API int getNumChannels(ColorSpace space);

/// Writes the enumerator's name; nothing for values outside the enumeration.
VOR_CORE_API std::ostream& operator<<(std::ostream& os, ColorSpace space);

} // namespace VOR
