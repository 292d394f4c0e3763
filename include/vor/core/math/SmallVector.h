/// @file
/// Small fixed-length vectors: float2..float4, int2..int4, size2..size4, bool2..bool4.
#pragma once

#include <vor/core/Export.h>

#include <cmath>
#include <cstddef>
#include <ostream>
#include <type_traits>

namespace VOR {

namespace detail {

/// Component kinds of the vector families and the operations each family offers.
template <typename C>
constexpr bool isFloatComponent = std::is_same_v<C, float>;
template <typename C>
constexpr bool hasSum = !std::is_same_v<C, bool>; // +, *, /
template <typename C>
constexpr bool hasDifference = std::is_same_v<C, float> || std::is_same_v<C, int>;
template <typename C>
constexpr bool hasRemainder = std::is_same_v<C, int> || std::is_same_v<C, std::size_t>;

/// The type in which +, - and * are computed: int wraps modulo 2^32 through unsigned arithmetic.
template <typename C>
struct WrappingType {
    using type = C;
};
template <>
struct WrappingType<int> {
    using type = unsigned int;
};

/// Exact element-wise equality: a NaN never equals anything, +0 equals -0.
template <typename C>
constexpr bool elementsEqual(const C* a, const C* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if (!(a[i] == b[i])) {
            return false;
        }
    }
    return true;
}

/// Lexicographic order; equal or unordered (NaN) pairs pass the decision to the next element.
template <typename C>
constexpr bool elementsLess(const C* a, const C* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] > b[i]) {
            return false;
        }
        if (a[i] < b[i]) {
            return true;
        }
    }
    return false;
}

} // namespace detail

/// A vector of N components of type C, stored as one array, component 0 first.
/// Used through the names float2..float4, int2..int4, size2..size4 and bool2..bool4.
template <typename C, std::size_t N>
class SmallVector {
    static_assert(N >= 2 && N <= 4, "small vectors have 2, 3 or 4 components");
    static_assert(std::is_same_v<C, float> || std::is_same_v<C, int> ||
                      std::is_same_v<C, std::size_t> || std::is_same_v<C, bool>,
                  "small vectors hold float, int, size_t or bool");

public:
    /// Number of components.
    VOR_CORE_API static constexpr std::size_t dimension = N;

    /// @name Construction
    ///@{

    /// All components zero (false for bool vectors).
    constexpr SmallVector() : SmallVector(C()) {}
    /// Every component set to v; explicit so that a lone scalar never becomes a vector.
    constexpr explicit SmallVector(C v) : aComponents_() {
        for (C& c : aComponents_) {
            c = v;
        }
    }
    /// Component i set to the i-th of the N values. The parameters are of the component type,
    /// so a braced list that would narrow (int2{0.5, 1}, size2{-1, 0}) does not compile.
    template <std::size_t M = N, typename = std::enable_if_t<M == 2>>
    constexpr SmallVector(C c0, C c1) : aComponents_{c0, c1} {}
    /// Components set to c0, c1 and c2 (three-component vectors).
    template <std::size_t M = N, typename = std::enable_if_t<M == 3>>
    constexpr SmallVector(C c0, C c1, C c2) : aComponents_{c0, c1, c2} {}
    /// Components set to c0, c1, c2 and c3 (four-component vectors).
    template <std::size_t M = N, typename = std::enable_if_t<M == 4>>
    constexpr SmallVector(C c0, C c1, C c2, C c3) : aComponents_{c0, c1, c2, c3} {}
    ///@}

    /// @name Component access (indices are not checked)
    ///@{

    /// Component i.
    constexpr C& operator[](std::size_t i) { return aComponents_[i]; }
    /// Component i.
    constexpr const C& operator[](std::size_t i) const { return aComponents_[i]; }
    /// Component 0.
    constexpr C* begin() { return aComponents_; }
    /// Component 0.
    constexpr const C* begin() const { return aComponents_; }
    /// One past component N - 1.
    constexpr C* end() { return aComponents_ + N; }
    /// One past component N - 1.
    constexpr const C* end() const { return aComponents_ + N; }
    ///@}

    /// @name Float vectors only
    ///@{

    /// Number of components.
    template <typename D = C, typename = std::enable_if_t<detail::isFloatComponent<D>>>
    constexpr std::size_t size() const {
        return N;
    }
    /// Takes other's component wherever it is strictly smaller; a NaN never replaces a value.
    template <typename D = C, typename = std::enable_if_t<detail::isFloatComponent<D>>>
    void min(const SmallVector& other) {
        for (std::size_t i = 0; i < N; ++i) {
            if (aComponents_[i] > other[i]) {
                aComponents_[i] = other[i];
            }
        }
    }
    /// Takes other's component wherever it is strictly greater; a NaN never replaces a value.
    template <typename D = C, typename = std::enable_if_t<detail::isFloatComponent<D>>>
    void max(const SmallVector& other) {
        for (std::size_t i = 0; i < N; ++i) {
            if (other[i] > aComponents_[i]) {
                aComponents_[i] = other[i];
            }
        }
    }
    ///@}

private:
    C aComponents_[N];
};

/// @name The vector types
///@{
using float2 = SmallVector<float, 2>;      ///< two floats (x, y)
using float3 = SmallVector<float, 3>;      ///< three floats (x, y, z)
using float4 = SmallVector<float, 4>;      ///< four floats (x, y, z, w)
using int2 = SmallVector<int, 2>;          ///< two signed 32-bit integers
using int3 = SmallVector<int, 3>;          ///< three signed 32-bit integers
using int4 = SmallVector<int, 4>;          ///< four signed 32-bit integers
using size2 = SmallVector<std::size_t, 2>; ///< two unsigned 64-bit sizes
using size3 = SmallVector<std::size_t, 3>; ///< three unsigned 64-bit sizes
using size4 = SmallVector<std::size_t, 4>; ///< four unsigned 64-bit sizes
using bool2 = SmallVector<bool, 2>;        ///< two flags
using bool3 = SmallVector<bool, 3>;        ///< three flags
using bool4 = SmallVector<bool, 4>;        ///< four flags
///@}

/// @name Comparisons (exact; lexicographic order by component index)
///@{

/// Every component equal: a NaN never equals anything, +0 equals -0.
template <typename C, std::size_t N>
constexpr bool operator==(const SmallVector<C, N>& a, const SmallVector<C, N>& b) {
    return detail::elementsEqual(a.begin(), b.begin(), N);
}
/// Not `a == b`.
template <typename C, std::size_t N>
constexpr bool operator!=(const SmallVector<C, N>& a, const SmallVector<C, N>& b) {
    return !(a == b);
}
/// The first component that differs decides; equal or unordered (NaN) pairs pass the decision
/// on, and equal vectors are not less.
template <typename C, std::size_t N>
constexpr bool operator<(const SmallVector<C, N>& a, const SmallVector<C, N>& b) {
    return detail::elementsLess(a.begin(), b.begin(), N);
}
///@}

/// @name Element-wise arithmetic (int and size components wrap around)
/// Each operation works on component i of both operands, for i from 0 to N - 1; a compound
/// form changes and returns its left operand, which may be the right one too.
///@{

/// Adds b to a (not for bool vectors).
template <typename C, std::size_t N, typename = std::enable_if_t<detail::hasSum<C>>>
SmallVector<C, N>& operator+=(SmallVector<C, N>& a, const SmallVector<C, N>& b) {
    using W = typename detail::WrappingType<C>::type;
    for (std::size_t i = 0; i < N; ++i) {
        a[i] = static_cast<C>(static_cast<W>(a[i]) + static_cast<W>(b[i]));
    }
    return a;
}
/// Subtracts b from a (float and int vectors).
template <typename C, std::size_t N, typename = std::enable_if_t<detail::hasDifference<C>>>
SmallVector<C, N>& operator-=(SmallVector<C, N>& a, const SmallVector<C, N>& b) {
    using W = typename detail::WrappingType<C>::type;
    for (std::size_t i = 0; i < N; ++i) {
        a[i] = static_cast<C>(static_cast<W>(a[i]) - static_cast<W>(b[i]));
    }
    return a;
}
/// Multiplies a by b (not for bool vectors).
template <typename C, std::size_t N, typename = std::enable_if_t<detail::hasSum<C>>>
SmallVector<C, N>& operator*=(SmallVector<C, N>& a, const SmallVector<C, N>& b) {
    using W = typename detail::WrappingType<C>::type;
    for (std::size_t i = 0; i < N; ++i) {
        a[i] = static_cast<C>(static_cast<W>(a[i]) * static_cast<W>(b[i]));
    }
    return a;
}
/// Divides a by b (not for bool vectors). Integer division truncates toward zero; the
/// divisor's components must not be zero.
template <typename C, std::size_t N, typename = std::enable_if_t<detail::hasSum<C>>>
SmallVector<C, N>& operator/=(SmallVector<C, N>& a, const SmallVector<C, N>& b) {
    for (std::size_t i = 0; i < N; ++i) {
        a[i] = a[i] / b[i];
    }
    return a;
}
/// The remainder of a / b (int and size vectors); it takes the sign of the dividend.
template <typename C, std::size_t N, typename = std::enable_if_t<detail::hasRemainder<C>>>
SmallVector<C, N>& operator%=(SmallVector<C, N>& a, const SmallVector<C, N>& b) {
    for (std::size_t i = 0; i < N; ++i) {
        a[i] = a[i] % b[i];
    }
    return a;
}

/// The sum a + b.
template <typename C, std::size_t N, typename = std::enable_if_t<detail::hasSum<C>>>
SmallVector<C, N> operator+(SmallVector<C, N> a, const SmallVector<C, N>& b) {
    return a += b;
}
/// The difference a - b.
template <typename C, std::size_t N, typename = std::enable_if_t<detail::hasDifference<C>>>
SmallVector<C, N> operator-(SmallVector<C, N> a, const SmallVector<C, N>& b) {
    return a -= b;
}
/// The element-wise product a * b.
template <typename C, std::size_t N, typename = std::enable_if_t<detail::hasSum<C>>>
SmallVector<C, N> operator*(SmallVector<C, N> a, const SmallVector<C, N>& b) {
    return a *= b;
}
/// The element-wise quotient a / b.
template <typename C, std::size_t N, typename = std::enable_if_t<detail::hasSum<C>>>
SmallVector<C, N> operator/(SmallVector<C, N> a, const SmallVector<C, N>& b) {
    return a /= b;
}
/// The element-wise remainder a % b.
template <typename C, std::size_t N, typename = std::enable_if_t<detail::hasRemainder<C>>>
SmallVector<C, N> operator%(SmallVector<C, N> a, const SmallVector<C, N>& b) {
    return a %= b;
}
/// Every component negated (float and int vectors): a float's sign bit is inverted, also for
/// zeros and NaNs; an int wraps, so the most negative int stays as it is.
template <typename C, std::size_t N, typename = std::enable_if_t<detail::hasDifference<C>>>
SmallVector<C, N> operator-(SmallVector<C, N> v) {
    using W = typename detail::WrappingType<C>::type;
    for (C& c : v) {
        c = static_cast<C>(-static_cast<W>(c));
    }
    return v;
}
///@}

/// @name Float vectors: scaling, dot product, length
///@{

/// Every component becomes s * v[i].
template <std::size_t N>
SmallVector<float, N>& operator*=(SmallVector<float, N>& v, float s) {
    for (float& c : v) {
        c = s * c;
    }
    return v;
}
/// v with every component multiplied by s.
template <std::size_t N>
SmallVector<float, N> operator*(float s, SmallVector<float, N> v) {
    return v *= s;
}
/// The same as s * v, bit for bit.
template <std::size_t N>
SmallVector<float, N> operator*(SmallVector<float, N> v, float s) {
    return v *= s;
}

/// Sum from +0 of a[i] * b[i] in index order, in single precision.
template <std::size_t N>
float dot(const SmallVector<float, N>& a, const SmallVector<float, N>& b) {
    float sum = 0.0f;
    for (std::size_t i = 0; i < N; ++i) {
        sum = sum + a[i] * b[i];
    }
    return sum;
}

/// The length: the single-precision square root of dot(v, v).
template <std::size_t N>
float norm(const SmallVector<float, N>& v) {
    return std::sqrt(dot(v, v));
}

/// Scales v by the reciprocal of its length; a zero length leaves zeros with their signs.
template <std::size_t N>
void normalize(SmallVector<float, N>& v) {
    const float length = norm(v);
    const float factor = length != 0.0f ? 1.0f / length : length;
    v *= factor;
}

/// A copy of v scaled as normalize(v) scales v itself: the zero vector stays zero.
template <std::size_t N>
SmallVector<float, N> normalized(SmallVector<float, N> v) {
    normalize(v);
    return v;
}

/// The cross product (a1 b2 - a2 b1, a2 b0 - a0 b2, a0 b1 - a1 b0).
inline float3 cross(const float3& a, const float3& b) {
    return float3(a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]);
}
///@}

/// Writes "(c0, c1, ...)" in the stream's own number formatting; a field width applies to the
/// opening parenthesis only.
template <typename C, std::size_t N>
std::ostream& operator<<(std::ostream& os, const SmallVector<C, N>& v) {
    os << "(";
    for (std::size_t i = 0; i < N; ++i) {
        if (i != 0) {
            os << ", ";
        }
        os << v[i];
    }
    return os << ")";
}

} // namespace VOR
