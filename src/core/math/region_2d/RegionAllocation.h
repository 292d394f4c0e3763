// How the region classes put their objects into general memory.
#pragma once

#include <vor/core/memory/VORMemory.h>

#include "core/memory/GeneralMemory.h"

#include <new>
#include <utility>

namespace VOR {
namespace region_detail {

/// Builds a T in general memory tagged with `file` and `line`. Null when the allocation yields
/// no memory; when the constructor throws, the memory is handed back first.
template <class T, class... Args>
T* newTagged(const char* file, int line, Args&&... args) {
    void* memory = detail::allocateGeneral(sizeof(T), GENERAL_MEMORY, file, line);
    if (memory == nullptr) {
        return nullptr;
    }
    try {
        return ::new (memory) T(std::forward<Args>(args)...);
    } catch (...) {
        detail::releaseGeneral(memory, GENERAL_MEMORY, file, line);
        throw;
    }
}

} // namespace region_detail
} // namespace VOR
