// The SSE forms of the batch routines for processors without forms of their own (and for
// builds with VOR_SIMD off): one lane at a time, in the pairing and order of sums of the x86
// forms, so that the results have their bits. NormalizeFastSSE has no estimate instruction
// here and divides by the square root.
#include <vor/core/math/VectorBatch.h>

#include "core/math/VectorBatchForms.h"

#include <cmath>
#include <limits>

namespace VOR {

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

} // namespace

void NormalizeSSE(float4* first, const float4* last) {
    for (; first != last; ++first) {
        const float s = squaredLength(*first);
        scale(*first, detail::kBatchThreshold <= s ? 1.0f / std::sqrt(s) : 0.0f);
    }
}

void NormalizeFastSSE(float4* first, const float4* last) {
    for (; first != last; ++first) {
        scale(*first, 1.0f / std::sqrt(squaredLength(*first)));
    }
}

void HomogenizeSSE(float4* first, const float4* last) {
    for (; first != last; ++first) {
        const float w = (*first)[3];
        if (w > detail::kBatchThreshold) {
            scale(*first, 1.0f / w);
            // An infinite w times its reciprocal 0 is NaN: w becomes 1 there, as dividing gives.
            if (w == std::numeric_limits<float>::infinity()) {
                (*first)[3] = 1.0f;
            }
        }
    }
}

void TransformSSE(const float4x4& m, float4* first, const float4* last) {
    const float4x4 rows = m; // read once, before the first vector
    for (; first != last; ++first) {
        const float x = (*first)[0], y = (*first)[1], z = (*first)[2], w = (*first)[3];
        for (int i = 0; i < 4; ++i) {
            (*first)[i] = (rows(i, 0) * x + rows(i, 2) * z) + (rows(i, 1) * y + rows(i, 3) * w);
        }
    }
}

} // namespace VOR
