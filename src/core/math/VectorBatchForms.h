// What the batch routines and the processor forms of their SSE routines share (internal).
//
// VectorBatch.cpp holds the plain routines; x86/, arm/ and portable/ the SSE routines, one of
// them built. Every form gives the SSE form's bits: the same lane arithmetic in single
// precision and the same order of sums.
#pragma once

namespace VOR {
namespace detail {

/// Threshold on w for homogenizing and on the squared length for NormalizeSSE.
constexpr float kBatchThreshold = 0x1p-23f;

} // namespace detail
} // namespace VOR
