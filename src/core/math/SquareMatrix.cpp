// The matrix shape constants, exported data so that a host reads the library's own constants,
// and the determinants and inverses.
#include <vor/core/math/SquareMatrix.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace VOR {

template const std::size_t SquareMatrix<2>::rows;
template const std::size_t SquareMatrix<2>::columns;
template const std::size_t SquareMatrix<2>::size;
template const std::size_t SquareMatrix<3>::rows;
template const std::size_t SquareMatrix<3>::columns;
template const std::size_t SquareMatrix<3>::size;
template const std::size_t SquareMatrix<4>::rows;
template const std::size_t SquareMatrix<4>::columns;
template const std::size_t SquareMatrix<4>::size;

namespace {

/// The adjugate over the determinant; none unless the determinant is finite and not 0 and
/// every element of the result is finite.
template <std::size_t N>
std::optional<SquareMatrix<N>> inverseOf(SquareMatrix<N> adjugate, float det) {
    if (det == 0.0f || !std::isfinite(det)) {
        return std::nullopt;
    }
    const float reciprocal = 1.0f / det;
    for (float& e : adjugate) {
        e = e * reciprocal;
        if (!std::isfinite(e)) {
            return std::nullopt;
        }
    }
    return adjugate;
}

float2x2 adjugate(const float2x2& m) {
    float2x2 a;
    a(0, 0) = m(1, 1);
    a(0, 1) = -m(0, 1);
    a(1, 0) = -m(1, 0);
    a(1, 1) = m(0, 0);
    return a;
}

float3 column(const float3x3& m, std::size_t c) {
    return float3(m(0, c), m(1, c), m(2, c));
}

/// Row i is the cross product of columns i + 1 and i + 2.
float3x3 adjugate(const float3x3& m) {
    float3x3 a;
    for (std::size_t i = 0; i < 3; ++i) {
        const float3 row = cross(column(m, (i + 1) % 3), column(m, (i + 2) % 3));
        for (std::size_t j = 0; j < 3; ++j) {
            a(i, j) = row[j];
        }
    }
    return a;
}

// The 4x4 adjugate in four lanes, written with the compiler's vector types so that one source
// gives SSE code on x86-64, NEON code on aarch64 and lane-by-lane code elsewhere, all with the
// same lane arithmetic and so the same bits.
using Lanes = float __attribute__((vector_size(16)));
using LaneBits = std::int32_t __attribute__((vector_size(16)));

#define VOR_LANES(a, b, i, j, k, l) __builtin_shufflevector(a, b, i, j, k, l)

/// The same lanes with each pair of neighbours swapped.
inline Lanes swapPairs(Lanes v) {
    return VOR_LANES(v, v, 1, 0, 3, 2);
}

/// (v0 + v2) + (v1 + v3) in every lane.
inline Lanes sumAcross(Lanes v) {
    const Lanes pairs = v + VOR_LANES(v, v, 2, 3, 0, 1);
    return pairs + swapPairs(pairs);
}

/// Whether every lane of a comparison's result is true.
inline bool allSet(LaneBits mask) {
#if defined(__SSE2__)
    return __builtin_ia32_movmskps(reinterpret_cast<Lanes>(mask)) == 0xf;
#else
    return (mask[0] & mask[1] & mask[2] & mask[3]) != 0;
#endif
}

/// Whether every lane is 0 (a NaN is not).
inline bool allZero(Lanes v) {
    return allSet(v == 0.0f);
}

/// v without its signs.
inline Lanes magnitude(Lanes v) {
    return reinterpret_cast<Lanes>(reinterpret_cast<LaneBits>(v) & INT32_MAX);
}

/// a where a > b, else b, lane by lane (where a NaN is, either may come out).
inline Lanes larger(Lanes a, Lanes b) {
#if defined(__SSE2__)
    return __builtin_ia32_maxps(a, b);
#else
    const LaneBits aIsLarger = a > b;
    return reinterpret_cast<Lanes>((reinterpret_cast<LaneBits>(a) & aIsLarger) |
                                   (reinterpret_cast<LaneBits>(b) & ~aIsLarger));
#endif
}

/// The sign bits of the adjugate's rows 0 and 2; rows 1 and 3 take the other lanes.
constexpr LaneBits kOdd = {0, INT32_MIN, 0, INT32_MIN};

/// v with the lanes of `sign` negated.
inline Lanes negated(Lanes v, LaneBits sign) {
    return reinterpret_cast<Lanes>(reinterpret_cast<LaneBits>(v) ^ sign);
}

/// The largest magnitude of each column.
inline Lanes largestMagnitudes(const float4x4& m) {
    Lanes r[4];
    std::memcpy(r, m.begin(), sizeof r);
    return larger(larger(magnitude(r[0]), magnitude(r[1])),
                  larger(magnitude(r[2]), magnitude(r[3])));
}

/// The adjugate's rows before their signs, and the determinant in every lane.
struct Adjugate4 {
    Lanes unsignedRows[4];
    Lanes det;
};

/// Inlined into both users, so that the determinant alone costs no more than it needs.
[[gnu::always_inline]] inline Adjugate4 adjugate(const float4x4& m) {
    Lanes r0, r1, r2, r3;
    std::memcpy(&r0, m.begin(), sizeof r0);
    std::memcpy(&r1, m.begin() + 4, sizeof r1);
    std::memcpy(&r2, m.begin() + 8, sizeof r2);
    std::memcpy(&r3, m.begin() + 12, sizeof r3);
    // The columns with rows 0 and 1, and rows 2 and 3, swapped: cK = (a1K, a0K, a3K, a2K), and
    // sK the columns themselves.
    const Lanes low10 = VOR_LANES(r1, r0, 0, 1, 4, 5), low32 = VOR_LANES(r3, r2, 0, 1, 4, 5);
    const Lanes high10 = VOR_LANES(r1, r0, 2, 3, 6, 7), high32 = VOR_LANES(r3, r2, 2, 3, 6, 7);
    const Lanes c0 = VOR_LANES(low10, low32, 0, 2, 4, 6), c1 = VOR_LANES(low10, low32, 1, 3, 5, 7);
    const Lanes c2 = VOR_LANES(high10, high32, 0, 2, 4, 6),
                c3 = VOR_LANES(high10, high32, 1, 3, 5, 7);
    const Lanes s0 = swapPairs(c0);
    // The 2x2 minors of columns i < j of rows 0-1 (x) and rows 2-3 (y), two pairs of columns
    // at a time: (xij, xkl, yij, ykl); kIJ holds (yij, yij, xij, xij).
#define VOR_MINORS(i, j, k, l)                                                                     \
    (VOR_LANES(r0, r2, i, k, 4 + i, 4 + k) * VOR_LANES(r1, r3, j, l, 4 + j, 4 + l) -               \
     VOR_LANES(r0, r2, j, l, 4 + j, 4 + l) * VOR_LANES(r1, r3, i, k, 4 + i, 4 + k))
    const Lanes p0123 = VOR_MINORS(0, 1, 2, 3), p0213 = VOR_MINORS(0, 2, 1, 3),
                p0312 = VOR_MINORS(0, 3, 1, 2);
#undef VOR_MINORS
    const Lanes k01 = VOR_LANES(p0123, p0123, 2, 2, 0, 0),
                k23 = VOR_LANES(p0123, p0123, 3, 3, 1, 1);
    const Lanes k02 = VOR_LANES(p0213, p0213, 2, 2, 0, 0),
                k13 = VOR_LANES(p0213, p0213, 3, 3, 1, 1);
    const Lanes k03 = VOR_LANES(p0312, p0312, 2, 2, 0, 0),
                k12 = VOR_LANES(p0312, p0312, 3, 3, 1, 1);
    // Row i from the three other columns a < b < d, (ca kbd - cb kad) + cd kab, before its
    // signs: rows 0 and 2 negate lanes 1 and 3 (odd), rows 1 and 3 lanes 0 and 2 (even).
    Adjugate4 a;
    a.unsignedRows[0] = (c1 * k23 - c2 * k13) + c3 * k12;
    a.unsignedRows[1] = (c0 * k23 - c2 * k03) + c3 * k02;
    a.unsignedRows[2] = (c0 * k13 - c1 * k03) + c3 * k01;
    a.unsignedRows[3] = (c0 * k12 - c1 * k02) + c2 * k01;
    // Row 0 of the adjugate times column 0.
    a.det = sumAcross(a.unsignedRows[0] * negated(s0, kOdd));
    return a;
}

} // namespace

float determinant(const float2x2& m) {
    return m(0, 0) * m(1, 1) - m(1, 0) * m(0, 1);
}

float determinant(const float3x3& m) {
    return dot(cross(column(m, 1), column(m, 2)), column(m, 0));
}

float determinant(const float4x4& m) {
    return adjugate(m).det[0];
}

std::optional<float2x2> inverse(const float2x2& m) {
    return inverseOf(adjugate(m), determinant(m));
}

std::optional<float3x3> inverse(const float3x3& m) {
    return inverseOf(adjugate(m), determinant(m));
}

std::optional<float4x4> inverse(const float4x4& m) {
    const Adjugate4 a = adjugate(m);
    // No element above 2^25 in magnitude keeps every adjugate element, a sum of six products of
    // three elements, under 6.01 * 2^75, and a determinant of at least 2^-50 in magnitude keeps
    // the reciprocal under 2^50: every element of the result is then under 6.01 * 2^125 and
    // finite, and neither test below is needed. Most matrices are such, and the tests cost a
    // sixth of the time. A NaN element makes the determinant NaN, which fails the second bound;
    // an infinite one fails the first.
    const bool bounded = allSet((largestMagnitudes(m) <= 0x1p25f) & (magnitude(a.det) >= 0x1p-50f));
    // Only 0 is refused before the division, so that none by 0 is raised; an infinite or NaN
    // determinant fails the check below.
    if (!bounded && a.det[0] == 0.0f) {
        return std::nullopt;
    }
    // The signed reciprocals in one division: -1 / d is -(1 / d) to the bit.
    const Lanes odd = Lanes{1.0f, -1.0f, 1.0f, -1.0f} / a.det, even = -odd;
    const Lanes rows[4] = {a.unsignedRows[0] * odd, a.unsignedRows[1] * even,
                           a.unsignedRows[2] * odd, a.unsignedRows[3] * even};
    // A sum of finite values is finite unless it overflows, and then x - x tells: it is 0 for a
    // finite x and NaN otherwise, and a sum keeps a NaN.
    if (!bounded) {
        const Lanes sum = ((rows[0] + rows[1]) + (rows[2] + rows[3])) + a.det;
        if (!allZero(sum - sum) &&
            !allZero(((rows[0] - rows[0]) + (rows[1] - rows[1])) +
                     ((rows[2] - rows[2]) + (rows[3] - rows[3])) + (a.det - a.det))) {
            return std::nullopt;
        }
    }
    float4x4 result(0.0f);
    std::memcpy(result.begin(), rows, sizeof rows);
    return result;
}

#undef VOR_LANES

} // namespace VOR
