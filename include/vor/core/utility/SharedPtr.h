/// @file
/// Deleters for smart pointers to memory from the library's memory services.
#pragma once

#include <vor/core/memory/VORMemoryPrivate.h>

#include <type_traits>

namespace VOR {

/// Releases an aligned IMAGE_MEMORY block; pairs with newAlignedMemory(IMAGE_MEMORY, ...).
struct VORImageAlignedDeleter {
    /// Releases the block; null does nothing.
    void operator()(void* p) const { VOR_private::deleteAlignedMemory(IMAGE_MEMORY, p); }
};

/// Does nothing: for shared pointers to objects they do not own.
struct NullDeleter {
    /// Does nothing.
    void operator()(const void*) const noexcept {}
};

/// Destroys and releases an object made with `new (GENERAL_MEMORY, ...) T`. Build shared
/// pointers as `boost::shared_ptr<T>(p, VORDeleter<T>(), VORAllocator<T>())` so that the control
/// block goes through the hooks as well.
template <class T>
struct VORDeleter {
    /// Destroys `*p` and gives its memory back through the deallocation hook as GENERAL_MEMORY
    /// (or to the global operator delete when there is none); null does nothing.
    void operator()(T* p) const {
        if (p == nullptr) {
            return;
        }
        p->~T();
        void* memory = const_cast<void*>(static_cast<const volatile void*>(p));
        VOR_private::releaseGeneral(memory, GENERAL_MEMORY, __FILE__, __LINE__);
    }
};

} // namespace VOR
