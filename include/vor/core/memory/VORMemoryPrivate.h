/// @file
/// Memory services meant for the framework's own modules: the hook slots, aligned and executable
/// memory, and the memory check.
#pragma once

#include <vor/core/Export.h>
#include <vor/core/memory/VORMemory.h>

#include <cstddef>
#include <cstdint>

namespace VOR_private {

/// @name Hook slots
/// Null at load time; filled only through the setters of VORMemory.h, read without a lock.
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
/// Ends the program with a message on standard error when `p` lacks that alignment. Debug
/// builds and the library's sanitizer builds call it on every block the allocation hook
/// returns.
VOR_CORE_API void checkHookAlignment(const void* p) noexcept;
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
