// The SSE2 form of the batch half conversions: the x86-64 baseline, built with the library's
// own flags.
#include "core/math/HalfBatchForms.h"

#include <emmintrin.h>

namespace VOR {
namespace detail {
namespace sse2 {

namespace {

inline __m128i splat(std::uint32_t bits) {
    return _mm_set1_epi32(static_cast<int>(bits));
}

/// mask ? yes : no, lane by lane.
inline __m128i select(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

/// The float bits of four halves held in the low 16 bits of each lane.
inline __m128i floatBits(__m128i h) {
    const __m128i magnitude = _mm_and_si128(h, splat(0x7fff));
    const __m128i sign = _mm_slli_epi32(_mm_xor_si128(h, magnitude), 16);
    // The exponent rebiased from 15 to 127, and on to 255 for infinities and NaNs.
    const __m128i rebias = splat(112u << 23);
    const __m128i special = _mm_cmpgt_epi32(magnitude, splat(0x7bff));
    const __m128i bits = _mm_add_epi32(_mm_add_epi32(_mm_slli_epi32(magnitude, 13), rebias),
                                       _mm_and_si128(special, rebias));
    // A subnormal half is its significand times 2^-24: an exact product of normal floats, so
    // no rounding or flushing mode changes it.
    const __m128 scaled = _mm_mul_ps(_mm_cvtepi32_ps(magnitude), _mm_set1_ps(0x1p-24f));
    const __m128i subnormal = _mm_cmplt_epi32(magnitude, splat(0x400));
    return _mm_or_si128(select(subnormal, _mm_castps_si128(scaled), bits), sign);
}

/// Half bits, in the low 16 bits of each lane, of four floats whose magnitudes are all on the
/// common path or below kTinyLimit; `offPath` marks the lanes where that is not so.
inline __m128i commonHalfBits(__m128i b, __m128i& offPath) {
    const __m128i magnitude = _mm_and_si128(b, splat(0x7fffffff));
    const __m128i tiny = _mm_cmplt_epi32(magnitude, splat(kTinyLimit));
    const __m128i common = _mm_cmplt_epi32(_mm_add_epi32(magnitude, splat(kCommonShift)),
                                           splat(static_cast<std::uint32_t>(kCommonEnd)));
    offPath = _mm_or_si128(offPath, _mm_andnot_si128(_mm_or_si128(tiny, common), splat(~0u)));
    const __m128i bits = _mm_srli_epi32(_mm_add_epi32(magnitude, splat(kRebiasAndRound)), 13);
    const __m128i sign = _mm_and_si128(_mm_srli_epi32(b, 16), splat(0x8000));
    return _mm_andnot_si128(tiny, _mm_or_si128(bits, sign));
}

/// Eight values of up to 16 bits in 32-bit lanes packed into 16-bit lanes (SSE2 packs only
/// with signed saturation, hence the shift by 0x8000 and back).
inline __m128i pack(__m128i low, __m128i high) {
    const __m128i shift = splat(0x8000);
    const __m128i packed = _mm_packs_epi32(_mm_sub_epi32(low, shift), _mm_sub_epi32(high, shift));
    return _mm_xor_si128(packed, _mm_set1_epi16(static_cast<short>(0x8000)));
}

} // namespace

void convertToFloat(const std::uint16_t* in, float* out, std::size_t n) {
    const __m128i zero = _mm_setzero_si128();
    for (std::size_t i = 0; i < n; i += kBlock) {
        const __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         floatBits(_mm_unpacklo_epi16(h, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 4),
                         floatBits(_mm_unpackhi_epi16(h, zero)));
    }
}

bool convertToHalf(const float* in, std::uint16_t* out, std::size_t n) {
    for (std::size_t i = 0; i < n; i += kBlock) {
        __m128i offPath = _mm_setzero_si128();
        const __m128i low =
            commonHalfBits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), offPath);
        const __m128i high =
            commonHalfBits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 4)), offPath);
        if (_mm_movemask_epi8(offPath) == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), pack(low, high));
        } else {
            // Rare in images: subnormal halves, overflows, infinities and NaNs.
            portable::convertToHalf(in + i, out + i, kBlock);
        }
    }
    return false;
}

} // namespace sse2
} // namespace detail
} // namespace VOR
