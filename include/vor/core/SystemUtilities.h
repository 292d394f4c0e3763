/// @file
/// Small system services: core count, rounding, powers of two, the host's address-lookup slot.
#pragma once

#include <vor/core/Export.h>

#include <cstddef>

namespace VOR {

/// The processor count from "NUMBER_OF_PROCESSORS" (atoi); 1 when it is 0 or negative. Where
/// the variable is unset: on Linux the processors the calling thread may run on (its CPU
/// affinity, as `nproc` counts them), on Windows (which always sets it) 1.
VOR_CORE_API int getNumberOfCores();

/// @name Rounding up to a multiple of `boundary`
/// With r = value % boundary: value when r is 0, otherwise value + boundary - r.
/// A zero boundary (pointer form: zero or negative) and a result that does not fit the type
/// throw ParameterException.
///@{

/// `value` rounded up to a multiple of `boundary`, in unsigned 64-bit arithmetic (the rule of the
/// aligned allocator).
/// @throws ParameterException "boundary > 0" for a boundary of zero or below, and
///         "value <= SIZE_MAX - increment" when the result does not fit.
VOR_CORE_API std::size_t incrementToBoundaryPtr(std::size_t value, int boundary);
/// `value` rounded up to a multiple of `boundary`; r takes the sign of `value`.
/// @throws ParameterException "boundary != 0" for a zero boundary, and when the result does
///         not fit an int.
VOR_CORE_API int incrementToBoundary(int value, int boundary);
///@}

/// @name Powers of two
///@{

/// True when value has at most one bit set (0 counts as a power of two).
VOR_CORE_API bool isPowerOfTwo(unsigned int value);
/// The smallest power of two not below `value`; 0 for 0 and for values above 2^31.
VOR_CORE_API unsigned int nextPowerOfTwo(unsigned int value);
///@}

/// @name The host's address-lookup procedure
/// Held for the framework's other modules; the library never calls it.
///@{

/// The host's procedure: an address for three texts whose meaning the framework's modules and
/// the host agree on.
typedef void* (*KELGetAddressProc)(const char*, const char*, const char*);
/// Stores `proc` (null included), replacing the previous one.
VOR_CORE_API void SetKELGetAddressProc(KELGetAddressProc proc);
/// The last stored procedure; null before any.
VOR_CORE_API KELGetAddressProc GetKELGetAddressProc();
///@}

/// Does nothing observable; keeps the library's audit marker referenced.
VOR_CORE_API void VOR_Audit_NOP_DO_NOT_CALL();

} // namespace VOR
