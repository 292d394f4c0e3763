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

/// The adjugate's rows and the determinant in every lane.
struct Adjugate4 {
    Lanes rows[4];
    Lanes det;
};

Adjugate4 adjugate(const float4x4& m) {
    Lanes r[4];
    std::memcpy(r, m.begin(), sizeof r);
    // The columns with rows 0 and 1, and rows 2 and 3, swapped: c[k] = (a1k, a0k, a3k, a2k).
    const Lanes low10 = VOR_LANES(r[1], r[0], 0, 1, 4, 5),
                low32 = VOR_LANES(r[3], r[2], 0, 1, 4, 5);
    const Lanes high10 = VOR_LANES(r[1], r[0], 2, 3, 6, 7),
                high32 = VOR_LANES(r[3], r[2], 2, 3, 6, 7);
    const Lanes c[4] = {VOR_LANES(low10, low32, 0, 2, 4, 6), VOR_LANES(low10, low32, 1, 3, 5, 7),
                        VOR_LANES(high10, high32, 0, 2, 4, 6),
                        VOR_LANES(high10, high32, 1, 3, 5, 7)};
    const Lanes s[4] = {swapPairs(c[0]), swapPairs(c[1]), swapPairs(c[2]), swapPairs(c[3])};
    // The 2x2 minors of columns i < j, of rows 0-1 (x) and rows 2-3 (y): c[i] s[j] - c[j] s[i]
    // is (-x, x, -y, y); k[i][j] holds (y, y, x, x).
    Lanes k[4][4];
    for (int i = 0; i < 4; ++i) {
        for (int j = i + 1; j < 4; ++j) {
            const Lanes minors = c[i] * s[j] - c[j] * s[i];
            k[i][j] = VOR_LANES(minors, minors, 3, 3, 1, 1);
        }
    }
    // Row i from the three other columns a < b < d, signed by lane: rows 0 and 2 negate lanes 1
    // and 3, rows 1 and 3 lanes 0 and 2.
    const LaneBits odd = {0, INT32_MIN, 0, INT32_MIN}, even = {INT32_MIN, 0, INT32_MIN, 0};
    const auto row = [&](int a, int b, int d, LaneBits sign) {
        const Lanes sum = (c[a] * k[b][d] - c[b] * k[a][d]) + c[d] * k[a][b];
        return reinterpret_cast<Lanes>(reinterpret_cast<LaneBits>(sum) ^ sign);
    };
    Adjugate4 result = {
        {row(1, 2, 3, odd), row(0, 2, 3, even), row(0, 1, 3, odd), row(0, 1, 2, even)}, {}};
    // Row 0 of the adjugate times column 0.
    result.det = sumAcross(result.rows[0] * s[0]);
    return result;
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
    const float det = a.det[0];
    if (det == 0.0f || !std::isfinite(det)) {
        return std::nullopt;
    }
    const Lanes reciprocal = 1.0f / a.det;
    Lanes rows[4];
    for (int i = 0; i < 4; ++i) {
        rows[i] = a.rows[i] * reciprocal;
    }
    // x - x is 0 for a finite x and NaN otherwise; the sum keeps a NaN.
    const Lanes zeros =
        (rows[0] - rows[0]) + (rows[1] - rows[1]) + (rows[2] - rows[2]) + (rows[3] - rows[3]);
    if (sumAcross(zeros)[0] != 0.0f) {
        return std::nullopt;
    }
    float4x4 result;
    std::memcpy(result.begin(), rows, sizeof rows);
    return result;
}

#undef VOR_LANES

} // namespace VOR
