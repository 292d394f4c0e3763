/// @file
/// Routines that rewrite whole ranges of float4 in place: normalizing, homogenizing and
/// transforming, each as a plain loop and as an SSE form that does at least a whole vector per
/// step.
#pragma once

#include <vor/core/Export.h>
#include <vor/core/math/SmallVector.h>
#include <vor/core/math/SquareMatrix.h>

namespace VOR {

/// @name Plain forms, over the range [first, last)
///@{

/// Each vector becomes normalize(v), all four components included.
VOR_CORE_API void Normalize(float4* first, const float4* last);
/// Where w > 2^-23, x, y and z are divided by w and w becomes 1; other vectors stay.
VOR_CORE_API void Homogenize(float4* first, const float4* last);
/// Each vector becomes m * v.
VOR_CORE_API void Transform(const float4x4& m, float4* first, const float4* last);
///@}

/// @name SSE forms; first must lie on a 16-byte boundary
/// They run in the fastest instruction-set form the machine supports (see vectorBatchForm):
/// on x86-64 SSE or AVX2, on aarch64 NEON, on other processors (and with VOR_SIMD off) scalar
/// code. Every form gives the SSE form's bits, NaN payloads and NormalizeFastSSE's estimate
/// aside.
///@{

/// Whether the SSE forms can run: on x86-64 whether the processor offers SSE2 (asked on every
/// call); true on other processors, where they are built from the processor's own instructions.
VOR_CORE_API bool SupportsSSE();
/// Each vector is scaled by 1 / sqrt(s), s = (x² + z²) + (y² + w²); zero where s < 2^-23.
VOR_CORE_API void NormalizeSSE(float4* first, const float4* last);
/// Each vector is scaled by the processor's estimate of 1 / sqrt(s), relative error at most
/// 1.5 * 2^-12: on x86-64 the estimate unrefined, on aarch64 ARM's 8-bit one refined once, on
/// other processors 1 / sqrt(s) itself. Its last bits therefore differ between processors.
VOR_CORE_API void NormalizeFastSSE(float4* first, const float4* last);
/// Where w > 2^-23, all four components are multiplied by 1 / w (w may end one unit below 1;
/// an infinite w becomes exactly 1); other vectors stay.
VOR_CORE_API void HomogenizeSSE(float4* first, const float4* last);
/// Each vector becomes m * v, summed as (m0·x + m2·z) + (m1·y + m3·w) per row.
VOR_CORE_API void TransformSSE(const float4x4& m, float4* first, const float4* last);
///@}

/// The instruction-set forms of the SSE routines. A build holds the forms of its processor and
/// the portable one.
enum class VectorBatchForm {
    SSE,     ///< x86-64: one vector per instruction, the baseline
    AVX2,    ///< x86-64: two vectors per instruction, eight square roots or divisions in one
    NEON,    ///< aarch64: one vector per instruction
    PORTABLE ///< any processor: one component at a time; NormalizeFastSSE divides by sqrt(s)
};

/// The form the SSE routines use: the fastest one this machine supports, chosen at the first
/// call of one of them or of this function (on aarch64 always NEON; PORTABLE in a build
/// without processor forms).
/// @return the form in use
VOR_CORE_API VectorBatchForm vectorBatchForm();

/// The name of a form, for a log: "SSE", "AVX2", "NEON" or "portable".
/// @param form a form
/// @return its name; "unknown" for a value outside the enumeration
VOR_CORE_API const char* vectorBatchFormName(VectorBatchForm form);

} // namespace VOR

namespace VOR_private {

/// Whether this build and this machine (processor and operating system) can run a form of the
/// SSE routines; PORTABLE runs everywhere.
/// @param form a form
/// @return true when the form can be used
VOR_CORE_API bool supportsVectorBatchForm(VOR::VectorBatchForm form);

/// Makes every later call of an SSE routine, on every thread, use `form` (for tests, benchmarks
/// and diagnosis).
/// @param form a form this machine supports
/// @throws VOR::ParameterException "supportsVectorBatchForm(form)" when it does not
VOR_CORE_API void useVectorBatchForm(VOR::VectorBatchForm form);

} // namespace VOR_private
