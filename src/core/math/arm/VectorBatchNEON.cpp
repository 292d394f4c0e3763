// The SSE forms of the batch routines on aarch64, written with NEON: the lane arithmetic, the
// pairing and the order of sums of the x86 forms, operation for operation, so that every
// result but NormalizeFastSSE's estimate has the x86 bits.
#include "core/math/VectorBatchForms.h"

#include <arm_neon.h>

#include <limits>

namespace VOR {
namespace detail {
namespace neon {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

/// The squared length (x² + z²) + (y² + w²) in every lane.
inline float32x4_t squaredLength(float32x4_t v) {
    const float32x4_t squares = vmulq_f32(v, v);
    const float32x2_t pairs = vadd_f32(vget_low_f32(squares), vget_high_f32(squares));
    return vdupq_lane_f32(vpadd_f32(pairs, pairs), 0);
}

inline float32x4_t load(const float4* v) {
    return vld1q_f32(v->begin());
}
inline void store(float4* v, float32x4_t value) {
    vst1q_f32(v->begin(), value);
}

void normalize(float4* first, const float4* last) {
    const float32x4_t one = vdupq_n_f32(1.0f);
    const float32x4_t threshold = vdupq_n_f32(kBatchThreshold);
    for (; first != last; ++first) {
        const float32x4_t v = load(first);
        const float32x4_t s = squaredLength(v);
        // The factor is masked to +0 below the threshold (and for a NaN s), without a branch.
        const uint32x4_t root = vreinterpretq_u32_f32(vdivq_f32(one, vsqrtq_f32(s)));
        const float32x4_t factor = vreinterpretq_f32_u32(vandq_u32(vcleq_f32(threshold, s), root));
        store(first, vmulq_f32(factor, v));
    }
}

void normalizeFast(float4* first, const float4* last) {
    for (; first != last; ++first) {
        const float32x4_t v = load(first);
        const float32x4_t s = squaredLength(v);
        // The estimate has about 8 bits; one Newton step, e (3 - s e e) / 2, brings it within
        // the x86 estimate's bound of 1.5 * 2^-12.
        const float32x4_t estimate = vrsqrteq_f32(s);
        const float32x4_t refined =
            vmulq_f32(estimate, vrsqrtsq_f32(vmulq_f32(s, estimate), estimate));
        // The step turns the estimates 0 (of an infinite s) and infinity (of a zero s) into NaN
        // (infinity times 0); they stay, as on x86.
        const uint32x4_t extreme =
            vorrq_u32(vceqzq_f32(estimate), vceqq_f32(estimate, vdupq_n_f32(kInfinity)));
        const float32x4_t factor = vbslq_f32(extreme, estimate, refined);
        store(first, vmulq_f32(factor, v));
    }
}

void homogenize(float4* first, const float4* last) {
    const float32x4_t one = vdupq_n_f32(1.0f);
    for (; first != last; ++first) {
        const float32x4_t v = load(first);
        const float w = vgetq_lane_f32(v, 3);
        // Vectors at or below the threshold are left alone, so no division by zero is raised.
        if (w > kBatchThreshold) {
            store(first, vmulq_f32(v, vdivq_f32(one, vdupq_n_f32(w))));
            // An infinite w times its reciprocal 0 is NaN: w becomes 1 there, as dividing gives.
            if (w == kInfinity) {
                (*first)[3] = 1.0f;
            }
        }
    }
}

void transform(const float* rows, float4* first, const float4* last) {
    // The rows de-interleaved into columns, so that one vector's result is
    // (c0·x + c2·z) + (c1·y + c3·w).
    const float32x4x4_t c = vld4q_f32(rows);
    for (; first != last; ++first) {
        const float32x4_t v = load(first);
        const float32x4_t xz =
            vaddq_f32(vmulq_laneq_f32(c.val[0], v, 0), vmulq_laneq_f32(c.val[2], v, 2));
        const float32x4_t yw =
            vaddq_f32(vmulq_laneq_f32(c.val[1], v, 1), vmulq_laneq_f32(c.val[3], v, 3));
        store(first, vaddq_f32(xz, yw));
    }
}

} // namespace

const BatchKernels kKernels = {normalize, normalizeFast, homogenize, transform};

} // namespace neon
} // namespace detail
} // namespace VOR
