/// @file
/// Routines that rewrite whole ranges of float4 in place: normalizing, homogenizing and
/// transforming, each as a plain loop and as an SSE form that does a whole vector per step.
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
/// On aarch64 they are built with NEON, on other processors (and with VOR_SIMD off) as scalar
/// code; every form gives the x86 bits, NaN payloads and NormalizeFastSSE's estimate aside.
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

} // namespace VOR
