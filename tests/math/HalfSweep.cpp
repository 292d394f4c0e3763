// Every one of the 2^32 float bit patterns through convertToHalf, in every form this machine
// supports, compared with the scalar conversion; split over all hardware threads.
// Usage: vor_core_half_sweep [threads]   Exit status 0 when every pattern gives the scalar's bits.
#include "Threads.h"

#include <vor/core/math/HalfBatch.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using namespace VOR;

constexpr std::uint64_t kPatterns = std::uint64_t(1) << 32;
constexpr std::uint32_t kChunk = 1u << 16;

/// Sweeps the chunks handed out by `next`; returns the number of patterns that differ.
std::uint64_t sweep(std::atomic<std::uint64_t>& next) {
    std::vector<float> in(kChunk);
    std::vector<half> out(kChunk);
    std::uint64_t mismatches = 0;
    for (std::uint64_t first; (first = next.fetch_add(kChunk)) < kPatterns;) {
        for (std::uint32_t i = 0; i < kChunk; ++i) {
            const std::uint32_t bits = static_cast<std::uint32_t>(first + i);
            std::memcpy(&in[i], &bits, sizeof bits);
        }
        convertToHalf(in.data(), out.data(), kChunk);
        for (std::uint32_t i = 0; i < kChunk; ++i) {
            const unsigned short expected = half(in[i]).bits();
            if (out[i].bits() != expected && mismatches++ < 10) {
                std::printf("  float 0x%08x: 0x%04x, scalar 0x%04x\n",
                            static_cast<unsigned>(first + i), out[i].bits(), expected);
            }
        }
    }
    return mismatches;
}

} // namespace

int main(int argc, char** argv) {
    const unsigned threads = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1]))
                                      : std::max(1u, std::thread::hardware_concurrency());
    bool allEqual = true;
    for (HalfBatchForm form :
         {HalfBatchForm::SSE2, HalfBatchForm::AVX2_F16C, HalfBatchForm::NEON}) {
        if (!VOR_private::supportsHalfBatchForm(form)) {
            std::printf("%s: not supported here, skipped\n", halfBatchFormName(form));
            continue;
        }
        VOR_private::useHalfBatchForm(form);
        const auto start = std::chrono::steady_clock::now();
        std::atomic<std::uint64_t> next{0};
        std::atomic<std::uint64_t> mismatches{0};
        vor::test::onThreads(int(threads), [&](int) { mismatches += sweep(next); });
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        std::printf("%s: %llu of 2^32 patterns differ from the scalar conversion (%u threads, "
                    "%.1f s)\n",
                    halfBatchFormName(form), static_cast<unsigned long long>(mismatches.load()),
                    threads, seconds.count());
        allEqual = allEqual && mismatches == 0;
    }
    return allEqual ? EXIT_SUCCESS : EXIT_FAILURE;
}
