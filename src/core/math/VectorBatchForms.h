// What the plain batch routines (VectorBatch.cpp) and the processor forms of the SSE routines
// (x86/, arm/ and portable/, one of them built) share. Every form gives the SSE form's bits:
// the same lane arithmetic in single precision and the same order of sums.
#pragma once

namespace VOR {
namespace detail {

/// Threshold on w for homogenizing and on the squared length for NormalizeSSE.
constexpr float kBatchThreshold = 0x1p-23f;

} // namespace detail
} // namespace VOR
