/// @file
/// Conversions between pixel and world space, and scaling of world rectangles.
#pragma once

#include <vor/core/Export.h>
#include <vor/core/coordinate_space/ExtentInPixelSpace.h>
#include <vor/core/coordinate_space/ExtentInWorldSpace.h>
#include <vor/core/coordinate_space/PositionExtentInPixelSpace.h>
#include <vor/core/coordinate_space/PositionExtentInWorldSpace.h>

namespace VOR {

/// @name Conversions between pixel and world space
/// Pixel (i, j) has its corner at world (i * pixel width, j * pixel height), without any
/// half-pixel offset. None of these functions changes its arguments.
///@{

/// World position of a pixel corner; the pixel size must be defined.
VOR_CORE_API PositionInWorldSpace pixelToWorldSpace(const PositionInPixelSpace& position,
                                                    const PixelExtentInWorldSpace& pixel);
/// World extent of a pixel extent: infinite stays infinite (the pixel size is then not read);
/// otherwise both must be defined and the product must not be negative.
VOR_CORE_API ExtentInWorldSpace pixelToWorldSpace(const ExtentInPixelSpace& extent,
                                                  const PixelExtentInWorldSpace& pixel);
/// World rectangle of a pixel rectangle: the position, then the extent, converted as above.
VOR_CORE_API PositionExtentInWorldSpace pixelToWorldSpace(const PositionExtentInPixelSpace& rect,
                                                          const PixelExtentInWorldSpace& pixel);
/// The smallest whole-pixel rectangle covering a world rectangle, rounding outward in single
/// precision with no tolerance. Infinite and undefined extents keep their state; the position is
/// converted in every case. Throws `ParameterException` for a pixel size that is not positive and
/// for a pixel coordinate, width or height that is NaN or does not fit in an `int`.
VOR_CORE_API PositionExtentInPixelSpace worldToPixelSpace(const PositionExtentInWorldSpace& rect,
                                                          const PixelExtentInWorldSpace& pixel);
/// Scales a defined world rectangle about the world origin; negative factors are refused unless
/// the scaled size is zero.
VOR_CORE_API PositionExtentInWorldSpace scale(const PositionExtentInWorldSpace& rect, float sx,
                                              float sy);
///@}

} // namespace VOR
