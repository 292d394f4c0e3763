/*
 * Holds the hook slots and the routines that use them for aligned blocks, executable memory and
 * memory checks. An aligned block is carved out of a larger raw block, whose address is kept in
 * the eight bytes before the returned pointer, so the release needs no size or alignment.
 */
#include <vor/core/memory/VORMemoryPrivate.h>

#include <vor/core/SystemUtilities.h>
#include <vor/core/exceptions/Checks.h>

#include "core/platform/Platform.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace VOR_private {

VOR::AllocationHook allocationFunction = nullptr;
VOR::DeallocationHook deallocationFunction = nullptr;
// Install both executable hooks or neither: allocation and release each test only their own slot,
// so a lone hook would mix its blocks with the platform's.
VOR::ExecutableAllocationHook executableAllocationFunction = nullptr;
VOR::ExecutableDeallocationHook executableDeallocationFunction = nullptr;
VOR::MemoryCheckHook memoryCheckFunction = nullptr;

// An exception would take its text's memory from the same hook: report and stop right here.
void checkHookAlignment(const void* p) noexcept {
    if (isHookAligned(p))
        return;
    std::fprintf(stderr,
                 "%s:%d: the allocation hook returned %p, which is not aligned to %zu bytes "
                 "(alignof(std::max_align_t))\n",
                 __FILE__, __LINE__, p, kHookAlignment);
    std::abort();
}

} // namespace VOR_private

namespace VOR {
namespace {

// An aligned block: [gap][back pointer to the raw block][user area at a multiple of alignment].
constexpr std::size_t kBackPointerSize = sizeof(void*);
static_assert(kBackPointerSize == 8, "the aligned block layout stores an 8-byte back pointer");

bool isAligned(const void* p, int alignment) {
    return reinterpret_cast<std::uintptr_t>(p) % static_cast<std::uintptr_t>(alignment) == 0;
}

// The aligned allocator knows only two kinds of raw block: image memory and general memory.
MemoryType rawBlockType(MemoryType type) {
    // Allocation and release both map the type through here, so a raw block goes back under the
    // type it was taken with.
    return type == IMAGE_MEMORY ? IMAGE_MEMORY : GENERAL_MEMORY;
}

} // namespace
} // namespace VOR

namespace VOR_private {

using namespace VOR;

// With size 100, alignment 16 and a raw block at 0x1000, 124 bytes are requested, 0x1008 is
// rounded up to 0x1010 and the raw address is stored at 0x1008.
void* newAlignedMemory(MemoryType type, std::size_t size, int alignment) {
    VOR_CHECK_PARAMETER(alignment > 0);
    const std::size_t padding = static_cast<std::size_t>(alignment) + kBackPointerSize;
    // Without this test the sum could wrap around and yield a block far too small.
    if (size > std::numeric_limits<std::size_t>::max() - padding) {
        throw std::bad_alloc();
    }
    const MemoryType blockType = rawBlockType(type);
    unsigned char* raw =
        static_cast<unsigned char*>(allocateGeneral(size + padding, blockType, __FILE__, __LINE__));
    // A lack of memory comes back as null here, whereas an impossible size throws.
    if (raw == nullptr) {
        return nullptr;
    }
    const std::size_t userAddress =
        incrementToBoundaryPtr(reinterpret_cast<std::uintptr_t>(raw + kBackPointerSize), alignment);
    unsigned char* resultP = raw + (userAddress - reinterpret_cast<std::uintptr_t>(raw));
    // Copied bytewise because an alignment below 8 can leave this slot misaligned for a pointer.
    std::memcpy(resultP - kBackPointerSize, &raw, kBackPointerSize);
    if (!VOR::isAligned(resultP, alignment)) {
        // The caller never receives the pointer, so the raw block must be released before
        // throwing.
        releaseGeneral(raw, blockType, __FILE__, __LINE__);
        throw InternalException(__FILE__, __LINE__, "VOR::isAligned( resultP, alignment )");
    }
    return resultP;
}

void deleteAlignedMemory(MemoryType type, void* p) {
    if (p == nullptr) {
        return;
    }
    void* raw;
    std::memcpy(&raw, static_cast<unsigned char*>(p) - kBackPointerSize, kBackPointerSize);
    releaseGeneral(raw, rawBlockType(type), __FILE__, __LINE__);
}

bool checkMemoryLegal(const void* p, std::size_t size) {
    // With no hook installed, every range counts as legal, even a null pointer.
    return memoryCheckFunction == nullptr || memoryCheckFunction(p, size);
}

void* executableNew(std::size_t size, const char* file, int line) {
    if (executableAllocationFunction != nullptr) {
        return executableAllocationFunction(size, file, line);
    }
    return platform::allocateExecutable(size);
}

void executableDelete(void* p, const char* file, int line) {
    if (executableDeallocationFunction != nullptr) {
        executableDeallocationFunction(p, file, line);
    } else {
        platform::releaseExecutable(p);
    }
}

void executableFlush(void* p, std::size_t size) {
    platform::flushInstructionCache(p, size);
}

} // namespace VOR_private
