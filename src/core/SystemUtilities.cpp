#include <vor/core/SystemUtilities.h>

#include <vor/core/exceptions/Checks.h>

#include "core/platform/Platform.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

namespace VOR {

namespace {

// Read by the audit function; a constant, so it is never null.
const char* const kAuditMarker = "vor_core audit marker";

KELGetAddressProc kelGetAddressProc = nullptr;

} // namespace

int getNumberOfCores() {
    // Where the variable is set it wins, so that a host can still choose the count.
    const char* text = std::getenv("NUMBER_OF_PROCESSORS");
    const int cores = text == nullptr ? platform::availableProcessors() : std::atoi(text);
    return cores > 0 ? cores : 1;
}

std::size_t incrementToBoundaryPtr(std::size_t value, int boundary) {
    VOR_CHECK_PARAMETER(boundary > 0);
    const std::size_t step = static_cast<std::size_t>(boundary);
    const std::size_t remainder = value % step;
    if (remainder == 0) {
        return value;
    }
    const std::size_t increment = step - remainder;
    VOR_CHECK_PARAMETER(value <= SIZE_MAX - increment);
    return value + increment;
}

int incrementToBoundary(int value, int boundary) {
    VOR_CHECK_PARAMETER(boundary != 0);
    // Every value is a multiple of -1, and INT_MIN % -1 overflows.
    const int remainder = boundary == -1 ? 0 : value % boundary;
    if (remainder == 0) {
        return value;
    }
    const long long rounded = static_cast<long long>(value) + boundary - remainder;
    VOR_CHECK_PARAMETER(rounded >= INT_MIN && rounded <= INT_MAX);
    return static_cast<int>(rounded);
}

bool isPowerOfTwo(unsigned int value) {
    return (value & (value - 1)) == 0;
}

unsigned int nextPowerOfTwo(unsigned int value) {
    if (value == 0) {
        return 0;
    }
    unsigned int x = value - 1;
    x |= x >> 1;
    x |= x >> 2;
    x |= x >> 4;
    x |= x >> 8;
    x |= x >> 16;
    return x + 1;
}

void SetKELGetAddressProc(KELGetAddressProc proc) {
    kelGetAddressProc = proc;
}

KELGetAddressProc GetKELGetAddressProc() {
    return kelGetAddressProc;
}

void VOR_Audit_NOP_DO_NOT_CALL() {
    if (kAuditMarker == nullptr) {
        std::exit(-1);
    }
}

} // namespace VOR
