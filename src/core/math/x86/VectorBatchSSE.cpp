// The SSE form of the batch routines on x86-64, where SSE2 is the baseline.
#include "core/math/VectorBatchForms.h"

#include <xmmintrin.h>

#include <limits>

namespace VOR {
namespace detail {
namespace sse {

namespace {

/// The squared length (x² + z²) + (y² + w²) in every lane.
inline __m128 squaredLength(__m128 v) {
    const __m128 squares = _mm_mul_ps(v, v);
    const __m128 pairs = _mm_add_ps(squares, _mm_movehl_ps(squares, squares));
    const __m128 sum = _mm_add_ss(pairs, _mm_shuffle_ps(pairs, pairs, _MM_SHUFFLE(1, 1, 1, 1)));
    return _mm_shuffle_ps(sum, sum, _MM_SHUFFLE(0, 0, 0, 0));
}

inline __m128 load(const float4* v) {
    return _mm_load_ps(v->begin());
}
inline void store(float4* v, __m128 value) {
    _mm_store_ps(v->begin(), value);
}

void normalize(float4* first, const float4* last) {
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 threshold = _mm_set1_ps(kBatchThreshold);
    for (; first != last; ++first) {
        const __m128 v = load(first);
        const __m128 s = squaredLength(v);
        // The factor is masked to +0 below the threshold (and for a NaN s), without a branch.
        const __m128 factor =
            _mm_and_ps(_mm_cmple_ps(threshold, s), _mm_div_ps(one, _mm_sqrt_ps(s)));
        store(first, _mm_mul_ps(factor, v));
    }
}

void normalizeFast(float4* first, const float4* last) {
    for (; first != last; ++first) {
        const __m128 v = load(first);
        const __m128 estimate = _mm_rsqrt_ss(squaredLength(v));
        const __m128 factor = _mm_shuffle_ps(estimate, estimate, _MM_SHUFFLE(0, 0, 0, 0));
        store(first, _mm_mul_ps(factor, v));
    }
}

void homogenize(float4* first, const float4* last) {
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 threshold = _mm_set1_ps(kBatchThreshold);
    for (; first != last; ++first) {
        const __m128 v = load(first);
        const __m128 w = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3));
        // Vectors at or below the threshold are left alone, so no division by zero is raised.
        if (_mm_movemask_ps(_mm_cmpgt_ps(w, threshold)) != 0) {
            store(first, _mm_mul_ps(v, _mm_div_ps(one, w)));
            // An infinite w times its reciprocal 0 is NaN: w becomes 1 there, as dividing gives.
            // A finite w keeps its product, which may be one unit below 1.
            if (_mm_cvtss_f32(w) == std::numeric_limits<float>::infinity()) {
                (*first)[3] = 1.0f;
            }
        }
    }
}

void transform(const float* rows, float4* first, const float4* last) {
    // Held as columns, so that one vector's result is (c0·x + c2·z) + (c1·y + c3·w).
    __m128 c0 = _mm_loadu_ps(rows);
    __m128 c1 = _mm_loadu_ps(rows + 4);
    __m128 c2 = _mm_loadu_ps(rows + 8);
    __m128 c3 = _mm_loadu_ps(rows + 12);
    _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
    for (; first != last; ++first) {
        const __m128 v = load(first);
        const __m128 x = _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0));
        const __m128 y = _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1));
        const __m128 z = _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2));
        const __m128 w = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3));
        const __m128 xz = _mm_add_ps(_mm_mul_ps(c0, x), _mm_mul_ps(c2, z));
        const __m128 yw = _mm_add_ps(_mm_mul_ps(c1, y), _mm_mul_ps(c3, w));
        store(first, _mm_add_ps(xz, yw));
    }
}

} // namespace

const BatchKernels kKernels = {normalize, normalizeFast, homogenize, transform};

} // namespace sse
} // namespace detail
} // namespace VOR
