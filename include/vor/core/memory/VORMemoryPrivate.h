/// @file
/// Memory services meant for the framework's own modules: the hook slots, aligned and executable
/// memory, and the memory check.
#pragma once

#include <vor/core/Export.h>
#include <vor/core/memory/VORMemory.h>

#include <cstddef>
#include <cstdint>
#include <new>

namespace VOR_private {

/// @name Hook slots
/// Null at load time; filled only through the setters of VORMemory.h, which the host calls
/// before it starts the library and before any other thread uses it. After that they are only
/// read, so every allocation reads them without a lock.
///@{

/// The host's general allocation hook, or null. Each block it returns must be aligned to
/// kHookAlignment.
extern VOR_CORE_API VOR::AllocationHook allocationFunction;
/// The host's general deallocation hook, or null.
extern VOR_CORE_API VOR::DeallocationHook deallocationFunction;
/// The host's allocation hook for executable memory, or null.
extern VOR_CORE_API VOR::ExecutableAllocationHook executableAllocationFunction;
/// The host's deallocation hook for executable memory, or null.
extern VOR_CORE_API VOR::ExecutableDeallocationHook executableDeallocationFunction;
/// The host's memory check, or null.
extern VOR_CORE_API VOR::MemoryCheckHook memoryCheckFunction;
///@}

/// @name Alignment of the hook's blocks
///@{

/// The alignment every block of the general allocation hook must have: that of
/// std::max_align_t, as `operator new` gives, so that the library can build any object in it.
constexpr std::size_t kHookAlignment = alignof(std::max_align_t);
/// Whether `p` has the alignment kHookAlignment; null has it.
inline bool isHookAligned(const void* p) noexcept {
    return reinterpret_cast<std::uintptr_t>(p) % kHookAlignment == 0;
}
/// Ends the program with a message on standard error when `p` lacks that alignment.
/// allocateGeneral calls it on the allocation hook's blocks in the builds it names.
VOR_CORE_API void checkHookAlignment(const void* p) noexcept;
///@}

/// @name General allocation
/// The one path of every general allocation and release: the placement new and delete,
/// aligned memory, VORAllocator and VORDeleter all come here. Inline, so that a module's
/// containers take the default path with one test of the slot and no call into the library.
///@{

/// `size` bytes of `type` from the allocation hook when one is installed, its null result
/// included; otherwise from `operator new[]` for IMAGE_MEMORY and `operator new` for any other
/// type. A hook's block without the alignment kHookAlignment ends the program with a message
/// (checkHookAlignment) where the calling code is built without NDEBUG, and in the library's
/// sanitizer builds.
inline void* allocateGeneral(std::size_t size, VOR::MemoryType type, const char* file, int line) {
    if (allocationFunction == nullptr)
        return type == VOR::IMAGE_MEMORY ? ::operator new[](size) : ::operator new(size);
    void* const p = allocationFunction(size, type, file, line);
#if !defined(NDEBUG) || defined(VOR_ASSERTIONS)
    checkHookAlignment(p);
#endif
    return p;
}
/// Gives back a block of allocateGeneral with the type it was asked for: to the deallocation
/// hook when one is installed, otherwise to the delete form matching allocateGeneral's.
inline void releaseGeneral(void* p, VOR::MemoryType type, const char* file, int line) noexcept {
    if (deallocationFunction != nullptr)
        deallocationFunction(p, type, file, line);
    else if (type == VOR::IMAGE_MEMORY)
        ::operator delete[](p);
    else
        ::operator delete(p);
}
///@}

/// @name Aligned memory
///@{

/// `size` bytes starting at a multiple of `alignment`, inside one raw block of
/// `size + alignment + 8` bytes whose start is stored in the 8 bytes below the result.
/// IMAGE_MEMORY comes from the hook or `operator new[]`, anything else from the hook as
/// GENERAL_MEMORY or `operator new`. Returns null when the hook yields no memory; throws
/// ParameterException for an alignment of zero or below, std::bad_alloc for a size that cannot
/// be represented.
VOR_CORE_API void* newAlignedMemory(VOR::MemoryType type, std::size_t size, int alignment);
/// Releases a block from newAlignedMemory allocated with the same `type`; null does nothing.
VOR_CORE_API void deleteAlignedMemory(VOR::MemoryType type, void* p);
///@}

/// The host's memory check when installed, otherwise true.
VOR_CORE_API bool checkMemoryLegal(const void* p, std::size_t size);

/// @name Executable memory
///@{

/// Memory that can be written and executed: the host's hook when installed, otherwise fresh
/// committed pages from the operating system (null when it has none).
VOR_CORE_API void* executableNew(std::size_t size, const char* file, int line);
/// Releases the whole region returned by executableNew.
VOR_CORE_API void executableDelete(void* p, const char* file, int line);
/// Call after writing machine code into executable memory and before running it: aarch64
/// fetches instructions through a cache of its own that does not see the data just written.
/// It does nothing on x86-64, where the processor keeps both in step itself.
/// @param p    the first byte written
/// @param size how many bytes were written
VOR_CORE_API void executableFlush(void* p, std::size_t size);
///@}

} // namespace VOR_private
