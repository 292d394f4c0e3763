/// @file
/// Memory types, the host's memory hooks and the tagged placement new/delete through which the
/// library allocates.
#pragma once

#include <vor/core/Export.h>

#include <cstddef>

namespace VOR {

/// What a block of memory is for; passed to the host's general hooks. Any other value is
/// passed on unchanged and treated like GENERAL_MEMORY by the default paths.
enum MemoryType : int {
    GENERAL_MEMORY = 0, ///< objects, container storage, exception copies
    IMAGE_MEMORY = 1    ///< image buffers from the aligned allocator
};

/// @name Host hook signatures
/// `file` and `line` tell where the request comes from (informational, e.g. for leak reports).
///@{

/// Returns `size` bytes for a block of `type`, or null when there is no memory. The block must
/// be aligned as `operator new` aligns, to `alignof(std::max_align_t)`: the library builds its
/// objects in it (code built without NDEBUG, and the library's sanitizer builds, end the
/// program with a message at a misaligned one).
typedef void* (*AllocationHook)(std::size_t size, MemoryType type, const char* file, int line);
/// Takes back a block of the allocation hook, with the type it was asked for.
typedef void (*DeallocationHook)(void* p, MemoryType type, const char* file, int line);
/// Returns `size` bytes that can be written and executed, or null.
typedef void* (*ExecutableAllocationHook)(std::size_t size, const char* file, int line);
/// Takes back a block of the executable allocation hook.
typedef void (*ExecutableDeallocationHook)(void* p, const char* file, int line);
/// Whether the `size` bytes at `p` are memory the caller may use.
typedef bool (*MemoryCheckHook)(const void* p, std::size_t size);
///@}

/// @name Hook setters
/// Allowed only while the library is not started, and each slot can be filled only once per
/// process; otherwise they throw InternalException and store nothing. A null argument is stored
/// as given and leaves its slot empty.
///@{

/// Installs the general allocation and deallocation hooks.
/// @throws InternalException when the library is started or the slots are filled already.
VOR_CORE_API void setAllocationDeallocationFunction(AllocationHook allocate,
                                                    DeallocationHook deallocate);
/// Installs the hooks for executable memory.
/// @throws InternalException when the library is started or the slots are filled already.
VOR_CORE_API void
setExecutableAllocationDeallocationFunction(ExecutableAllocationHook allocate,
                                            ExecutableDeallocationHook deallocate);
/// Installs the memory check.
/// @throws InternalException when the library is started or the slot is filled already.
VOR_CORE_API void setMemoryCheckFunction(MemoryCheckHook check);
///@}

} // namespace VOR

/// Allocates through the host's allocation hook when one is installed; otherwise through the
/// array `operator new[]` for IMAGE_MEMORY and the single-object `operator new` for any other type.
/// Use as `new (VOR::GENERAL_MEMORY, __FILE__, __LINE__) T(...)`.
VOR_CORE_API void* operator new(std::size_t size, VOR::MemoryType type, const char* file, int line);
/// Releases memory from the placement new above, with the same type; also the placement delete
/// that runs when a constructor throws.
VOR_CORE_API void operator delete(void* p, VOR::MemoryType type, const char* file,
                                  int line) noexcept;

/// Gives a polymorphic class family its class-level allocation functions, so that its objects
/// always live in the library's general memory: `new T(...)`, the tagged
/// `new (type, file, line) T(...)` and `delete p` through a base pointer all take the general
/// path (the hooks when installed, otherwise the single-object `operator new` and `delete`).
/// A tagged new keeps its source position but takes general memory whatever type it names,
/// because `delete` cannot know another type. The allocating forms throw `std::bad_alloc` when
/// no memory is given; plain placement `new (where) T` stays available. Written once, in the
/// root class of the family.
#define VOR_GENERAL_MEMORY_OPERATORS                                                               \
    static void* operator new(std::size_t size) {                                                  \
        return ::operator new(size, ::VOR::GENERAL_MEMORY, __FILE__, __LINE__);                    \
    }                                                                                              \
    static void* operator new(std::size_t size, ::VOR::MemoryType, const char* file, int line) {   \
        return ::operator new(size, ::VOR::GENERAL_MEMORY, file, line);                            \
    }                                                                                              \
    static void* operator new(std::size_t, void* where) noexcept {                                 \
        return where;                                                                              \
    }                                                                                              \
    static void operator delete(void* p) noexcept {                                                \
        ::operator delete(p, ::VOR::GENERAL_MEMORY, __FILE__, __LINE__);                           \
    }                                                                                              \
    static void operator delete(void* p, ::VOR::MemoryType, const char* file, int line) noexcept { \
        ::operator delete(p, ::VOR::GENERAL_MEMORY, file, line);                                   \
    }                                                                                              \
    static void operator delete(void*, void*) noexcept {}
