// Half conversions both ways, and the plain against the SSE forms of the batch routines.
#include <vor/core/math/Half.h>
#include <vor/core/math/VectorBatch.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using namespace VOR;

// Uses the index as the bit pattern, so all 65536 values of a 16-bit half occur once, including
// zeros, subnormals, infinities and NaNs.
std::vector<half> allHalves() {
    std::vector<half> halves(65536);
    for (std::size_t i = 0; i < halves.size(); ++i) {
        halves[i].setBits(static_cast<unsigned short>(i));
    }
    return halves;
}

/// Floats spread over [-range, range], all on the table path when range is below 65504.
std::vector<float> spreadFloats(float range) {
    std::vector<float> floats(4096);
    for (std::size_t i = 0; i < floats.size(); ++i) {
        // Steps of 0.37 radians vary sign and size between neighbours; sample 0 is exactly zero.
        floats[i] = range * std::sin(static_cast<float>(i) * 0.37f);
    }
    return floats;
}

void halfToFloat(benchmark::State& state) {
    const std::vector<half> halves = allHalves();
    for (auto _ : state) {
        for (half h : halves) {
            benchmark::DoNotOptimize(float(h));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(halves.size()));
}
BENCHMARK(halfToFloat);

void floatToHalf(benchmark::State& state) {
    // Arg 0: normal halves only (table path); arg 1: also tiny and huge values (general path).
    std::vector<float> floats = spreadFloats(1000.0f);
    if (state.range(0) == 1) {
        for (std::size_t i = 0; i < floats.size(); i += 4) {
            // Of every eight values, the first shrinks to at most 1e-6, below the smallest normal
            // half (about 6.1e-5), and the fifth is multiplied by 1e9, which takes nearly all of
            // them past 65504. The other six stay ordinary, so both kinds of input are mixed in
            // one run.
            floats[i] = i % 8 == 0 ? floats[i] * 1e-9f : floats[i] * 1e9f;
        }
    }
    for (auto _ : state) {
        for (float f : floats) {
            benchmark::DoNotOptimize(half(f).bits());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(floats.size()));
}
BENCHMARK(floatToHalf)->Arg(0)->Arg(1);

/// 1024 vectors on a 16-byte boundary.
struct Vectors {
    static constexpr std::size_t kCount = 1024;
    alignas(16) float4 data[kCount];

    Vectors() {
        for (std::size_t i = 0; i < kCount; ++i) {
            const float t = static_cast<float>(i);
            // The last component runs from 1 to 2.023, so no vector has zero length and none has a
            // zero w to divide by.
            data[i] = float4(std::sin(t), std::cos(t), t * 0.01f, 1.0f + t * 0.001f);
        }
    }
    float4* begin() { return data; }
    const float4* end() const { return data + kCount; }
};

// The routine is a template argument, so the plain and SSE forms run through the same loop on the
// same data. Passes work in place: from the second on, the input is the previous pass's output.
template <void (*Routine)(float4*, const float4*)>
void rangeRoutine(benchmark::State& state) {
    Vectors vectors;
    for (auto _ : state) {
        Routine(vectors.begin(), vectors.end());
        // Makes the compiler treat the stored vectors as read, so the writes cannot be dropped.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Vectors::kCount));
}
BENCHMARK_TEMPLATE(rangeRoutine, Normalize);
BENCHMARK_TEMPLATE(rangeRoutine, NormalizeSSE);
BENCHMARK_TEMPLATE(rangeRoutine, NormalizeFastSSE);
BENCHMARK_TEMPLATE(rangeRoutine, Homogenize);
BENCHMARK_TEMPLATE(rangeRoutine, HomogenizeSSE);

template <void (*Routine)(const float4x4&, float4*, const float4*)>
void transformRoutine(benchmark::State& state) {
    // A rotation about z keeps the values bounded over many passes.
    float4x4 rotation;
    // Cosine and sine of 0.1 radians give this 2x2 block determinant 1. A matrix that scaled would
    // drive the values towards infinity or zero over many passes and change what is timed.
    rotation(0, 0) = rotation(1, 1) = std::cos(0.1f);
    rotation(0, 1) = -std::sin(0.1f);
    rotation(1, 0) = std::sin(0.1f);
    Vectors vectors;
    for (auto _ : state) {
        Routine(rotation, vectors.begin(), vectors.end());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Vectors::kCount));
}
BENCHMARK_TEMPLATE(transformRoutine, Transform);
BENCHMARK_TEMPLATE(transformRoutine, TransformSSE);

} // namespace
