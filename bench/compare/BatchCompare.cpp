// The batch routines over arrays of float4 against Eigen's fixed-size 4-vectors doing the same
// work on the same data.
#include <vor/core/math/SmallVector.h>
#include <vor/core/math/SquareMatrix.h>
#include <vor/core/math/VectorBatch.h>

#include <benchmark/benchmark.h>

#ifdef VOR_BENCH_HAVE_EIGEN
#include <Eigen/Dense>
#endif

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

using VOR::float4;
using VOR::float4x4;

// One count sizes the arrays, the Eigen maps and the reported items alike, so the figures on both
// sides of a row stay comparable.
constexpr std::size_t kCount = 1024;

/// kCount vectors on a 16-byte boundary, bounded values.
struct Vectors {
    // The alignment must stay at 16 or more: the Eigen maps below declare the data Aligned16, and
    // Eigen relies on that promise.
    alignas(16) float4 data[kCount];

    // The fourth component starts at 1, so no vector has zero length to normalize. With phase 0,
    // element 0 is (0, 1, 0, 1); at i = 100, t is 100 and the last two components are 1 and 1.1.
    explicit Vectors(float phase = 0.0f) {
        for (std::size_t i = 0; i < kCount; ++i) {
            const float t = static_cast<float>(i) + phase;
            data[i] = float4(std::sin(t), std::cos(t), t * 0.01f, 1.0f + t * 0.001f);
        }
    }
    float4* begin() { return data; }
    const float4* end() const { return data + kCount; }
    // Views the array as 4 * kCount consecutive floats for Eigen, which holds as long as float4 is
    // four floats without padding.
    float* floats() { return &data[0][0]; }
};

/// A rotation about z: it keeps the values bounded over many passes.
float4x4 rotation() {
    // The code sets just the upper left 2x2 block; the other entries come from float4x4's default
    // constructor.
    float4x4 m;
    m(0, 0) = m(1, 1) = std::cos(0.1f);
    m(0, 1) = -std::sin(0.1f);
    m(1, 0) = std::sin(0.1f);
    return m;
}

// Google Benchmark turns this total into the items_per_second counter, from which the side-by-side
// table takes its rates.
void countItems(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCount));
}

// The routine is a template argument, so both library variants run through the same loop and the
// call target is known at compile time.
template <void (*Routine)(const float4x4&, float4*, const float4*)>
void transform(benchmark::State& state) {
    const float4x4 m = rotation();
    Vectors vectors;
    for (auto _ : state) {
        // The transform works in place: each pass takes the previous pass's output as its input.
        Routine(m, vectors.begin(), vectors.end());
        benchmark::ClobberMemory();
    }
    countItems(state);
}
BENCHMARK_TEMPLATE(transform, VOR::TransformSSE)->Name("B1_transformSSE1024/vor_core");
BENCHMARK_TEMPLATE(transform, VOR::Transform)->Name("B2_transform1024/vor_core");

template <void (*Routine)(float4*, const float4*)>
void normalize(benchmark::State& state) {
    Vectors vectors;
    for (auto _ : state) {
        Routine(vectors.begin(), vectors.end());
        // Makes the compiler assume that memory is read here, so it can't drop the writes of a
        // pass that the next one overwrites.
        benchmark::ClobberMemory();
    }
    countItems(state);
}
BENCHMARK_TEMPLATE(normalize, VOR::NormalizeSSE)->Name("B3_normalizeSSE1024/vor_core");
BENCHMARK_TEMPLATE(normalize, VOR::Normalize)->Name("B4_normalize1024/vor_core");

void dotProducts(benchmark::State& state) {
    // The phase of 0.5 gives b other values than a, so no product is of a vector with itself.
    Vectors a, b(0.5f);
    float results[kCount];
    for (auto _ : state) {
        for (std::size_t i = 0; i < kCount; ++i)
            results[i] = VOR::dot(a.data[i], b.data[i]);
        benchmark::DoNotOptimize(results);
        benchmark::ClobberMemory();
    }
    countItems(state);
}
BENCHMARK(dotProducts)->Name("B5_dot1024/vor_core");

#ifdef VOR_BENCH_HAVE_EIGEN

using EigenVectors = Eigen::Map<Eigen::Matrix<float, 4, Eigen::Dynamic>, Eigen::Aligned16>;

// Copies entry by entry through (row, column), so the result doesn't depend on how either type
// orders its storage.
Eigen::Matrix4f eigenRotation() {
    const float4x4 m = rotation();
    Eigen::Matrix4f result;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            result(row, column) = m(row, column);
    return result;
}

void eigenTransform(benchmark::State& state) {
    const Eigen::Matrix4f m = eigenRotation();
    Vectors vectors;
    // The map copies nothing: column i is the four floats of data[i], because Eigen stores
    // matrices by column unless told otherwise.
    EigenVectors columns(vectors.floats(), 4, kCount);
    for (auto _ : state) {
        // Reading and writing the same column is correct here, since Eigen evaluates a matrix
        // product into a temporary before assigning it.
        for (Eigen::Index i = 0; i < columns.cols(); ++i)
            columns.col(i) = m * columns.col(i);
        benchmark::ClobberMemory();
    }
    countItems(state);
}
// Registered under two row names, so that both library variants find an Eigen figure in their own
// row.
BENCHMARK(eigenTransform)->Name("B1_transformSSE1024/Eigen");
BENCHMARK(eigenTransform)->Name("B2_transform1024/Eigen");

void eigenNormalize(benchmark::State& state) {
    Vectors vectors;
    EigenVectors columns(vectors.floats(), 4, kCount);
    for (auto _ : state) {
        columns.colwise().normalize();
        benchmark::ClobberMemory();
    }
    countItems(state);
}
BENCHMARK(eigenNormalize)->Name("B3_normalizeSSE1024/Eigen");
BENCHMARK(eigenNormalize)->Name("B4_normalize1024/Eigen");

void eigenDotProducts(benchmark::State& state) {
    Vectors a, b(0.5f);
    EigenVectors left(a.floats(), 4, kCount), right(b.floats(), 4, kCount);
    float results[kCount];
    for (auto _ : state) {
        for (Eigen::Index i = 0; i < left.cols(); ++i)
            results[i] = left.col(i).dot(right.col(i));
        benchmark::DoNotOptimize(results);
        benchmark::ClobberMemory();
    }
    countItems(state);
}
BENCHMARK(eigenDotProducts)->Name("B5_dot1024/Eigen");

#endif

} // namespace
