/// @file
/// Square single-precision matrices float2x2, float3x3 and float4x4, stored row-major.
#pragma once

#include <vor/core/Export.h>
#include <vor/core/math/SmallVector.h>

#include <cstddef>
#include <optional>
#include <ostream>

namespace VOR {

/// An N x N matrix of floats; element (r, c) is entry r * N + c of one array.
/// Acts on column vectors from the left. Used through float2x2, float3x3 and float4x4.
template <std::size_t N>
class SquareMatrix {
    static_assert(N >= 2 && N <= 4, "square matrices are 2x2, 3x3 or 4x4");

public:
    /// @name Constants
    ///@{

    /// Number of rows.
    VOR_CORE_API static constexpr std::size_t rows = N;
    /// Number of columns.
    VOR_CORE_API static constexpr std::size_t columns = N;
    /// Number of elements.
    VOR_CORE_API static constexpr std::size_t size = N * N;
    ///@}

    /// @name Construction
    ///@{

    /// The identity.
    constexpr SquareMatrix() : aElements_() {
        for (std::size_t i = 0; i < N; ++i) {
            aElements_[i * N + i] = 1.0f;
        }
    }
    /// Every element (not only the diagonal) set to v.
    constexpr explicit SquareMatrix(float v) : aElements_() {
        for (float& e : aElements_) {
            e = v;
        }
    }
    ///@}

    /// @name Element access (indices are not checked)
    ///@{

    /// Element (row, column).
    constexpr float& operator()(std::size_t row, std::size_t column) {
        return aElements_[row * N + column];
    }
    /// Element (row, column).
    constexpr const float& operator()(std::size_t row, std::size_t column) const {
        return aElements_[row * N + column];
    }
    /// Element (0, 0), the start of the row-major traversal of all elements.
    constexpr float* begin() { return aElements_; }
    /// Element (0, 0), the start of the row-major traversal of all elements.
    constexpr const float* begin() const { return aElements_; }
    /// One past element (N - 1, N - 1).
    constexpr float* end() { return aElements_ + size; }
    /// One past element (N - 1, N - 1).
    constexpr const float* end() const { return aElements_ + size; }
    ///@}

private:
    float aElements_[N * N];
};

/// @name The matrix types
///@{
using float2x2 = SquareMatrix<2>; ///< acts on float2
using float3x3 = SquareMatrix<3>; ///< acts on float3
using float4x4 = SquareMatrix<4>; ///< acts on float4
///@}

/// @name Comparisons over the elements in row-major order, as for vectors
///@{

/// Every element equal: a NaN never equals anything, +0 equals -0.
template <std::size_t N>
constexpr bool operator==(const SquareMatrix<N>& a, const SquareMatrix<N>& b) {
    return detail::elementsEqual(a.begin(), b.begin(), N * N);
}
/// Not `a == b`.
template <std::size_t N>
constexpr bool operator!=(const SquareMatrix<N>& a, const SquareMatrix<N>& b) {
    return !(a == b);
}
/// Lexicographic in row-major order: the first element that differs decides.
template <std::size_t N>
constexpr bool operator<(const SquareMatrix<N>& a, const SquareMatrix<N>& b) {
    return detail::elementsLess(a.begin(), b.begin(), N * N);
}
///@}

/// @name Element-wise sum, difference and scaling
///@{

/// Adds b to a, element by element; returns a.
template <std::size_t N>
SquareMatrix<N>& operator+=(SquareMatrix<N>& a, const SquareMatrix<N>& b) {
    for (std::size_t i = 0; i < N * N; ++i) {
        a.begin()[i] = a.begin()[i] + b.begin()[i];
    }
    return a;
}
/// Subtracts b from a, element by element; returns a.
template <std::size_t N>
SquareMatrix<N>& operator-=(SquareMatrix<N>& a, const SquareMatrix<N>& b) {
    for (std::size_t i = 0; i < N * N; ++i) {
        a.begin()[i] = a.begin()[i] - b.begin()[i];
    }
    return a;
}
/// The element-wise sum a + b.
template <std::size_t N>
SquareMatrix<N> operator+(SquareMatrix<N> a, const SquareMatrix<N>& b) {
    return a += b;
}
/// The element-wise difference a - b.
template <std::size_t N>
SquareMatrix<N> operator-(SquareMatrix<N> a, const SquareMatrix<N>& b) {
    return a -= b;
}
/// Every element becomes s * m(r, c).
template <std::size_t N>
SquareMatrix<N>& operator*=(SquareMatrix<N>& m, float s) {
    for (float& e : m) {
        e = s * e;
    }
    return m;
}
/// m with every element multiplied by s.
template <std::size_t N>
SquareMatrix<N> operator*(float s, SquareMatrix<N> m) {
    return m *= s;
}
///@}

/// @name Products (each sum starts at +0 and runs over k in order, in single precision)
///@{

/// The matrix product a * b: element (i, j) is the sum of a(i, k) * b(k, j).
template <std::size_t N>
SquareMatrix<N> operator*(const SquareMatrix<N>& a, const SquareMatrix<N>& b) {
    SquareMatrix<N> product(0.0f);
    for (std::size_t i = 0; i < N; ++i) {
        for (std::size_t j = 0; j < N; ++j) {
            float sum = 0.0f;
            for (std::size_t k = 0; k < N; ++k) {
                sum = sum + a(i, k) * b(k, j);
            }
            product(i, j) = sum;
        }
    }
    return product;
}
/// a becomes a * b; the product is formed apart first, so m *= m squares m.
template <std::size_t N>
SquareMatrix<N>& operator*=(SquareMatrix<N>& a, const SquareMatrix<N>& b) {
    return a = a * b;
}
/// m applied to the column vector v.
template <std::size_t N>
SmallVector<float, N> operator*(const SquareMatrix<N>& m, const SmallVector<float, N>& v) {
    SmallVector<float, N> result;
    for (std::size_t i = 0; i < N; ++i) {
        float sum = 0.0f;
        for (std::size_t j = 0; j < N; ++j) {
            sum = sum + m(i, j) * v[j];
        }
        result[i] = sum;
    }
    return result;
}
///@}

/// @name Transpose, determinant and inverse
/// The determinant and the inverse are computed in single precision from 2x2 minors in a fixed
/// order, so that they give the same bits on every processor. Accuracy: for a matrix whose
/// condition number in the maximum-row-sum norm is k, every element of m * *inverse(m) is
/// within k * 2^-21 of the identity's (about 5e-4 for k = 1000). No float result can promise
/// much better: even the exact inverse rounded to float misses the identity by up to about
/// k * 2^-25.
///@{

/// The transpose: element (r, c) of the result is element (c, r) of m.
template <std::size_t N>
constexpr SquareMatrix<N> transpose(const SquareMatrix<N>& m) {
    SquareMatrix<N> t(0.0f);
    for (std::size_t r = 0; r < N; ++r) {
        for (std::size_t c = 0; c < N; ++c) {
            t(c, r) = m(r, c);
        }
    }
    return t;
}

/// m(0, 0) m(1, 1) - m(1, 0) m(0, 1).
VOR_CORE_API float determinant(const float2x2& m);
/// dot(cross(c1, c2), c0) of the columns c0, c1 and c2.
VOR_CORE_API float determinant(const float3x3& m);
/// The expansion along column 0 by the first row A of the adjugate that inverse(m) uses:
/// (A0 m(0, 0) + A2 m(2, 0)) + (A1 m(1, 0) + A3 m(3, 0)).
VOR_CORE_API float determinant(const float4x4& m);

/// The inverse: every element of the adjugate times 1 / determinant(m). None when the
/// determinant is 0, infinite or NaN, or an element of the result is not finite. A nearly
/// singular matrix can still have one, of large elements; a matrix whose determinant under- or
/// overflows has none even where its inverse would fit in floats (scale such a matrix first).
/// The adjugate of a 2x2 matrix is (m(1, 1), -m(0, 1); -m(1, 0), m(0, 0)).
VOR_CORE_API std::optional<float2x2> inverse(const float2x2& m);
/// As above; row i of the adjugate is the cross product of columns i + 1 and i + 2 (mod 3).
VOR_CORE_API std::optional<float3x3> inverse(const float3x3& m);
/// As above; element (i, j) of the adjugate is (e_a k_bd - e_b k_ad) + e_d k_ab over the
/// columns a < b < d other than i, negated where i + j is odd: e is the row that pairs with
/// row j (rows 0-1 and 2-3 pair), k_xy the 2x2 minor of columns x and y of the other two rows.
VOR_CORE_API std::optional<float4x4> inverse(const float4x4& m);
///@}

/// Writes "[ [a, b], [c, d] ]", row by row, in the stream's own number formatting.
template <std::size_t N>
std::ostream& operator<<(std::ostream& os, const SquareMatrix<N>& m) {
    os << "[ ";
    for (std::size_t r = 0; r < N; ++r) {
        os << (r == 0 ? "[" : ", [");
        for (std::size_t c = 0; c < N; ++c) {
            if (c != 0) {
                os << ", ";
            }
            os << m(r, c);
        }
        os << "]";
    }
    return os << " ]";
}

} // namespace VOR
