// Half conversions side by side: vor_core's batch forms, the scalar loops, Imath's half loops
// and the processor's F16C instructions (a speed reference only: they round halfway cases to
// even), on a row of 4096 values in cache and on 16M values out of cache, where memcpy of the
// same number of bytes read plus written is the bandwidth reference.
#include <vor/core/math/Half.h>
#include <vor/core/math/HalfBatch.h>

#ifdef VOR_BENCH_HAVE_IMATH
#include <Imath/half.h>
#endif

#include <benchmark/benchmark.h>

#include <immintrin.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kInCache = 4096;
constexpr std::size_t kOutOfCache = std::size_t(16) << 20;

/// A row of image-like values (magnitudes up to 1000, all normal halves) in both formats, and
/// room for the results.
struct Row {
    explicit Row(std::size_t n) : floats(n), halves(n), floatsOut(n), halvesOut(n) {
        for (std::size_t i = 0; i < n; ++i) {
            floats[i] = 1000.0f * std::sin(0.37f * static_cast<float>(i % 65521));
        }
        VOR::convertToHalf(floats.data(), halves.data(), n);
    }
    std::vector<float> floats;
    std::vector<VOR::half> halves;
    std::vector<float> floatsOut;
    std::vector<VOR::half> halvesOut;
};

Row& rowOf(std::size_t n) {
    static Row small(kInCache);
    static Row large(kOutOfCache);
    return n == kInCache ? small : large;
}

/// Runs convert(row) per iteration; values and bytes (read plus written) are counted.
template <typename Convert>
void run(benchmark::State& state, std::size_t n, Convert convert) {
    Row& row = rowOf(n);
    for (auto _ : state) {
        convert(row, n);
        benchmark::ClobberMemory();
    }
    const auto items = static_cast<std::int64_t>(state.iterations() * n);
    state.SetItemsProcessed(items);
    state.SetBytesProcessed(items * static_cast<std::int64_t>(sizeof(float) + sizeof(VOR::half)));
}

/// @name The sides of each row: what one iteration converts
void vorToFloat(Row& r, std::size_t n) {
    VOR::convertToFloat(r.halves.data(), r.floatsOut.data(), n);
}
void vorToHalf(Row& r, std::size_t n) {
    VOR::convertToHalf(r.floats.data(), r.halvesOut.data(), n);
}
void scalarToFloat(Row& r, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        r.floatsOut[i] = r.halves[i];
    }
}
void scalarToHalf(Row& r, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        r.halvesOut[i] = r.floats[i];
    }
}
#ifdef VOR_BENCH_HAVE_IMATH
// Imath's half has the same 16-bit layout.
static_assert(sizeof(Imath::half) == sizeof(VOR::half));
void imathToFloat(Row& r, std::size_t n) {
    const auto* in = reinterpret_cast<const Imath::half*>(r.halves.data());
    for (std::size_t i = 0; i < n; ++i) {
        r.floatsOut[i] = in[i];
    }
}
void imathToHalf(Row& r, std::size_t n) {
    auto* out = reinterpret_cast<Imath::half*>(r.halvesOut.data());
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = r.floats[i];
    }
}
#endif
__attribute__((target("avx2,f16c"))) void f16cToFloat(Row& r, std::size_t n) {
    for (std::size_t i = 0; i < n; i += 8) {
        const __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&r.halves[i]));
        _mm256_storeu_ps(&r.floatsOut[i], _mm256_cvtph_ps(h));
    }
}
__attribute__((target("avx2,f16c"))) void f16cToHalf(Row& r, std::size_t n) {
    for (std::size_t i = 0; i < n; i += 8) {
        const __m128i h = _mm256_cvtps_ph(_mm256_loadu_ps(&r.floats[i]), _MM_FROUND_TO_NEAREST_INT);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&r.halvesOut[i]), h);
    }
}
/// The bytes one conversion reads plus writes, read and written once by memcpy.
void memcpySameBytes(Row& r, std::size_t n) {
    std::memcpy(r.floatsOut.data(), r.floats.data(), n * (sizeof(float) + sizeof(VOR::half)) / 2);
}

using Side = void (*)(Row&, std::size_t);
struct SideCase {
    const char* name;
    Side toFloat;
    Side toHalf;
};

const SideCase kSides[] = {
    {"vor_core", vorToFloat, vorToHalf},
    {"scalar", scalarToFloat, scalarToHalf},
#ifdef VOR_BENCH_HAVE_IMATH
    {"Imath", imathToFloat, imathToHalf},
#endif
    {"F16C", f16cToFloat, f16cToHalf},
};

void add(const std::string& name, Side side, std::size_t n) {
    benchmark::RegisterBenchmark(name.c_str(),
                                 [side, n](benchmark::State& state) { run(state, n, side); });
}

} // namespace

// Registered in one place so that the rows keep their order.
const int registeredHalfRows = [] {
    const bool f16c = VOR_private::supportsHalfBatchForm(VOR::HalfBatchForm::AVX2_F16C);
    struct RowCase {
        const char* name;
        std::size_t n;
        bool toFloat;
    };
    const RowCase rows[] = {{"H1_halfToFloat4096", kInCache, true},
                            {"H2_floatToHalf4096", kInCache, false},
                            {"H3_halfToFloat16M", kOutOfCache, true},
                            {"H4_floatToHalf16M", kOutOfCache, false}};
    for (const RowCase& row : rows) {
        for (const SideCase& side : kSides) {
            if (side.toFloat != f16cToFloat || f16c) {
                add(std::string(row.name) + "/" + side.name,
                    row.toFloat ? side.toFloat : side.toHalf, row.n);
            }
        }
        if (row.n == kOutOfCache) {
            add(std::string(row.name) + "/memcpy", memcpySameBytes, row.n);
        }
    }
    return 0;
}();
