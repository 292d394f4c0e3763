/*
 * Maps a colour space to its channel count or name through one table, range-checked before each
 * lookup.
 */
#include <vor/core/ColorSpace.h>

#include <ostream>

namespace VOR {

namespace {

struct ColorSpaceInfo {
    int nChannels;
    const char* pName;
};

// Indexed by the enumerator's value; NONE has no channel count.
constexpr ColorSpaceInfo kColorSpaces[] = {{4, "RGBA"},       {4, "CMYK"}, {3, "RGB"}, {3, "LAB"},
                                           {2, "GRAY_ALPHA"}, {1, "GRAY"}, {0, "NONE"}};

bool isEnumerator(ColorSpace space) {
    return space >= RGBA && space <= NONE;
}

} // namespace

int getNumChannels(ColorSpace space) {
    // NONE lies within the table's range, so it needs its own test; what is thrown is a string
    // literal, not a std::exception.
    if (!isEnumerator(space) || space == NONE) {
        throw "Invalid ColorSpace";
    }
    return kColorSpaces[space].nChannels;
}

std::ostream& operator<<(std::ostream& os, ColorSpace space) {
    if (isEnumerator(space)) {
        os << kColorSpaces[space].pName;
    }
    return os;
}

} // namespace VOR
