// The AVX2 form of the SSE batch routines: two vectors per instruction, and the square roots
// and divisions of eight vectors in one, with the SSE form's lane arithmetic and order of sums,
// so that every result that is not a NaN has its bits. The normalizations and homogenizing work
// on whole blocks of eight vectors and leave the rest to the SSE form.
//
// This file alone is compiled for AVX2, so it uses nothing but the processor's intrinsics: an
// inline function of another header used here would get an out-of-line copy built for AVX2,
// and the linker may keep that copy for the whole library (see HalfBatchAVX2.cpp).
#include "core/math/VectorBatchForms.h"

#include <immintrin.h>

#include <cstddef>
#include <limits>

namespace VOR {
namespace detail {
namespace avx2 {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

/// A block of eight vectors in four registers, vectors 2i and 2i + 1 in pairs[i].
struct Block {
    explicit Block(const float4* first) {
        const float* f = reinterpret_cast<const float*>(first);
#pragma GCC unroll 4
        for (int i = 0; i < 4; ++i) {
            pairs[i] = _mm256_loadu_ps(f + 8 * i);
        }
    }
    void store(float4* first) const {
        float* f = reinterpret_cast<float*>(first);
#pragma GCC unroll 4
        for (int i = 0; i < 4; ++i) {
            _mm256_storeu_ps(f + 8 * i, pairs[i]);
        }
    }
    __m256 pairs[4];
};

/// Values of a block's vectors are packed in one register in the order 0 2 4 6 | 1 3 5 7.
/// The values of the vectors of pairs[i], spread back over their lanes.
inline __m256 spread(__m256 packed, int i) {
    return _mm256_permutevar_ps(packed, _mm256_set1_epi32(i));
}

/// The squared lengths (x² + z²) + (y² + w²) of a block's vectors, packed as 0 2 4 6 | 1 3 5 7.
inline __m256 squaredLengths(const Block& block) {
    __m256 halves[4]; // x² + z² and y² + w² in lanes 0 and 1 of each half
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
        const __m256 squares = _mm256_mul_ps(block.pairs[i], block.pairs[i]);
        halves[i] = _mm256_add_ps(squares, _mm256_permute_ps(squares, _MM_SHUFFLE(1, 0, 3, 2)));
    }
    const __m256 low = _mm256_unpacklo_ps(halves[0], halves[1]);
    const __m256 high = _mm256_unpacklo_ps(halves[2], halves[3]);
    return _mm256_add_ps(_mm256_shuffle_ps(low, high, _MM_SHUFFLE(1, 0, 1, 0)),
                         _mm256_shuffle_ps(low, high, _MM_SHUFFLE(3, 2, 3, 2)));
}

/// The vectors of a block scaled by their packed factors.
inline void scale(Block& block, __m256 factors) {
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
        block.pairs[i] = _mm256_mul_ps(spread(factors, i), block.pairs[i]);
    }
}

std::ptrdiff_t wholeBlocks(const float4* first, const float4* last) {
    return (last - first) / kBlock;
}

void normalize(float4* first, const float4* last) {
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 threshold = _mm256_set1_ps(kBatchThreshold);
    for (std::ptrdiff_t n = wholeBlocks(first, last); n > 0; --n, first += kBlock) {
        Block block(first);
        const __m256 s = squaredLengths(block);
        // The factors are masked to +0 below the threshold (and for a NaN s).
        scale(block, _mm256_and_ps(_mm256_cmp_ps(threshold, s, _CMP_LE_OS),
                                   _mm256_div_ps(one, _mm256_sqrt_ps(s))));
        block.store(first);
    }
    sse::kKernels.normalize(first, last);
}

void normalizeFast(float4* first, const float4* last) {
    for (std::ptrdiff_t n = wholeBlocks(first, last); n > 0; --n, first += kBlock) {
        Block block(first);
        scale(block, _mm256_rsqrt_ps(squaredLengths(block)));
        block.store(first);
    }
    sse::kKernels.normalizeFast(first, last);
}

void homogenize(float4* first, const float4* last) {
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 threshold = _mm256_set1_ps(kBatchThreshold);
    const __m256 infinity = _mm256_set1_ps(kInfinity);
    const __m256 wLanes = _mm256_castsi256_ps(_mm256_setr_epi32(0, 0, 0, -1, 0, 0, 0, -1));
    for (std::ptrdiff_t n = wholeBlocks(first, last); n > 0; --n, first += kBlock) {
        Block block(first);
        const __m256 low = _mm256_unpackhi_ps(block.pairs[0], block.pairs[1]);
        const __m256 high = _mm256_unpackhi_ps(block.pairs[2], block.pairs[3]);
        const __m256 w = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(3, 2, 3, 2));
        const __m256 above = _mm256_cmp_ps(w, threshold, _CMP_GT_OS);
        const __m256 infinite = _mm256_cmp_ps(w, infinity, _CMP_EQ_OQ);
        if (_mm256_movemask_ps(above) == 0xff && _mm256_movemask_ps(infinite) == 0) {
            // The common case: every vector is scaled.
            scale(block, _mm256_div_ps(one, w));
        } else {
            // Vectors at or below the threshold divide 1 by 1, so no division by zero is
            // raised, and keep their own lanes. An infinite w times its reciprocal 0 is NaN: w
            // becomes 1 there, as dividing gives.
            const __m256 reciprocals = _mm256_div_ps(one, _mm256_blendv_ps(one, w, above));
#pragma GCC unroll 4
            for (int i = 0; i < 4; ++i) {
                const __m256 v = block.pairs[i];
                const __m256 scaled = _mm256_mul_ps(v, spread(reciprocals, i));
                const __m256 wToOne = _mm256_and_ps(spread(infinite, i), wLanes);
                block.pairs[i] =
                    _mm256_blendv_ps(_mm256_blendv_ps(v, scaled, spread(above, i)), one, wToOne);
            }
        }
        block.store(first);
    }
    sse::kKernels.homogenize(first, last);
}

/// (c0·x + c2·z) + (c1·y + c3·w) for the two vectors of v.
inline __m256 transformed(const __m256 c[4], __m256 v) {
    const __m256 x = _mm256_permute_ps(v, _MM_SHUFFLE(0, 0, 0, 0));
    const __m256 y = _mm256_permute_ps(v, _MM_SHUFFLE(1, 1, 1, 1));
    const __m256 z = _mm256_permute_ps(v, _MM_SHUFFLE(2, 2, 2, 2));
    const __m256 w = _mm256_permute_ps(v, _MM_SHUFFLE(3, 3, 3, 3));
    const __m256 xz = _mm256_add_ps(_mm256_mul_ps(c[0], x), _mm256_mul_ps(c[2], z));
    const __m256 yw = _mm256_add_ps(_mm256_mul_ps(c[1], y), _mm256_mul_ps(c[3], w));
    return _mm256_add_ps(xz, yw);
}

void transform(const float* rows, float4* first, const float4* last) {
    // The columns, in both halves of a register; read once, before the first vector, which may
    // hold part of the matrix. So the odd last vector is done here too, by a masked load.
    __m128 c0 = _mm_loadu_ps(rows);
    __m128 c1 = _mm_loadu_ps(rows + 4);
    __m128 c2 = _mm_loadu_ps(rows + 8);
    __m128 c3 = _mm_loadu_ps(rows + 12);
    _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
    const __m256 c[4] = {_mm256_set_m128(c0, c0), _mm256_set_m128(c1, c1), _mm256_set_m128(c2, c2),
                         _mm256_set_m128(c3, c3)};
    float* f = reinterpret_cast<float*>(first);
    for (std::ptrdiff_t n = (last - first) / 2; n > 0; --n, f += 8) {
        _mm256_storeu_ps(f, transformed(c, _mm256_loadu_ps(f)));
    }
    if ((last - first) % 2 != 0) {
        const __m256i lowHalf = _mm256_setr_epi32(-1, -1, -1, -1, 0, 0, 0, 0);
        _mm256_maskstore_ps(f, lowHalf, transformed(c, _mm256_maskload_ps(f, lowHalf)));
    }
}

} // namespace

const BatchKernels kKernels = {normalize, normalizeFast, homogenize, transform};

} // namespace avx2
} // namespace detail
} // namespace VOR
