/// @file
/// half: a 16-bit IEEE 754 binary16 floating-point value with table-driven conversions.
#pragma once

#include <vor/core/Export.h>

#include <array>
#include <cstddef>
#include <istream>
#include <limits>
#include <ostream>

namespace VOR {

/// A binary16 number: bit 15 the sign, bits 14-10 the exponent (bias 15), bits 9-0 the
/// significand. Arithmetic goes through float. Conversion from float rounds to nearest with
/// halfway cases away from zero, and every zero result is +0.
class VOR_CORE_API half {
public:
    /// @name Construction and conversion
    ///@{

    /// Leaves the bits unset, like a built-in float.
    half() = default;
    /// The half nearest to `f`, halfway cases away from zero; either zero gives +0, and values
    /// of magnitude 65520 and above give an infinity (raising the overflow condition).
    half(float f) { *this = f; }
    /// Copies the bits.
    half(const half&) = default;
    /// Copies the bits.
    half& operator=(const half&) = default;
    /// Converts `f` as the constructor from float does.
    inline half& operator=(float f);
    /// Exact for every half.
    operator float() const { return toFloat(usBits_).f; }
    ///@}

    /// @name Arithmetic, computed once in single precision and converted back
    ///@{

    /// The same bits with the sign inverted, also for zeros, infinities and NaNs.
    half operator-() const { return fromBits(usBits_ ^ 0x8000u); }
    /// Becomes float(*this) + float(h), converted back.
    half& operator+=(half h) { return *this = float(*this) + float(h); }
    /// Becomes float(*this) + f, converted back.
    half& operator+=(float f) { return *this = float(*this) + f; }
    /// Becomes float(*this) - float(h), converted back.
    half& operator-=(half h) { return *this = float(*this) - float(h); }
    /// Becomes float(*this) - f, converted back.
    half& operator-=(float f) { return *this = float(*this) - f; }
    /// Becomes float(*this) * float(h), converted back.
    half& operator*=(half h) { return *this = float(*this) * float(h); }
    /// Becomes float(*this) * f, converted back.
    half& operator*=(float f) { return *this = float(*this) * f; }
    /// Becomes float(*this) / float(h), converted back.
    half& operator/=(half h) { return *this = float(*this) / float(h); }
    /// Becomes float(*this) / f, converted back.
    half& operator/=(float f) { return *this = float(*this) / f; }
    ///@}

    /// The value rounded to n significand bits, halfway cases away from zero; where that would
    /// reach exponent 31 (and for infinities and NaNs) the low bits are cut off instead.
    inline half round(unsigned int n) const;

    /// @name Class of value
    ///@{

    /// Neither an infinity nor a NaN (exponent below 31).
    bool isFinite() const { return exponent() < 31; }
    /// A normal number (exponent 1 to 30).
    bool isNormalized() const { return exponent() > 0 && exponent() < 31; }
    /// A subnormal number (exponent 0, significand not 0).
    bool isDenormalized() const { return exponent() == 0 && significand() != 0; }
    /// +0 or -0.
    bool isZero() const { return (usBits_ & 0x7fffu) == 0; }
    /// A NaN (exponent 31, significand not 0).
    bool isNan() const { return exponent() == 31 && significand() != 0; }
    /// An infinity of either sign (exponent 31, significand 0).
    bool isInfinity() const { return exponent() == 31 && significand() == 0; }
    /// True for -0 and for NaNs with the sign bit set.
    bool isNegative() const { return (usBits_ & 0x8000u) != 0; }
    ///@}

    /// @name Special values
    ///@{

    /// Positive infinity, 0x7c00.
    static half posInf() { return fromBits(0x7c00); }
    /// Negative infinity, 0xfc00.
    static half negInf() { return fromBits(0xfc00); }
    /// The quiet NaN 0x7fff.
    static half qNan() { return fromBits(0x7fff); }
    /// The signalling NaN 0x7dff.
    static half sNan() { return fromBits(0x7dff); }
    ///@}

    /// @name Bit access
    ///@{

    /// The 16 bits.
    unsigned short bits() const { return usBits_; }
    /// Sets the 16 bits.
    void setBits(unsigned short bits) { usBits_ = bits; }
    ///@}

private:
    /// A 32-bit pattern read as an integer or as a float (GCC defines reading the other member).
    union uif {
        unsigned int i;
        float f;
    };

    static half fromBits(unsigned int bits) {
        half h;
        h.usBits_ = static_cast<unsigned short>(bits);
        return h;
    }
    unsigned int exponent() const { return (usBits_ >> 10) & 0x1fu; }
    unsigned int significand() const { return usBits_ & 0x3ffu; }

    /// The general conversion of a float's bit pattern i: zeros, tiny and huge values,
    /// infinities and NaNs.
    static short convert(int i);
    /// Raises the floating-point overflow condition and returns +infinity.
    static float overflow();
    /// The float with the value of the half whose bits are index.
    static uif toFloat(std::size_t index) { return aToFloat_[index]; }
    /// For the top nine bits of a float (sign and exponent): the half's sign and exponent
    /// bits where the half is normal with exponent 1 to 29, else 0.
    static unsigned short eLut(std::size_t index) { return aELut_[index]; }

    // Measured per call on the build machine (AMD EPYC, tables in cache; math_bench and
    // compare_bench); whole rows convert faster with HalfBatch.h.
    // 256 KiB. float(h), one read of it: 0.3-0.4 ns (2.5-3.2 G values/s).
    static const std::array<uif, 65536> aToFloat_;
    // 1 KiB. half(f) on the common path, a read, an add and a shift: 1.1-1.4 ns (0.7-0.9 G/s);
    // with a quarter of the values tiny or huge (through convert()): 4.8 ns on average.
    static const std::array<unsigned short, 512> aELut_;

    unsigned short usBits_;
};

inline half& half::operator=(float f) {
    if (f == 0.0f) {
        usBits_ = 0; // either zero becomes +0
        return *this;
    }
    uif x;
    x.f = f;
    if (const unsigned int e = eLut(x.i >> 23)) {
        // Adding half of the dropped part before the shift rounds halfway cases away from
        // zero; a carry out of the significand raises the exponent, which stays below 31.
        usBits_ = static_cast<unsigned short>(e + (((x.i & 0x7fffffu) + 0x1000u) >> 13));
    } else {
        usBits_ = static_cast<unsigned short>(convert(static_cast<int>(x.i)));
    }
    return *this;
}

inline half half::round(unsigned int n) const {
    if (n >= 10) {
        return *this;
    }
    const unsigned int s = usBits_ & 0x8000u;
    unsigned int e = usBits_ & 0x7fffu;
    e >>= 9 - n;
    e += e & 1u;
    e <<= 9 - n;
    if (e >= 0x7c00u) {
        e = usBits_;
        e >>= 10 - n;
        e <<= 10 - n;
    }
    return fromBits(s | e);
}

/// @name Text form
///@{

/// Writes float(h) in the stream's own formatting.
inline std::ostream& operator<<(std::ostream& os, half h) {
    return os << float(h);
}
/// Extracts a float and converts it. On failure the stream stays failed and h takes the float
/// the extraction left (0 when nothing could be read at all).
inline std::istream& operator>>(std::istream& is, half& h) {
    float f = 0.0f;
    is >> f;
    h = f;
    return is;
}
///@}

} // namespace VOR

namespace std {

/// The properties of VOR::half, as the standard gives them for `float`. The values are
/// functions that return a half, not constant expressions, since a half is made at run time.
template <>
class numeric_limits<VOR::half> {
    static VOR::half ofBits(unsigned short bits) noexcept {
        VOR::half h;
        h.setBits(bits);
        return h;
    }

public:
    /// @name Values
    ///@{
    static VOR::half min() noexcept { return ofBits(0x0400); }     ///< 2^-14, the smallest normal
    static VOR::half max() noexcept { return ofBits(0x7bff); }     ///< 65504
    static VOR::half lowest() noexcept { return ofBits(0xfbff); }  ///< -65504
    static VOR::half epsilon() noexcept { return ofBits(0x1400); } ///< 2^-10: 1 to the next half
    static VOR::half round_error() noexcept { return ofBits(0x3800); }   ///< 0.5
    static VOR::half infinity() noexcept { return ofBits(0x7c00); }      ///< half::posInf()
    static VOR::half quiet_NaN() noexcept { return ofBits(0x7fff); }     ///< half::qNan()
    static VOR::half signaling_NaN() noexcept { return ofBits(0x7dff); } ///< half::sNan()
    static VOR::half denorm_min() noexcept { return ofBits(0x0001); }    ///< 2^-24
    ///@}

    /// @name Properties
    ///@{
    static constexpr bool is_specialized = true;    ///< the values here are half's own
    static constexpr bool is_signed = true;         ///< a sign bit
    static constexpr bool is_integer = false;       ///< floating point
    static constexpr bool is_exact = false;         ///< values are rounded
    static constexpr bool has_infinity = true;      ///< 0x7c00 and 0xfc00
    static constexpr bool has_quiet_NaN = true;     ///< significand's top bit set
    static constexpr bool has_signaling_NaN = true; ///< significand's top bit clear
    static constexpr float_denorm_style has_denorm = denorm_present; ///< exponent field 0
    static constexpr bool has_denorm_loss = false;                   ///< as for float
    /// Conversion from float rounds to nearest (halfway cases away from zero).
    static constexpr float_round_style round_style = round_to_nearest;
    /// False: the layout is binary16, but halfway cases round away from zero and arithmetic
    /// rounds twice (in float, then to half).
    static constexpr bool is_iec559 = false;
    static constexpr bool is_bounded = true;  ///< finitely many values
    static constexpr bool is_modulo = false;  ///< overflow gives an infinity
    static constexpr int digits = 11;         ///< significand bits, the hidden one included
    static constexpr int digits10 = 3;        ///< decimal digits that survive a round trip
    static constexpr int max_digits10 = 5;    ///< decimal digits that tell all halves apart
    static constexpr int radix = 2;           ///< binary
    static constexpr int min_exponent = -13;  ///< 2^(min_exponent - 1) is min()
    static constexpr int min_exponent10 = -4; ///< 10^-4 is the least power of ten that is normal
    static constexpr int max_exponent = 16;   ///< 2^(max_exponent - 1) is finite
    static constexpr int max_exponent10 = 4;  ///< 10^4 is the greatest finite power of ten
    static constexpr bool traps = false;      ///< arithmetic raises no trap
    static constexpr bool tinyness_before = false; ///< as for float
    ///@}
};

} // namespace std
