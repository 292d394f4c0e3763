// The general allocation path behind the placement new/delete, for library code that must see
// a hook's null result (a new-expression may not).
#pragma once

#include <vor/core/memory/VORMemory.h>

#include <cstddef>

namespace VOR {
namespace detail {

// The allocation hook's result, null included, when one is installed; otherwise operator new[]
// for IMAGE_MEMORY and operator new for any other type.
void* allocateGeneral(std::size_t size, MemoryType type, const char* file, int line);
// The deallocation hook when installed; otherwise the delete form matching allocateGeneral.
void releaseGeneral(void* p, MemoryType type, const char* file, int line) noexcept;

} // namespace detail
} // namespace VOR
