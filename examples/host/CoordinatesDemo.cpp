/*
 * Maps a world rectangle to the pixel rectangle covering it, for two pixel sizes, and back to
 * world units. Since 0.3 is a multiple of neither size, the result reaches beyond the original
 * rectangle.
 */
#include "Demos.h"

#include <vor/core.h>

#include <iostream>

void demoCoordinates() {
    using namespace VOR;
    std::cout << "== coordinate spaces\n";

    // A world rectangle that does not sit on pixel boundaries.
    const PositionExtentInWorldSpace world(PositionInWorldSpace(0.3f, -1.25f),
                                           ExtentInWorldSpace(2.5f, 1.0f));
    std::cout << "  world rectangle:          " << world << "\n";

    for (const PixelExtentInWorldSpace& pixel :
         {PixelExtentInWorldSpace(1.0f, 1.0f), PixelExtentInWorldSpace(0.25f, 0.25f)}) {
        const PositionExtentInPixelSpace covering = worldToPixelSpace(world, pixel);
        std::cout << "  pixel size " << pixel << ":\n"
                  << "    covering pixel rectangle " << covering << "\n"
                  << "    which covers in world    " << pixelToWorldSpace(covering, pixel) << "\n";
    }

    try {
        // A default-constructed pixel extent is zero, which the conversion refuses by throwing, so
        // no result is used.
        worldToPixelSpace(world, PixelExtentInWorldSpace());
    } catch (const ParameterException& e) {
        std::cout << "  zero pixel size refused:  " << e.message() << "\n";
    }
}
