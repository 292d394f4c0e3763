/// @file
/// Whole rows of half converted to and from float, bit for bit as the scalar conversions.
#pragma once

#include <vor/core/Export.h>
#include <vor/core/math/Half.h>

#include <cstddef>

namespace VOR {

/// @name Batch conversion
/// Both take any alignment and any n, 0 included. The input and output ranges must not
/// overlap: a conversion in place is not supported.
///@{

/// Converts n halves to floats: out[i] becomes float(in[i]), the same bits for every input
/// (NaN payloads included).
/// @param in  the first of n halves
/// @param out the first of n floats to write
/// @param n   the number of values
VOR_CORE_API void convertToFloat(const half* in, float* out, std::size_t n);

/// Converts n floats to halves: out[i] becomes half(in[i]), the same bits for every input
/// (halfway cases away from zero, +0 for every zero result, NaN payloads as the scalar keeps
/// them). When a value overflows to infinity, the floating-point overflow condition is raised
/// as the scalar conversion raises it, at least once per call.
/// @param in  the first of n floats
/// @param out the first of n halves to write
/// @param n   the number of values
VOR_CORE_API void convertToHalf(const float* in, half* out, std::size_t n);
///@}

/// The instruction-set forms of the batch conversions. All give the same bits. A build holds
/// the forms of its processor and the portable one.
enum class HalfBatchForm {
    SSE2,      ///< x86-64: the baseline
    AVX2_F16C, ///< x86-64: 256-bit integer arithmetic and the processor's half-to-float instruction
    NEON,      ///< aarch64: 128-bit integer arithmetic, the same method as SSE2
    PORTABLE   ///< any processor: the scalar conversions, one value at a time
};

/// The form the batch conversions use: the fastest one this machine supports, chosen at the
/// first conversion or the first call of this function (on aarch64 always NEON, which is part
/// of the architecture; PORTABLE in a build without processor forms).
/// @return the form in use
VOR_CORE_API HalfBatchForm halfBatchForm();

/// The name of a form, for a log: "SSE2", "AVX2+F16C", "NEON" or "portable".
/// @param form a form
/// @return its name; "unknown" for a value outside the enumeration
VOR_CORE_API const char* halfBatchFormName(HalfBatchForm form);

} // namespace VOR

namespace VOR_private {

/// Whether this build and this machine (processor and operating system) can run a form;
/// PORTABLE runs everywhere.
/// @param form a form
/// @return true when the form can be used
VOR_CORE_API bool supportsHalfBatchForm(VOR::HalfBatchForm form);

/// Makes every later batch conversion, on every thread, use `form` (for tests and diagnosis).
/// @param form a form this machine supports
/// @throws VOR::ParameterException "supportsHalfBatchForm(form)" when it does not
VOR_CORE_API void useHalfBatchForm(VOR::HalfBatchForm form);

} // namespace VOR_private
