// Processor identification is the same instruction on every x86-64 system.
#include "core/platform/Platform.h"

#include <cpuid.h>

namespace VOR {
namespace platform {

void cpuid(unsigned leaf, unsigned regs[4]) noexcept {
    __cpuid(leaf, regs[0], regs[1], regs[2], regs[3]);
}

} // namespace platform
} // namespace VOR
