// The one way every exception class copies itself onto the heap.
#pragma once

#include <vor/core/exceptions/ExceptionBase.h>
#include <vor/core/memory/VORMemory.h>

#include "core/memory/GeneralMemory.h"

#include <new>

namespace VOR {

// Copies `original` into general memory tagged with `file` and `line`. Returns null when the
// allocation yields no memory; when the copy throws, the memory is handed back first.
template <class E>
ExceptionBase* cloneException(const E& original, const char* file, int line) {
    void* memory = detail::allocateGeneral(sizeof(E), GENERAL_MEMORY, file, line);
    if (memory == nullptr) {
        return nullptr;
    }
    try {
        return ::new (memory) E(original);
    } catch (...) {
        detail::releaseGeneral(memory, GENERAL_MEMORY, file, line);
        throw;
    }
}

} // namespace VOR
