// The NEON form of the batch half conversions on aarch64, with the integer method of the SSE2
// form. The processor's own conversions (FCVT) round halfway cases to even, keep the sign of
// tiny negative values and quiet signalling NaNs, so they are not used.
#include "core/math/HalfBatchForms.h"

#include <arm_neon.h>

namespace VOR {
namespace detail {
namespace neon {

namespace {

/// The float bits of four halves held in the low 16 bits of each lane.
inline uint32x4_t floatBits(uint32x4_t h) {
    const uint32x4_t magnitude = vandq_u32(h, vdupq_n_u32(0x7fff));
    const uint32x4_t sign = vshlq_n_u32(veorq_u32(h, magnitude), 16);
    // The exponent rebiased from 15 to 127, and on to 255 for infinities and NaNs.
    const uint32x4_t rebias = vdupq_n_u32(112u << 23);
    const uint32x4_t special = vcgtq_u32(magnitude, vdupq_n_u32(0x7bff));
    const uint32x4_t bits =
        vaddq_u32(vaddq_u32(vshlq_n_u32(magnitude, 13), rebias), vandq_u32(special, rebias));
    // A subnormal half is its significand times 2^-24: an exact product of normal floats, so
    // no rounding or flushing mode changes it.
    const float32x4_t scaled = vmulq_f32(vcvtq_f32_u32(magnitude), vdupq_n_f32(0x1p-24f));
    const uint32x4_t subnormal = vcltq_u32(magnitude, vdupq_n_u32(0x400));
    return vorrq_u32(vbslq_u32(subnormal, vreinterpretq_u32_f32(scaled), bits), sign);
}

/// Half bits, in the low 16 bits of each lane, of four floats whose magnitudes are all on the
/// common path or below kTinyLimit; `offPath` marks the lanes where that is not so.
inline uint32x4_t commonHalfBits(uint32x4_t b, uint32x4_t& offPath) {
    const uint32x4_t magnitude = vandq_u32(b, vdupq_n_u32(0x7fffffff));
    const uint32x4_t tiny = vcltq_u32(magnitude, vdupq_n_u32(kTinyLimit));
    const uint32x4_t common = vcltq_u32(vsubq_u32(magnitude, vdupq_n_u32(kNormalLimit)),
                                        vdupq_n_u32(kInfiniteLimit - kNormalLimit));
    offPath = vorrq_u32(offPath, vmvnq_u32(vorrq_u32(tiny, common)));
    const uint32x4_t bits = vshrq_n_u32(vaddq_u32(magnitude, vdupq_n_u32(kRebiasAndRound)), 13);
    const uint32x4_t sign = vandq_u32(vshrq_n_u32(b, 16), vdupq_n_u32(0x8000));
    return vbicq_u32(vorrq_u32(bits, sign), tiny);
}

} // namespace

void convertToFloat(const std::uint16_t* in, float* out, std::size_t n) {
    for (std::size_t i = 0; i < n; i += kBlock) {
        const uint16x8_t h = vld1q_u16(in + i);
        vst1q_f32(out + i, vreinterpretq_f32_u32(floatBits(vmovl_u16(vget_low_u16(h)))));
        vst1q_f32(out + i + 4, vreinterpretq_f32_u32(floatBits(vmovl_u16(vget_high_u16(h)))));
    }
}

bool convertToHalf(const float* in, std::uint16_t* out, std::size_t n) {
    for (std::size_t i = 0; i < n; i += kBlock) {
        uint32x4_t offPath = vdupq_n_u32(0);
        const uint32x4_t low = commonHalfBits(vreinterpretq_u32_f32(vld1q_f32(in + i)), offPath);
        const uint32x4_t high =
            commonHalfBits(vreinterpretq_u32_f32(vld1q_f32(in + i + 4)), offPath);
        if (vmaxvq_u32(offPath) == 0) {
            vst1q_u16(out + i, vcombine_u16(vmovn_u32(low), vmovn_u32(high)));
        } else {
            // Rare in images: subnormal halves, overflows, infinities and NaNs.
            portable::convertToHalf(in + i, out + i, kBlock);
        }
    }
    return false;
}

} // namespace neon
} // namespace detail
} // namespace VOR
