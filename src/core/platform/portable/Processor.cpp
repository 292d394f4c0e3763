// The processor services on processors other than x86-64. aarch64 needs no detection: NEON,
// which its forms use, is part of the architecture.
#include "core/platform/Platform.h"

namespace VOR {
namespace platform {

bool supportsSse2() noexcept {
    return true;
}

bool hasInvariantTicks() noexcept {
    return false;
}

unsigned long long invariantTicks() noexcept {
    return 0;
}

ProcessorFeatures processorFeatures() noexcept {
    return {false, false};
}

} // namespace platform
} // namespace VOR
