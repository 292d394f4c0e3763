// The instruction-set forms of the batch half conversions (internal).
//
// One source file each in the folder of their processor (x86/, arm/), chosen by HalfBatch.cpp;
// only the current processor's are built. Each converts whole blocks only; the caller converts the
// rest with the scalar conversion. Halves are passed as their 16-bit patterns.
#pragma once

#include <cstddef>
#include <cstdint>

namespace VOR {
namespace detail {

/// @name Bit patterns of float magnitudes (sign bit cleared) that bound the conversion paths
/// Below 2^-25 every float becomes +0.
constexpr std::int32_t kTinyLimit = 0x33000000;
/// From 2^-14 on, a float becomes a normal half.
constexpr std::int32_t kNormalLimit = 0x38800000;
/// From 65520 on, a float becomes an infinity (or a NaN).
constexpr std::int32_t kInfiniteLimit = 0x477ff000;
/// The float infinity; above it the NaNs.
constexpr std::int32_t kFloatInfinity = 0x7f800000;

/// On the common path (kNormalLimit <= magnitude < kInfiniteLimit) the half's bits are
/// (magnitude + kRebiasAndRound) >> 13: the exponent rebiased from 127 to 15 and half of the
/// dropped part added, which rounds halfway cases away from zero (a carry out of the
/// significand raises the exponent).
constexpr std::uint32_t kRebiasAndRound = 0x1000u - (112u << 23);
/// magnitude + kCommonShift < kCommonEnd, compared as signed integers, tells a magnitude on the
/// common path.
constexpr std::uint32_t kCommonShift = 0x80000000u - kNormalLimit;
constexpr std::int32_t kCommonEnd = static_cast<std::int32_t>(kInfiniteLimit + kCommonShift);

/// Converts n halves to floats, n a multiple of the form's block.
using ToFloatKernel = void (*)(const std::uint16_t* in, float* out, std::size_t n);
/// Converts n floats to halves, n a multiple of the form's block. Returns true when a value
/// overflowed and the overflow condition is still to be raised.
using ToHalfKernel = bool (*)(const float* in, std::uint16_t* out, std::size_t n);

namespace sse2 {
constexpr std::size_t kBlock = 8;
void convertToFloat(const std::uint16_t* in, float* out, std::size_t n);
bool convertToHalf(const float* in, std::uint16_t* out, std::size_t n);
} // namespace sse2

namespace avx2 {
constexpr std::size_t kBlock = 16;
void convertToFloat(const std::uint16_t* in, float* out, std::size_t n);
bool convertToHalf(const float* in, std::uint16_t* out, std::size_t n);
} // namespace avx2

namespace neon {
constexpr std::size_t kBlock = 8;
void convertToFloat(const std::uint16_t* in, float* out, std::size_t n);
bool convertToHalf(const float* in, std::uint16_t* out, std::size_t n);
} // namespace neon

/// The scalar conversions, one value at a time, built in HalfBatch.cpp with the library's own
/// flags: the portable form, and what the other forms convert a block off their common path
/// with. The conversion to half raises the overflow condition itself, so it returns false.
namespace portable {
constexpr std::size_t kBlock = 1;
void convertToFloat(const std::uint16_t* in, float* out, std::size_t n);
bool convertToHalf(const float* in, std::uint16_t* out, std::size_t n);
} // namespace portable

} // namespace detail
} // namespace VOR
