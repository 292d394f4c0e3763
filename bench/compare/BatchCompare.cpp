// The batch routines over arrays of float4 against Eigen's fixed-size 4-vectors doing the same
// work on the same data; the SSE routines in the form in use beside the SSE form itself; the
// matrix and vector operations beside Eigen's.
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
#include <new>
#include <optional>
#include <type_traits>

namespace {

using VOR::float4;
using VOR::float4x4;

// Each benchmark function builds its input on its own stack, times whole passes over 1024 vectors
// or 64 matrices, and then reports the items handled so that rows compare as items per second. The
// vor_core functions and their Eigen counterparts fill their input from the same two structs,
// Vectors and Matrices, so both sides work on equal numbers. Rows are registered at namespace
// scope; the name before the slash pairs the rows to compare, and the part after it tells the
// side. The transform, normalize and homogenize loops work in place, while the others read fixed
// input and write a separate result array. The Eigen half is compiled only when
// VOR_BENCH_HAVE_EIGEN is defined.
constexpr std::size_t kCount = 1024;

/// kCount vectors on a 16-byte boundary, bounded values.
struct Vectors {
    // The Eigen maps below declare this storage Aligned16, so the alignment must not drop under 16
    // bytes.
    alignas(16) float4 data[kCount];

    // The phase shifts the sequence so that two operands of one benchmark differ. With phase 0,
    // element 100 has z = 1.0 and w = 1.1; w runs from 1 to about 2.02, so no vector starts with
    // zero length or with w = 0.
    explicit Vectors(float phase = 0.0f) {
        for (std::size_t i = 0; i < kCount; ++i) {
            const float t = static_cast<float>(i) + phase;
            data[i] = float4(std::sin(t), std::cos(t), t * 0.01f, 1.0f + t * 0.001f);
        }
    }
    float4* begin() { return data; }
    const float4* end() const { return data + kCount; }
    // Gives the array as one flat run of 4 * kCount floats for Eigen to map. This holds only while
    // float4 is exactly four packed floats.
    float* floats() { return &data[0][0]; }
};

/// A rotation about z: it keeps the values bounded over many passes.
float4x4 rotation() {
    // Only the upper-left 2x2 block is written below. The other elements keep what the default
    // constructor gives, which has to be the identity for the result to be a rotation.
    float4x4 m;
    m(0, 0) = m(1, 1) = std::cos(0.1f);
    m(0, 1) = -std::sin(0.1f);
    m(1, 0) = std::sin(0.1f);
    return m;
}

void countItems(benchmark::State& state) {
    // Call this after the timed loop, when iterations() is final: 1000 iterations count as
    // 1,024,000 items.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCount));
}

// The routine is a template argument, so each instantiation names its callee at compile time. The
// vectors are not reset between passes: each pass transforms the output of the one before, which
// is why the matrix must not grow or shrink them.
template <void (*Routine)(const float4x4&, float4*, const float4*)>
void transform(benchmark::State& state) {
    const float4x4 m = rotation();
    Vectors vectors;
    for (auto _ : state) {
        Routine(m, vectors.begin(), vectors.end());
        // Makes the compiler assume that memory is read here, so the stores of the pass cannot be
        // dropped or moved out of the loop.
        benchmark::ClobberMemory();
    }
    countItems(state);
}
BENCHMARK_TEMPLATE(transform, VOR::Transform)->Name("B2_transform1024/vor_core");

// Only the first pass sees the constructor's values; later passes read what the pass before wrote.
// eigenNormalize works in place in the same way, so the two stay comparable.
template <void (*Routine)(float4*, const float4*)>
void normalize(benchmark::State& state) {
    Vectors vectors;
    for (auto _ : state) {
        Routine(vectors.begin(), vectors.end());
        benchmark::ClobberMemory();
    }
    countItems(state);
}
BENCHMARK_TEMPLATE(normalize, VOR::Normalize)->Name("B4_normalize1024/vor_core");

/// An SSE routine in the form in use, named in the row's label.
template <void (*Run)(benchmark::State&)>
void inFormInUse(benchmark::State& state) {
    state.SetLabel(VOR::vectorBatchFormName(VOR::vectorBatchForm()));
    Run(state);
}

/// An SSE routine in the SSE form, forced for the run.
template <void (*Run)(benchmark::State&)>
void inSSEForm(benchmark::State& state) {
    // Checked before the form is switched. SkipWithError does not leave the function, so the
    // return is needed to keep the loop from being run.
    if (!VOR_private::supportsVectorBatchForm(VOR::VectorBatchForm::SSE)) {
        state.SkipWithError("no SSE form on this machine");
        return;
    }
    // The form is a setting shared by the whole process. It is saved here and put back after Run;
    // otherwise the form-in-use rows that run later would measure, and be labelled with, the SSE
    // form.
    const VOR::VectorBatchForm chosen = VOR::vectorBatchForm();
    VOR_private::useVectorBatchForm(VOR::VectorBatchForm::SSE);
    Run(state);
    VOR_private::useVectorBatchForm(chosen);
}

// Has the plain benchmark signature, so inFormInUse and inSSEForm can wrap it just as they wrap
// the instantiated templates.
void homogenize(benchmark::State& state) {
    Vectors vectors;
    for (auto _ : state) {
        VOR::HomogenizeSSE(vectors.begin(), vectors.end());
        benchmark::ClobberMemory();
    }
    countItems(state);
}

// The form in use (AVX2 where the machine has it) beside Eigen, and beside the SSE form.
BENCHMARK(inFormInUse<transform<VOR::TransformSSE>>)->Name("B1_transformSSE1024/vor_core");
BENCHMARK(inFormInUse<normalize<VOR::NormalizeSSE>>)->Name("B3_normalizeSSE1024/vor_core");
// The same function as the B1 row under a second name, which gives the SSE_form row below a
// partner with the same prefix.
BENCHMARK(inFormInUse<transform<VOR::TransformSSE>>)->Name("F1_transformSSE1024/vor_core");
BENCHMARK(inSSEForm<transform<VOR::TransformSSE>>)->Name("F1_transformSSE1024/SSE_form");
BENCHMARK(inFormInUse<normalize<VOR::NormalizeSSE>>)->Name("F2_normalizeSSE1024/vor_core");
BENCHMARK(inSSEForm<normalize<VOR::NormalizeSSE>>)->Name("F2_normalizeSSE1024/SSE_form");
BENCHMARK(inFormInUse<normalize<VOR::NormalizeFastSSE>>)->Name("F3_normalizeFastSSE1024/vor_core");
BENCHMARK(inSSEForm<normalize<VOR::NormalizeFastSSE>>)->Name("F3_normalizeFastSSE1024/SSE_form");
BENCHMARK(inFormInUse<homogenize>)->Name("F4_homogenizeSSE1024/vor_core");
BENCHMARK(inSSEForm<homogenize>)->Name("F4_homogenizeSSE1024/SSE_form");

void dotProducts(benchmark::State& state) {
    // For i = 0, a is (0, 1, 0, 1) and b is about (0.479, 0.878, 0.005, 1.0005), so the dot
    // product is about 1.878.
    Vectors a, b(0.5f);
    float results[kCount];
    for (auto _ : state) {
        for (std::size_t i = 0; i < kCount; ++i)
            results[i] = VOR::dot(a.data[i], b.data[i]);
        // Lets the array's address escape, so that the clobber after it covers the array. Without
        // the pair the results are never read and the whole loop could be removed.
        benchmark::DoNotOptimize(results);
        benchmark::ClobberMemory();
    }
    countItems(state);
}
BENCHMARK(dotProducts)->Name("B5_dot1024/vor_core");

constexpr std::size_t kMatrices = 64;

/// kMatrices different invertible matrices: rotations about z, scaled, and translated.
struct Matrices {
    float4x4 data[kMatrices];

    Matrices() {
        for (std::size_t i = 0; i < kMatrices; ++i) {
            const float t = static_cast<float>(i);
            float4x4& m = data[i];
            // The factor k = 1 + 0.01t scales only the cosines, so the 2x2 determinant is cos² *
            // k² + sin², which is at least 1 because k is never below 1. Together with m(2, 2),
            // which falls from 2.0 to 1.37 at t = 63, this keeps every matrix well away from
            // singular.
            m(0, 0) = m(1, 1) = std::cos(0.1f * t) * (1.0f + 0.01f * t);
            m(0, 1) = -std::sin(0.1f * t);
            m(1, 0) = std::sin(0.1f * t);
            m(2, 2) = 2.0f - 0.01f * t;
            // The translation grows with the index: matrix 10 gets (10, -10, 5), and matrix 0 gets
            // none.
            m(0, 3) = t;
            m(1, 3) = -t;
            m(2, 3) = 0.5f * t;
        }
    }
};

void countMatrices(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kMatrices));
}

// Each result is built where it is kept, as Eigen's assignment writes its inverse straight into
// the destination: assigning the returned optional would add a copy of 68 bytes, through the
// stack, that only this side makes. The optional is trivially destructible, so building a new
// one over the old one is all an assignment would do.
static_assert(std::is_trivially_destructible_v<std::optional<float4x4>>);

// The input is const, so each pass inverts the same 64 matrices, unlike the in-place vector rows.
void inverses(benchmark::State& state) {
    const Matrices in;
    std::optional<float4x4> out[kMatrices];
    for (auto _ : state) {
        for (std::size_t i = 0; i < kMatrices; ++i)
            ::new (&out[i]) std::optional<float4x4>(VOR::inverse(in.data[i]));
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    countMatrices(state);
}
BENCHMARK(inverses)->Name("V1_inverse4x4/vor_core");

void determinants(benchmark::State& state) {
    const Matrices in;
    float out[kMatrices];
    for (auto _ : state) {
        for (std::size_t i = 0; i < kMatrices; ++i)
            out[i] = VOR::determinant(in.data[i]);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    countMatrices(state);
}
BENCHMARK(determinants)->Name("V2_determinant4x4/vor_core");

void transposes(benchmark::State& state) {
    const Matrices in;
    float4x4 out[kMatrices];
    for (auto _ : state) {
        for (std::size_t i = 0; i < kMatrices; ++i)
            out[i] = VOR::transpose(in.data[i]);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    countMatrices(state);
}
BENCHMARK(transposes)->Name("V3_transpose4x4/vor_core");

// The three-component operands are built from the float4 data inside the timed loop, so the cost
// of picking out x, y and z is part of this row.
void crossProducts(benchmark::State& state) {
    Vectors a, b(0.5f);
    VOR::float3 out[kCount];
    for (auto _ : state) {
        for (std::size_t i = 0; i < kCount; ++i)
            out[i] = VOR::cross(VOR::float3(a.data[i][0], a.data[i][1], a.data[i][2]),
                                VOR::float3(b.data[i][0], b.data[i][1], b.data[i][2]));
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    countItems(state);
}
BENCHMARK(crossProducts)->Name("V4_cross1024/vor_core");

// Unlike the in-place normalize rows, each pass reads the original vectors, whose lengths are not
// already 1.
void normalizedCopies(benchmark::State& state) {
    Vectors in;
    float4 out[kCount];
    for (auto _ : state) {
        for (std::size_t i = 0; i < kCount; ++i)
            out[i] = VOR::normalized(in.data[i]);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    countItems(state);
}
BENCHMARK(normalizedCopies)->Name("V5_normalized1024/vor_core");

#ifdef VOR_BENCH_HAVE_EIGEN

using EigenVectors = Eigen::Map<Eigen::Matrix<float, 4, Eigen::Dynamic>, Eigen::Aligned16>;

// Copied element by element through (row, column), because Eigen stores Matrix4f by columns by
// default and a raw memory copy would depend on both layouts agreeing.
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
    // A view, not a copy: column i covers floats 4i to 4i + 3, so column 2 is vectors.data[2]. The
    // map must not outlive the vectors.
    EigenVectors columns(vectors.floats(), 4, kCount);
    for (auto _ : state) {
        // Eigen evaluates a matrix product into a temporary before assigning it, which is what
        // makes reading and writing the same column correct. Adding noalias() here would break
        // that.
        for (Eigen::Index i = 0; i < columns.cols(); ++i)
            columns.col(i) = m * columns.col(i);
        benchmark::ClobberMemory();
    }
    countItems(state);
}
// One function serves as the peer of both vor_core transforms, so it is registered under both
// prefixes.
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

/// The same matrices as Eigen's.
struct EigenMatrices {
    Eigen::Matrix4f data[kMatrices];

    EigenMatrices() {
        // Filled from the same constructor as the vor_core rows, so a change to Matrices reaches
        // both sides.
        const Matrices matrices;
        for (std::size_t i = 0; i < kMatrices; ++i)
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 4; ++column)
                    data[i](row, column) = matrices.data[i](row, column);
    }
};

// Eigen's inverse() returns a plain matrix with no sign of a singular input, where VOR::inverse
// returns an optional. The results are meaningful because all the inputs are invertible.
void eigenInverses(benchmark::State& state) {
    const EigenMatrices in;
    Eigen::Matrix4f out[kMatrices];
    for (auto _ : state) {
        for (std::size_t i = 0; i < kMatrices; ++i)
            out[i] = in.data[i].inverse();
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    countMatrices(state);
}
BENCHMARK(eigenInverses)->Name("V1_inverse4x4/Eigen");

void eigenDeterminants(benchmark::State& state) {
    const EigenMatrices in;
    float out[kMatrices];
    for (auto _ : state) {
        for (std::size_t i = 0; i < kMatrices; ++i)
            out[i] = in.data[i].determinant();
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    countMatrices(state);
}
BENCHMARK(eigenDeterminants)->Name("V2_determinant4x4/Eigen");

// transpose() is only a view until it is assigned, so the copying happens in the assignment. The
// destination must be a different matrix, as it is here, since assigning a transpose to its own
// source would alias.
void eigenTransposes(benchmark::State& state) {
    const EigenMatrices in;
    Eigen::Matrix4f out[kMatrices];
    for (auto _ : state) {
        for (std::size_t i = 0; i < kMatrices; ++i)
            out[i] = in.data[i].transpose();
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    countMatrices(state);
}
BENCHMARK(eigenTransposes)->Name("V3_transpose4x4/Eigen");

// head<3>() is a fixed-size view of the first three components, which cross() needs to know its
// size at compile time; w is ignored, as in crossProducts.
void eigenCrossProducts(benchmark::State& state) {
    Vectors a, b(0.5f);
    EigenVectors left(a.floats(), 4, kCount), right(b.floats(), 4, kCount);
    Eigen::Vector3f out[kCount];
    for (auto _ : state) {
        for (Eigen::Index i = 0; i < left.cols(); ++i)
            out[i] = left.col(i).head<3>().cross(right.col(i).head<3>());
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    countItems(state);
}
BENCHMARK(eigenCrossProducts)->Name("V4_cross1024/Eigen");

// normalized() leaves the mapped column unchanged, so each pass starts from the same input, as in
// normalizedCopies.
void eigenNormalizedCopies(benchmark::State& state) {
    Vectors in;
    EigenVectors columns(in.floats(), 4, kCount);
    Eigen::Vector4f out[kCount];
    for (auto _ : state) {
        for (Eigen::Index i = 0; i < columns.cols(); ++i)
            out[i] = columns.col(i).normalized();
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    countItems(state);
}
BENCHMARK(eigenNormalizedCopies)->Name("V5_normalized1024/Eigen");

#endif

} // namespace
