#include "Demos.h"

#include <vor/core.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

void demoMath() {
    using namespace VOR;
    std::cout << "== vector math\n";

    // A quarter turn about z followed by a shift of (10, 0, 0), applied to a few points.
    float4x4 transform(0.0f);
    transform(0, 1) = -1;
    transform(1, 0) = 1;
    transform(2, 2) = 1;
    transform(3, 3) = 1;
    transform(0, 3) = 10;
    alignas(16) float4 points[] = {float4(1, 0, 0, 1), float4(0, 2, 0, 1), float4(3, 4, 5, 2)};
    std::cout << "transform " << transform << '\n';
    if (SupportsSSE()) {
        TransformSSE(transform, points, points + 3);
    } else {
        Transform(transform, points, points + 3);
    }
    Homogenize(points, points + 3);
    for (const float4& p : points) {
        std::cout << "  point " << p << '\n';
    }
    float3 direction(3, 0, 4);
    normalize(direction);
    std::cout << "normalized (3, 0, 4): " << direction << '\n';

    // half keeps about three decimal digits and rounds halfway cases away from zero.
    for (float f : {0.1f, 1.00048828125f, 65519.0f, 70000.0f}) {
        const half h(f);
        std::cout << "half(" << f << ") = 0x" << std::hex << h.bits() << std::dec << " -> " << h
                  << '\n';
    }
    // A 64 x 16 RGBA tile stored as half and processed as float: whole rows convert at once, in
    // the fastest form the processor supports.
    const std::size_t width = 64, height = 16, values = width * height * 4;
    std::vector<float> tile(values);
    for (std::size_t i = 0; i < values; ++i) {
        tile[i] = std::sin(0.01f * static_cast<float>(i)) * 4.0f;
    }
    std::vector<half> stored(values);
    std::vector<float> loaded(values);
    convertToHalf(tile.data(), stored.data(), values);
    convertToFloat(stored.data(), loaded.data(), values);
    float largestError = 0.0f;
    for (std::size_t i = 0; i < values; ++i) {
        largestError = std::max(largestError, std::fabs(loaded[i] - tile[i]));
    }
    std::cout << "tile " << width << 'x' << height << " RGBA through half (batch form "
              << halfBatchFormName(halfBatchForm()) << "): largest error " << largestError << '\n';
}
