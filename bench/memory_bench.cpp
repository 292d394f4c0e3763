// The default allocation path (no host hooks) against the standard allocation it falls back
// to: the tagged placement new, VORAllocator containers and String should cost the same.
#include <vor/core.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

struct Block {
    char bytes[64];
};

void PlainNewDelete(benchmark::State& state) {
    for (auto _ : state) {
        Block* block = new Block;
        // Lets the pointer escape; otherwise the compiler may remove the matching new and delete
        // altogether.
        benchmark::DoNotOptimize(block);
        delete block;
    }
}
BENCHMARK(PlainNewDelete);

void TaggedNewDelete(benchmark::State& state) {
    for (auto _ : state) {
        Block* block = new (VOR::GENERAL_MEMORY, __FILE__, __LINE__) Block;
        benchmark::DoNotOptimize(block);
        // No delete expression can pass the tag, so the destructor and the matching operator
        // delete are called by hand, in that order and with the same memory type as the
        // allocation.
        block->~Block();
        operator delete(block, VOR::GENERAL_MEMORY, __FILE__, __LINE__);
    }
}
BENCHMARK(TaggedNewDelete);

template <class Container>
void FillVector(benchmark::State& state) {
    for (auto _ : state) {
        Container values;
        for (int i = 0; i < 256; ++i) {
            // Nothing is reserved, so the time includes the reallocations and copies made while
            // growing to 256 elements.
            values.push_back(static_cast<float>(i));
        }
        benchmark::DoNotOptimize(values.data());
    }
}
BENCHMARK(FillVector<std::vector<float>>);
BENCHMARK(FillVector<VOR::Vector<float>>);

template <class Text>
void BuildString(benchmark::State& state) {
    for (auto _ : state) {
        Text text("a text longer than the inline capacity of a string");
        // Appending makes the text longer still, so a reallocation may be timed too.
        text += " and some more of it";
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BuildString<std::string>);
BENCHMARK(BuildString<VOR::String>);

void AlignedImageBuffer(benchmark::State& state) {
    for (auto _ : state) {
        void* row = VOR_private::newAlignedMemory(VOR::IMAGE_MEMORY, 4096, 64);
        benchmark::DoNotOptimize(row);
        // Aligned blocks go back through their own release function, with the memory type they
        // were requested under.
        VOR_private::deleteAlignedMemory(VOR::IMAGE_MEMORY, row);
    }
}
BENCHMARK(AlignedImageBuffer);

} // namespace
