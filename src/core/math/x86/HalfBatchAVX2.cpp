// The AVX2 form of the batch half conversions. This file alone is compiled for AVX2 and F16C,
// so it uses nothing but the processor's intrinsics: an inline function of another header used
// here would get an out-of-line copy built for AVX2, and the linker may keep that copy for the
// whole library, where it would fault on processors without AVX2.
#include "core/math/HalfBatchForms.h"

#include <immintrin.h>

namespace VOR {
namespace detail {
namespace avx2 {

namespace {

inline __m256i splat(std::uint32_t bits) {
    return _mm256_set1_epi32(static_cast<int>(bits));
}

/// The floats of eight halves, none of them a NaN or some of them, as `nan` marks them.
inline __m256 floatsWithNans(__m128i h, __m128i nan) {
    // The instruction quiets signalling NaNs and may raise the invalid condition for them, so
    // NaNs are kept away from it and get their bits from integer arithmetic: the half's sign and
    // payload moved up by 13, under an all-ones exponent.
    const __m256 converted = _mm256_cvtph_ps(_mm_andnot_si128(nan, h));
    const __m256i nanBits =
        _mm256_or_si256(_mm256_slli_epi32(_mm256_cvtepi16_epi32(h), 13), splat(kFloatInfinity));
    return _mm256_blendv_ps(converted, _mm256_castsi256_ps(nanBits),
                            _mm256_castsi256_ps(_mm256_cvtepi16_epi32(nan)));
}

/// The half bits of eight float magnitudes off the common path: subnormal halves, infinities
/// and NaNs. `bits` holds the common path's result, kept in the lanes that are on it;
/// `overflow` gains the lanes of finite values that become infinite.
inline __m256i offPathBits(__m256i magnitude, __m256i bits, __m256i& overflow) {
    // Below 2^-14: the significand with its hidden bit, shifted down by 14 to 24 places, half
    // the last place added first (halfway cases go up). Tiny values come out as 0.
    const __m256i places = _mm256_sub_epi32(splat(113), _mm256_srli_epi32(magnitude, 23));
    const __m256i significand =
        _mm256_or_si256(_mm256_and_si256(magnitude, splat(0x7fffff)), splat(0x800000));
    const __m256i subnormal =
        _mm256_srlv_epi32(_mm256_add_epi32(significand, _mm256_sllv_epi32(splat(0x1000), places)),
                          _mm256_add_epi32(places, splat(13)));
    bits = _mm256_blendv_epi8(bits, subnormal, _mm256_cmpgt_epi32(splat(kNormalLimit), magnitude));

    // From 65520 on: an infinity, or a NaN with its ten highest payload bits that stays a NaN
    // when those are all 0.
    const __m256i infinite = _mm256_cmpgt_epi32(magnitude, splat(kInfiniteLimit - 1));
    const __m256i nan = _mm256_cmpgt_epi32(magnitude, splat(kFloatInfinity));
    const __m256i payload = _mm256_and_si256(_mm256_srli_epi32(magnitude, 13), splat(0x3ff));
    const __m256i nanBits = _mm256_or_si256(
        _mm256_or_si256(payload, splat(0x7c00)),
        _mm256_and_si256(_mm256_cmpeq_epi32(payload, _mm256_setzero_si256()), splat(1)));
    bits = _mm256_blendv_epi8(bits, splat(0x7c00), infinite);
    bits = _mm256_blendv_epi8(bits, nanBits, nan);
    overflow = _mm256_or_si256(
        overflow,
        _mm256_andnot_si256(_mm256_cmpgt_epi32(magnitude, splat(kFloatInfinity - 1)), infinite));
    return bits;
}

/// The half bits, in the low 16 bits of each lane, of eight floats.
inline __m256i halfBits(const float* in, __m256i& overflow) {
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
    const __m256i magnitude = _mm256_and_si256(b, splat(0x7fffffff));
    const __m256i tiny = _mm256_cmpgt_epi32(splat(kTinyLimit), magnitude);
    const __m256i common = _mm256_cmpgt_epi32(splat(static_cast<std::uint32_t>(kCommonEnd)),
                                              _mm256_add_epi32(magnitude, splat(kCommonShift)));
    __m256i bits = _mm256_srli_epi32(_mm256_add_epi32(magnitude, splat(kRebiasAndRound)), 13);
    if (!_mm256_testc_si256(_mm256_or_si256(common, tiny), splat(~0u))) {
        bits = offPathBits(magnitude, bits, overflow);
    }
    // Every value below 2^-25 becomes +0, whatever its sign.
    const __m256i sign = _mm256_and_si256(_mm256_srli_epi32(b, 16), splat(0x8000));
    return _mm256_andnot_si256(tiny, _mm256_or_si256(bits, sign));
}

} // namespace

void convertToFloat(const std::uint16_t* in, float* out, std::size_t n) {
    for (std::size_t i = 0; i < n; i += kBlock) {
        const __m256i h = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        const __m256i nan = _mm256_cmpgt_epi16(_mm256_and_si256(h, _mm256_set1_epi16(0x7fff)),
                                               _mm256_set1_epi16(0x7c00));
        const __m128i low = _mm256_castsi256_si128(h);
        const __m128i high = _mm256_extracti128_si256(h, 1);
        if (_mm256_testz_si256(nan, nan)) {
            _mm256_storeu_ps(out + i, _mm256_cvtph_ps(low));
            _mm256_storeu_ps(out + i + 8, _mm256_cvtph_ps(high));
        } else {
            _mm256_storeu_ps(out + i, floatsWithNans(low, _mm256_castsi256_si128(nan)));
            _mm256_storeu_ps(out + i + 8, floatsWithNans(high, _mm256_extracti128_si256(nan, 1)));
        }
    }
}

bool convertToHalf(const float* in, std::uint16_t* out, std::size_t n) {
    __m256i overflow = _mm256_setzero_si256();
    for (std::size_t i = 0; i < n; i += kBlock) {
        const __m256i low = halfBits(in + i, overflow);
        const __m256i high = halfBits(in + i + 8, overflow);
        // The pack works within 128-bit halves; the permutation puts the quarters in order.
        const __m256i packed =
            _mm256_permute4x64_epi64(_mm256_packus_epi32(low, high), _MM_SHUFFLE(3, 1, 2, 0));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), packed);
    }
    return !_mm256_testz_si256(overflow, overflow);
}

} // namespace avx2
} // namespace detail
} // namespace VOR
