// The memory services and the library's containers against the standard ones they stand for:
// with no host hooks installed they should cost what the standard forms cost.
#include <vor/core/memory/VORAllocator.h>
#include <vor/core/memory/VORMemory.h>
#include <vor/core/memory/VORMemoryPrivate.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// No capacity is reserved, so the time covers the repeated regrowth as well as construction and
// destruction of the vector.
template <class IntVector>
void vectorGrowth(benchmark::State& state) {
    for (auto _ : state) {
        IntVector values;
        for (int i = 0; i < 1000; ++i)
            values.push_back(i);
        benchmark::DoNotOptimize(values.data());
    }
    // The factor must match the bound of the push_back loop, or the reported rate is wrong.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK_TEMPLATE(vectorGrowth, VOR::Vector<int>)->Name("P7_vectorGrowth1000/vor_core");
BENCHMARK_TEMPLATE(vectorGrowth, std::vector<int>)->Name("P7_vectorGrowth1000/std");

// Growth moves the texts (each longer than the inline capacity) instead of copying them.
template <class TextVector>
void textVectorGrowth(benchmark::State& state) {
    using Text = typename TextVector::value_type;
    // Built once outside the timed loop; the copies made from it are what is measured.
    const Text text("a text longer than the inline capacity of a string");
    for (auto _ : state) {
        TextVector texts;
        // Text(text) makes a temporary copy that push_back can then move in, so both sides pay for
        // one full copy per element besides the regrowth.
        for (int i = 0; i < 100; ++i)
            texts.push_back(Text(text));
        benchmark::DoNotOptimize(texts.data());
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK_TEMPLATE(textVectorGrowth, VOR::Vector<VOR::String>)
    ->Name("P8_textVectorGrowth100/vor_core");
BENCHMARK_TEMPLATE(textVectorGrowth, std::vector<std::string>)->Name("P8_textVectorGrowth100/std");

// Starts from 50 characters and appends 20, so the text may outgrow its first allocation. No item
// count is set, and the table therefore shows a time without a rate.
template <class Text>
void stringBuild(benchmark::State& state) {
    for (auto _ : state) {
        Text text("a text longer than the inline capacity of a string");
        text += " and some more of it";
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK_TEMPLATE(stringBuild, VOR::String)->Name("S1_stringBuild/vor_core");
BENCHMARK_TEMPLATE(stringBuild, std::string)->Name("S1_stringBuild/std");

// Has no initializers, so creating one leaves the bytes unset and the rows measure allocation
// rather than filling.
struct Block {
    char bytes[64];
};

void taggedNewDelete(benchmark::State& state) {
    for (auto _ : state) {
        Block* block = new (VOR::GENERAL_MEMORY, __FILE__, __LINE__) Block;
        benchmark::DoNotOptimize(block);
        // A delete expression can't pass the memory category, so the two steps it would do are
        // written out: first the destructor, then the operator delete whose extra arguments match
        // those of the new.
        block->~Block();
        operator delete(block, VOR::GENERAL_MEMORY, __FILE__, __LINE__);
    }
}
BENCHMARK(taggedNewDelete)->Name("M1_newDelete64/vor_core");

void plainNewDelete(benchmark::State& state) {
    for (auto _ : state) {
        Block* block = new Block;
        // Lets the pointer escape; otherwise the compiler may remove the new and delete pair
        // altogether.
        benchmark::DoNotOptimize(block);
        delete block;
    }
}
BENCHMARK(plainNewDelete)->Name("M1_newDelete64/std");

void alignedImageBuffer(benchmark::State& state) {
    for (auto _ : state) {
        void* row = VOR_private::newAlignedMemory(VOR::IMAGE_MEMORY, 4096, 64);
        benchmark::DoNotOptimize(row);
        // The buffer goes back through the counterpart of the call that made it, with the same
        // memory category.
        VOR_private::deleteAlignedMemory(VOR::IMAGE_MEMORY, row);
    }
}
BENCHMARK(alignedImageBuffer)->Name("M2_alignedBuffer4096/vor_core");

void standardAlignedBuffer(benchmark::State& state) {
    for (auto _ : state) {
        // The standard function takes the alignment first and the size second; 4096 is a multiple
        // of 64, as C11 asked of the size.
        void* row = std::aligned_alloc(64, 4096);
        benchmark::DoNotOptimize(row);
        std::free(row);
    }
}
BENCHMARK(standardAlignedBuffer)->Name("M2_alignedBuffer4096/std");

} // namespace
