// The instruction-set forms of the SSE batch routines (internal).
//
// VectorBatch.cpp holds the plain routines and chooses the form of the SSE routines at first
// use, as HalfBatch.cpp does for the half conversions. x86/ holds the SSE and AVX2 forms, arm/
// the NEON form, portable/ the scalar form that every build has; only the current processor's
// are built. Every form gives the SSE form's bits on every result that is not a NaN: the same
// lane arithmetic in single precision and the same order of sums. NormalizeFastSSE alone uses
// the processor's estimate, which differs between processors (the portable form computes
// 1 / sqrt(s) itself).
#pragma once

#include <vor/core/math/SmallVector.h>

namespace VOR {
namespace detail {

/// Threshold on w for homogenizing and on the squared length for NormalizeSSE.
constexpr float kBatchThreshold = 0x1p-23f;

/// One form of the four SSE routines. `rows` holds the matrix's 16 elements in row-major order.
struct BatchKernels {
    void (*normalize)(float4* first, const float4* last);
    void (*normalizeFast)(float4* first, const float4* last);
    void (*homogenize)(float4* first, const float4* last);
    void (*transform)(const float* rows, float4* first, const float4* last);
};

namespace sse {
extern const BatchKernels kKernels;
}
namespace avx2 {
/// Whole blocks of vectors go through the AVX2 code, the rest through the SSE form.
constexpr int kBlock = 8;
extern const BatchKernels kKernels;
} // namespace avx2
namespace neon {
extern const BatchKernels kKernels;
}
namespace portable {
extern const BatchKernels kKernels;
}

} // namespace detail
} // namespace VOR
