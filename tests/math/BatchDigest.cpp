// Compares the results of every batch routine and batch half conversion between two machines,
// for example x86-64 and aarch64 under qemu: run `write` on one and `compare` on the other with
// the file the first wrote. The inputs are the same everywhere (made from integers only):
// ordinary values, raw bit patterns and values around the thresholds, 2359296 vectors per
// routine; every one of the 2^32 floats (as a digest per 2^24 of them) and the 65536 halves.
// Usage: vor_core_batch_digest write|compare <file> [threads] [form]
// `compare` prints the counts per routine and exits with 0 when every result that is not a NaN
// has the same bits, NormalizeFastSSE excepted: its estimate may differ within its bound.
// `form` names the form of the SSE routines to force ("SSE", "AVX2", "NEON" or "portable"), so
// that one machine compares two of its forms: `write` with one, `compare` with the other.
#include <vor/core/math/HalfBatch.h>
#include <vor/core/math/VectorBatch.h>

#include "Threads.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace VOR;

/// Deterministic random bits on every machine (splitmix64).
struct Bits {
    std::uint64_t state;
    std::uint32_t next() {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
    }
};

float floatOf(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
std::uint32_t bitsOf(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

/// A float of either sign with a magnitude from 2^-20 to 2^21.
float ordinary(Bits& bits) {
    const std::uint32_t r = bits.next();
    const std::uint32_t exponent = 107 + (r >> 24) % 41;
    return floatOf((r & 0x80000000u) | (exponent << 23) | (bits.next() & 0x7fffffu));
}

/// Four floats made by `make`, in order (the order of a constructor's arguments is not fixed).
template <class Make>
float4 vectorOf(Make make) {
    float4 v;
    for (int c = 0; c < 4; ++c)
        v[c] = make();
    return v;
}

/// A float `ulps` units in the last place away from `value` (same sign).
float beside(float value, int ulps) {
    return floatOf(static_cast<std::uint32_t>(static_cast<std::int64_t>(bitsOf(value)) + ulps));
}

constexpr std::size_t kOrdinary = 1 << 20, kRaw = 1 << 20, kThreshold = 1 << 18;
constexpr std::size_t kVectors = kOrdinary + kRaw + kThreshold;

/// The vectors every routine gets: ordinary, raw bit patterns, then squared lengths and w
/// around 2^-23, each a few units in the last place away.
std::vector<float4> inputs() {
    Bits bits{1};
    std::vector<float4> v(kVectors);
    std::size_t i = 0;
    for (; i < kOrdinary; ++i)
        v[i] = vectorOf([&] { return ordinary(bits); });
    for (; i < kOrdinary + kRaw; ++i)
        v[i] = vectorOf([&] { return floatOf(bits.next()); });
    for (; i < kVectors; ++i) {
        const int ulps = static_cast<int>(bits.next() % 129) - 64;
        float4 r = vectorOf([&] { return ordinary(bits); });
        if (i % 2 == 0) { // squared length near 2^-23
            const double s = double(r[0]) * r[0] + double(r[1]) * r[1] + double(r[2]) * r[2] +
                             double(r[3]) * r[3];
            const double scale = std::sqrt(0x1p-23 / s);
            for (int c = 0; c < 4; ++c)
                r[c] = beside(static_cast<float>(r[c] * scale), ulps);
        } else { // w near 2^-23
            r[3] = beside(0x1p-23f, ulps);
        }
        v[i] = r;
    }
    return v;
}

/// A matrix of ordinary values for every 4096 vectors.
float4x4 matrixFor(std::size_t block) {
    Bits bits{1000 + block};
    float4x4 m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m(r, c) = ordinary(bits);
    return m;
}

struct Routine {
    const char* name;
    void (*run)(float4*, const float4*, std::size_t block);
    bool estimate; ///< may differ between processors within the estimate's bound
};

template <void (*F)(float4*, const float4*)>
void plain(float4* f, const float4* l, std::size_t) {
    F(f, l);
}
template <void (*F)(const float4x4&, float4*, const float4*)>
void transformed(float4* f, const float4* l, std::size_t block) {
    F(matrixFor(block), f, l);
}

const Routine kRoutines[] = {
    {"Normalize", plain<Normalize>, false},
    {"Homogenize", plain<Homogenize>, false},
    {"Transform", transformed<Transform>, false},
    {"NormalizeSSE", plain<NormalizeSSE>, false},
    {"NormalizeFastSSE", plain<NormalizeFastSSE>, true},
    {"HomogenizeSSE", plain<HomogenizeSSE>, false},
    {"TransformSSE", transformed<TransformSSE>, false},
};

/// The results of one routine on the inputs, 4096 vectors at a time.
std::vector<float4> results(const Routine& routine, const std::vector<float4>& in) {
    std::vector<float4> out = in;
    if (reinterpret_cast<std::uintptr_t>(out.data()) % 16 != 0) {
        std::fprintf(stderr, "the heap gave no 16-byte boundary\n");
        std::exit(2);
    }
    constexpr std::size_t kBlock = 4096;
    for (std::size_t first = 0; first < out.size(); first += kBlock)
        routine.run(out.data() + first, out.data() + std::min(out.size(), first + kBlock),
                    first / kBlock);
    return out;
}

constexpr std::size_t kDigests = 256; // one per 2^24 floats

/// FNV-1a over the half bits of convertToHalf of every float of each 2^24 range.
std::vector<std::uint64_t> halfDigests(unsigned threads) {
    std::vector<std::uint64_t> digests(kDigests);
    std::atomic<std::size_t> next{0};
    vor::test::onThreads(static_cast<int>(threads), [&](int) {
        std::vector<float> in(1 << 16);
        std::vector<half> out(in.size());
        for (std::size_t range; (range = next++) < kDigests;) {
            std::uint64_t hash = 0xcbf29ce484222325ull;
            for (std::uint32_t chunk = 0; chunk < 256; ++chunk) {
                for (std::uint32_t i = 0; i < in.size(); ++i)
                    in[i] = floatOf(static_cast<std::uint32_t>(range << 24 | chunk << 16 | i));
                convertToHalf(in.data(), out.data(), in.size());
                for (const half h : out)
                    hash = (hash ^ h.bits()) * 0x100000001b3ull;
            }
            digests[range] = hash;
        }
    });
    return digests;
}

std::vector<std::uint32_t> everyHalfAsFloatBits() {
    std::vector<half> in(65536);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i].setBits(static_cast<unsigned short>(i));
    std::vector<float> out(in.size());
    convertToFloat(in.data(), out.data(), in.size());
    std::vector<std::uint32_t> bits(out.size());
    std::memcpy(bits.data(), out.data(), out.size() * sizeof(float));
    return bits;
}

/// (x² + z²) + (y² + w²) in single precision, as the SSE forms sum it.
float squaredLength(const float4& v) {
    return (v[0] * v[0] + v[2] * v[2]) + (v[1] * v[1] + v[3] * v[3]);
}

/// Compares two results of one routine on `in`; returns whether they agree.
bool compare(const Routine& routine, const std::vector<float4>& in, const std::vector<float4>& mine,
             const std::vector<float4>& theirs) {
    std::uint64_t same = 0, bothNaN = 0, differ = 0, tinyResult = 0, subnormal = 0, other = 0;
    double worst = 0; // the largest relative difference of two normal results
    for (std::size_t v = 0; v < mine.size(); ++v) {
        const float s = squaredLength(in[v]);
        for (int c = 0; c < 4; ++c) {
            const float a = mine[v][c], b = theirs[v][c];
            if (bitsOf(a) == bitsOf(b)) {
                ++same;
            } else if (std::isnan(a) && std::isnan(b)) {
                ++bothNaN;
            } else {
                ++differ;
                if (!routine.estimate)
                    continue;
                if (std::isnormal(a) && std::isnormal(b))
                    worst = std::max(worst, std::abs(double(a) - double(b)) / std::abs(double(b)));
                else if (std::abs(a) < 0x1p-126f && std::abs(b) < 0x1p-126f)
                    ++tinyResult; // a subnormal product keeps fewer bits than the estimate has
                else if (s > 0 && s < 0x1p-126f)
                    ++subnormal; // x86 reads a subnormal operand of its estimate as 0
                else
                    ++other;
            }
        }
    }
    std::printf("%-17s %llu lanes: %llu identical, %llu NaN on both (payloads may differ), %llu "
                "differ",
                routine.name, static_cast<unsigned long long>(4 * mine.size()),
                static_cast<unsigned long long>(same), static_cast<unsigned long long>(bothNaN),
                static_cast<unsigned long long>(differ));
    // Each estimate is within 1.5 * 2^-12 of the true value, so they are within twice that.
    const bool agree =
        routine.estimate ? worst <= 3 * 0x1p-12 + 0x1p-23 && other == 0 : differ == 0;
    if (routine.estimate)
        std::printf(": normal ones by %.2f * 2^-12 at most; %llu subnormal or zero on both sides, "
                    "%llu with a subnormal squared length (infinite on one side), %llu other",
                    worst * 4096, static_cast<unsigned long long>(tinyResult),
                    static_cast<unsigned long long>(subnormal),
                    static_cast<unsigned long long>(other));
    std::printf("%s\n", agree ? "" : "  MISMATCH");
    return agree;
}

template <class T>
void put(std::FILE* file, const std::vector<T>& values) {
    std::fwrite(values.data(), sizeof(T), values.size(), file);
}
template <class T>
bool get(std::FILE* file, std::vector<T>& values) {
    return std::fread(values.data(), sizeof(T), values.size(), file) == values.size();
}

/// Makes the SSE routines use the form of that name; false when there is none or it cannot run.
bool forceForm(const std::string& name) {
    for (int i = 0; i < 4; ++i) {
        const auto form = static_cast<VectorBatchForm>(i);
        if (name == vectorBatchFormName(form) && VOR_private::supportsVectorBatchForm(form)) {
            VOR_private::useVectorBatchForm(form);
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 2 ? argv[1] : "";
    if (mode != "write" && mode != "compare") {
        std::fprintf(stderr, "usage: %s write|compare <file> [threads]\n", argv[0]);
        return 2;
    }
    const bool writing = mode == "write";
    const unsigned threads = argc > 3 ? static_cast<unsigned>(std::atoi(argv[3]))
                                      : std::max(1u, std::thread::hardware_concurrency());
    std::FILE* file = std::fopen(argv[2], writing ? "wb" : "rb");
    if (file == nullptr) {
        std::perror(argv[2]);
        return 2;
    }
    if (argc > 4 && !forceForm(argv[4])) {
        std::fprintf(stderr, "%s: not a form this machine runs\n", argv[4]);
        return 2;
    }
    std::printf("half batch form %s, vector batch form %s, SupportsSSE %d\n",
                halfBatchFormName(halfBatchForm()), vectorBatchFormName(vectorBatchForm()),
                SupportsSSE());
    bool agree = true;
    const std::vector<float4> in = inputs();
    for (const Routine& routine : kRoutines) {
        const std::vector<float4> mine = results(routine, in);
        std::vector<float4> theirs(mine.size());
        if (writing)
            put(file, mine);
        else if (!get(file, theirs))
            return std::fprintf(stderr, "%s: too short\n", argv[2]), 2;
        else
            agree = compare(routine, in, mine, theirs) && agree;
    }

    const std::vector<std::uint32_t> floats = everyHalfAsFloatBits();
    const std::vector<std::uint64_t> digests = halfDigests(threads);
    std::vector<std::uint32_t> theirFloats(floats.size());
    std::vector<std::uint64_t> theirDigests(digests.size());
    if (writing) {
        put(file, floats);
        put(file, digests);
        std::fclose(file);
        return 0;
    }
    if (!get(file, theirFloats) || !get(file, theirDigests))
        return std::fprintf(stderr, "%s: too short\n", argv[2]), 2;
    std::fclose(file);
    std::size_t floatsDiffer = 0, rangesDiffer = 0;
    for (std::size_t i = 0; i < floats.size(); ++i)
        floatsDiffer += floats[i] != theirFloats[i];
    for (std::size_t i = 0; i < digests.size(); ++i)
        rangesDiffer += digests[i] != theirDigests[i];
    std::printf("convertToFloat    65536 halves: %zu differ\n", floatsDiffer);
    std::printf("convertToHalf     2^32 floats: %zu of %zu ranges of 2^24 differ\n", rangesDiffer,
                digests.size());
    agree = agree && floatsDiffer == 0 && rangesDiffer == 0;
    std::printf("%s\n", agree ? "all results agree" : "RESULTS DIFFER");
    return agree ? 0 : 1;
}
