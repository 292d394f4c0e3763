#include <vor/core/math/Half.h>

namespace VOR {

namespace {

/// The binary32 bit pattern of the value of the half with bits h.
constexpr unsigned int floatBitsOfHalf(unsigned int h) {
    const unsigned int sign = (h & 0x8000u) << 16;
    int exponent = static_cast<int>((h >> 10) & 0x1fu);
    unsigned int significand = h & 0x3ffu;
    if (exponent == 0) {
        if (significand == 0) {
            return sign;
        }
        // A subnormal half is a normal float: shift the leading one up to the hidden bit.
        while ((significand & 0x400u) == 0) {
            significand <<= 1;
            --exponent;
        }
        ++exponent;
        significand &= 0x3ffu;
    } else if (exponent == 31) {
        // Infinities, and NaNs with their ten payload bits.
        return sign | 0x7f800000u | (significand << 13);
    }
    return sign | (static_cast<unsigned int>(exponent + (127 - 15)) << 23) | (significand << 13);
}

/// For the sign and 8-bit exponent E of a float: the half's sign and exponent bits where the
/// half exponent E - 112 is 1 to 29, else 0.
constexpr unsigned short halfExponentBits(unsigned int topNineBits) {
    const unsigned int sign = (topNineBits & 0x100u) << 7;
    const unsigned int exponent = topNineBits & 0xffu;
    if (exponent < 113 || exponent > 141) {
        return 0;
    }
    return static_cast<unsigned short>(sign | ((exponent - 112) << 10));
}

template <typename Table, typename Entry>
constexpr Table makeTable(Entry entry) {
    Table table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        table[i] = entry(static_cast<unsigned int>(i));
    }
    return table;
}

} // namespace

// Both tables are constant-initialized: they are computed by the compiler, not at load time.
const std::array<half::uif, 65536> half::aToFloat_ = makeTable<std::array<half::uif, 65536>>(
    [](unsigned int h) { return half::uif{floatBitsOfHalf(h)}; });
const std::array<unsigned short, 512> half::aELut_ =
    makeTable<std::array<unsigned short, 512>>(halfExponentBits);

short half::convert(int i) {
    const int s = (i >> 16) & 0x8000;
    int e = ((i >> 23) & 0xff) - (127 - 15);
    int m = i & 0x7fffff;

    if (e <= 0) {
        if (e < -10) {
            return 0; // below 2^-25: +0 whatever the sign
        }
        // A subnormal half (or the smallest normal one, when the rounding carries).
        m = (m | 0x800000) >> (1 - e);
        if (m & 0x1000) {
            m += 0x2000;
        }
        return static_cast<short>(s | (m >> 13));
    }

    if (e == 0xff - (127 - 15)) {
        if (m == 0) {
            return static_cast<short>(s | 0x7c00); // infinity
        }
        // A NaN keeps its ten highest payload bits and stays a NaN when those are all zero.
        m >>= 13;
        return static_cast<short>(s | 0x7c00 | m | (m == 0));
    }

    if (m & 0x1000) {
        m += 0x2000;
        if (m & 0x800000) {
            m = 0; // the rounding carried into the exponent
            e += 1;
        }
    }
    if (e > 30) {
        overflow();
        return static_cast<short>(s | 0x7c00);
    }
    return static_cast<short>(s | (e << 10) | (m >> 13));
}

float half::overflow() {
    // volatile: every squaring is really performed, so the overflow condition is raised.
    volatile float f = 1e10f;
    for (int i = 0; i < 10; ++i) {
        f = f * f;
    }
    return f;
}

} // namespace VOR
