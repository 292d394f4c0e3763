#pragma once

#include <vor/core/memory/VORMemory.h>

#include <new>
#include <utility>

namespace VOR {
namespace region_detail {

/// Builds a T in memory from the general allocation path, tagged with `file` and `line`.
/// Null when the path yields no memory; memory of a constructor that throws goes back.
template <class T, class... Args>
T* newTagged(const char* file, int line, Args&&... args) {
    void* memory = ::operator new(sizeof(T), GENERAL_MEMORY, file, line);
    if (memory == nullptr) {
        return nullptr;
    }
    try {
        return ::new (memory) T(std::forward<Args>(args)...);
    } catch (...) {
        ::operator delete(memory, GENERAL_MEMORY, file, line);
        throw;
    }
}

} // namespace region_detail
} // namespace VOR
