#include <vor/core/memory/VORMemory.h>

#include <vor/core/CoreLibrary.h>
#include <vor/core/exceptions/Checks.h>
#include <vor/core/memory/VORMemoryPrivate.h>

#include <cstddef>
#include <new>

namespace VOR {

// Hooks may be installed only before the library starts, and each slot only once: memory
// obtained under one set of hooks must be released under the same set. The checks compare with
// NULL, not nullptr, because their text is the message: "VOR_private::allocationFunction == NULL".

void setAllocationDeallocationFunction(AllocationHook allocate, DeallocationHook deallocate) {
    VOR_CHECK_INTERNAL(!Core::Library::isInitialized());
    VOR_CHECK_INTERNAL(VOR_private::allocationFunction == NULL);
    VOR_CHECK_INTERNAL(VOR_private::deallocationFunction == NULL);
    VOR_private::allocationFunction = allocate;
    VOR_private::deallocationFunction = deallocate;
}

void setExecutableAllocationDeallocationFunction(ExecutableAllocationHook allocate,
                                                 ExecutableDeallocationHook deallocate) {
    VOR_CHECK_INTERNAL(!Core::Library::isInitialized());
    VOR_CHECK_INTERNAL(VOR_private::executableAllocationFunction == NULL);
    VOR_CHECK_INTERNAL(VOR_private::executableDeallocationFunction == NULL);
    VOR_private::executableAllocationFunction = allocate;
    VOR_private::executableDeallocationFunction = deallocate;
}

void setMemoryCheckFunction(MemoryCheckHook check) {
    VOR_CHECK_INTERNAL(!Core::Library::isInitialized());
    VOR_CHECK_INTERNAL(VOR_private::memoryCheckFunction == NULL);
    VOR_private::memoryCheckFunction = check;
}

} // namespace VOR

// A new-expression constructs at whatever address its allocation function returns, so a hook
// that yields no memory becomes std::bad_alloc here.
void* operator new(std::size_t size, VOR::MemoryType type, const char* file, int line) {
    void* p = VOR_private::allocateGeneral(size, type, file, line);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}

void operator delete(void* p, VOR::MemoryType type, const char* file, int line) noexcept {
    VOR_private::releaseGeneral(p, type, file, line);
}
