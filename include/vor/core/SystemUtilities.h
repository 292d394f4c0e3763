// Small system services: core count, rounding, powers of two, the host's address-lookup slot.
#pragma once

#include <vor/core/Export.h>

#include <cstddef>

namespace VOR {

/// The processor count from "NUMBER_OF_PROCESSORS" (atoi); 1 when unset, 0 or negative.
VOR_CORE_API int getNumberOfCores();

/// @name Rounding up to a multiple of `boundary`
/// With r = value % boundary: value when r is 0, otherwise value + boundary - r.
/// A zero boundary (pointer form: zero or negative) and a result that does not fit the type
/// throw ParameterException.
///@{
VOR_CORE_API std::size_t incrementToBoundaryPtr(std::size_t value, int boundary);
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
typedef void* (*KELGetAddressProc)(const char*, const char*, const char*);
/// Stores `proc` (null included), replacing the previous one.
VOR_CORE_API void SetKELGetAddressProc(KELGetAddressProc proc);
/// The last stored procedure; null before any.
VOR_CORE_API KELGetAddressProc GetKELGetAddressProc();
///@}

/// Does nothing observable; keeps the library's audit marker referenced.
VOR_CORE_API void VOR_Audit_NOP_DO_NOT_CALL();

} // namespace VOR
