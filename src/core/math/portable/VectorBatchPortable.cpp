// The portable form of the SSE batch routines: the only one on processors without forms of
// their own and in builds with VOR_SIMD off, and built everywhere else too. One lane at a time,
// in the pairing and order of sums of the x86 forms, so that the results have their bits.
// NormalizeFastSSE has no estimate instruction here and divides by the square root.
#include "core/math/VectorBatchForms.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VOR {
namespace detail {
namespace portable {

namespace {

/// (x² + z²) + (y² + w²).
inline float squaredLength(const float4& v) {
    const float x2 = v[0] * v[0], y2 = v[1] * v[1], z2 = v[2] * v[2], w2 = v[3] * v[3];
    return (x2 + z2) + (y2 + w2);
}

inline void scale(float4& v, float factor) {
    for (int i = 0; i < 4; ++i) {
        v[i] = factor * v[i];
    }
}

void normalize(float4* first, const float4* last) {
    for (; first != last; ++first) {
        const float s = squaredLength(*first);
        scale(*first, kBatchThreshold <= s ? 1.0f / std::sqrt(s) : 0.0f);
    }
}

void normalizeFast(float4* first, const float4* last) {
    for (; first != last; ++first) {
        scale(*first, 1.0f / std::sqrt(squaredLength(*first)));
    }
}

void homogenize(float4* first, const float4* last) {
    for (; first != last; ++first) {
        const float w = (*first)[3];
        if (w > kBatchThreshold) {
            scale(*first, 1.0f / w);
            // An infinite w times its reciprocal 0 is NaN: w becomes 1 there, as dividing gives.
            if (w == std::numeric_limits<float>::infinity()) {
                (*first)[3] = 1.0f;
            }
        }
    }
}

void transform(const float* rows, float4* first, const float4* last) {
    float m[16]; // read once, before the first vector, which may hold part of the matrix
    std::copy(rows, rows + 16, m);
    for (; first != last; ++first) {
        const float x = (*first)[0], y = (*first)[1], z = (*first)[2], w = (*first)[3];
        for (int i = 0; i < 4; ++i) {
            const float* row = m + 4 * i;
            (*first)[i] = (row[0] * x + row[2] * z) + (row[1] * y + row[3] * w);
        }
    }
}

} // namespace

const BatchKernels kKernels = {normalize, normalizeFast, homogenize, transform};

} // namespace portable
} // namespace detail
} // namespace VOR
