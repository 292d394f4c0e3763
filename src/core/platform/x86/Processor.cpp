// The processor services on x86-64: identification (CPUID), the operating system's saved
// register state (XGETBV) and the time-stamp counter, the same instructions on every system.
#include "core/platform/Platform.h"

#include <cpuid.h>
#include <x86intrin.h>

namespace VOR {
namespace platform {

namespace {

/// Whether the operating system saves the XMM and YMM registers (XCR0 bits 1 and 2); only to be
/// asked when the processor reports OSXSAVE, else the instruction faults.
bool osSavesYmmState() noexcept {
    unsigned low, high;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (low & 0x6u) == 0x6u;
}

} // namespace

void cpuid(unsigned leaf, unsigned regs[4]) noexcept {
    __cpuid(leaf, regs[0], regs[1], regs[2], regs[3]);
}

bool supportsSse2() noexcept {
    unsigned regs[4];
    cpuid(1, regs);
    return (regs[3] >> 26) & 1u;
}

bool hasInvariantTicks() noexcept {
    unsigned regs[4];
    cpuid(0x80000000u, regs);
    if (regs[0] < 0x80000007u)
        return false;
    cpuid(0x80000007u, regs);
    return (regs[3] >> 8) & 1u;
}

unsigned long long invariantTicks() noexcept {
    return __rdtsc();
}

ProcessorFeatures processorFeatures() noexcept {
    unsigned regs[4];
    cpuid(0, regs);
    const unsigned highestLeaf = regs[0];
    cpuid(1, regs);
    const unsigned leaf1Ecx = regs[2];
    constexpr unsigned kOsxsave = 1u << 27, kAvx = 1u << 28, kF16c = 1u << 29;
    // Without saved YMM state no VEX-encoded instruction may run, F16C's included.
    if ((leaf1Ecx & (kOsxsave | kAvx)) != (kOsxsave | kAvx) || !osSavesYmmState()) {
        return {false, false};
    }
    bool avx2 = false;
    if (highestLeaf >= 7) {
        __cpuid_count(7, 0, regs[0], regs[1], regs[2], regs[3]);
        avx2 = (regs[1] >> 5) & 1u;
    }
    return {avx2, (leaf1Ecx & kF16c) != 0};
}

} // namespace platform
} // namespace VOR
