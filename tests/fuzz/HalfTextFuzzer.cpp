// Fuzzes the text input of `half`: reading any text must leave the stream and the value as
// reading a float and converting it would, and the text form of every finite half must read
// back as the same half.
#include "FuzzSupport.h"

#include <vor/core/math/Half.h>

#include <cstdint>
#include <sstream>
#include <string>

using vor::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream asHalf(text);
    std::istringstream asFloat(text);
    VOR::half h;
    float f = 0.0f;
    asHalf >> h;
    asFloat >> f;
    check(asHalf.rdstate() == asFloat.rdstate(), "the stream state differs from a float's");
    check(h.bits() == VOR::half(f).bits(), "the value differs from the float's, converted");
    check(!asHalf || asHalf.tellg() == asFloat.tellg(), "a different amount of text was read");

    if (h.isFinite()) {
        std::ostringstream written;
        written << h;
        std::istringstream back(written.str());
        VOR::half read;
        back >> read;
        check(!back.fail() && read.bits() == h.bits(), "a finite half does not read back");
    }
    return 0;
}
