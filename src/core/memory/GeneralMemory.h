// How library code allocates: one way for each purpose, all through the host's hooks (internal).
//  - An object the library owns (the managers, locks, log streams): the tagged new-expression
//    `new (GENERAL_MEMORY, __FILE__, __LINE__) T(...)`, released by `VORDeleter<T>()(p)`; held
//    by a shared pointer, it is built with `VORDeleter<T>()` and `VORAllocator<T>()`. Missing
//    memory throws std::bad_alloc.
//  - A copy that reports missing memory as null (clone()): `detail::newTagged<T>` below.
//  - Polymorphic families deleted through a base pointer (exceptions, regions): their root class
//    holds VOR_GENERAL_MEMORY_OPERATORS, so `delete p` hands any of their objects back to
//    general memory, however it was made (new, tagged new, newTagged).
//  - Container storage: VORAllocator<T> (String, Vector, the maps); image buffers:
//    VOR_private::newAlignedMemory / deleteAlignedMemory; code: executableNew / executableDelete.
//  - Raw general memory whose lack the caller handles itself: VOR_private::allocateGeneral and
//    releaseGeneral, the path under all of the general forms above.
#pragma once

#include <vor/core/memory/VORMemoryPrivate.h>

#include <new>
#include <utility>

namespace VOR {
namespace detail {

// Builds a T in general memory tagged with `file` and `line`. Null when the allocation yields
// no memory; when the constructor throws, the memory is handed back first.
template <class T, class... Args>
T* newTagged(const char* file, int line, Args&&... args) {
    void* memory = VOR_private::allocateGeneral(sizeof(T), GENERAL_MEMORY, file, line);
    if (memory == nullptr) {
        return nullptr;
    }
    try {
        return ::new (memory) T(std::forward<Args>(args)...);
    } catch (...) {
        VOR_private::releaseGeneral(memory, GENERAL_MEMORY, file, line);
        throw;
    }
}

} // namespace detail
} // namespace VOR
