// The library frame as a host sees it: the host's own memory hooks, the shared containers, the
// tagged placement new, aligned image buffers, exceptions and colour spaces.
#include "Demos.h"

#include <vor/core.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <iostream>

namespace {

// The host's allocator: malloc/free with a count of what the library asked for.
std::atomic<long> generalBlocks{0};
// The counters are atomic because the hooks may run on several threads at once, as when the
// logging demo traces from two.
std::atomic<long> imageBlocks{0};
std::atomic<long> releasedBlocks{0};
std::atomic<long long> requestedBytes{0};

void* hostAllocate(std::size_t size, VOR::MemoryType type, const char*, int) {
    // The conditional yields a reference to one of the two counters, so every type other than
    // IMAGE_MEMORY counts as general.
    ++(type == VOR::IMAGE_MEMORY ? imageBlocks : generalBlocks);
    requestedBytes += static_cast<long long>(size);
    // malloc(0) may return null, so one byte is requested instead and null can only mean failure.
    return std::malloc(size == 0 ? 1 : size);
}

void hostRelease(void* p, VOR::MemoryType, const char*, int) {
    // Releasing null is allowed but not counted, since no block was handed out for it; counting it
    // would spoil the outstanding figure.
    if (p != nullptr) {
        ++releasedBlocks;
    }
    std::free(p);
}

struct Tile {
    int x, y;
};

} // namespace

void demoMemory() {
    std::cout << "== memory, exceptions and utilities\n";
    // Hooks first: they can be installed only before the library is started.
    VOR::setAllocationDeallocationFunction(hostAllocate, hostRelease);
    std::cout << "host hooks installed; library started: " << std::boolalpha
              << VOR::Core::Library::isInitialized() << "\n";

    const VOR::String name("a String long enough to need the heap");
    VOR::Vector<float> weights = VOR::convertFloatVector({0.25f, 0.5f, 0.25f});
    weights.push_back(1.0f);
    std::cout << "String: \"" << name << "\"; Vector<float>: " << weights << "\n";

    Tile* tile = new (VOR::GENERAL_MEMORY, __FILE__, __LINE__) Tile{3, 4};
    std::cout << "tagged new: tile at " << tile->x << "," << tile->y << "\n";
    // Destroys the tile and returns it through the tagged path; a plain delete would not match the
    // tagged new.
    VOR::VORDeleter<Tile>()(tile);

    void* image = VOR_private::newAlignedMemory(VOR::IMAGE_MEMORY, 640 * 4, 64);
    std::cout << "aligned image row: 64-byte aligned: "
              << (reinterpret_cast<std::uintptr_t>(image) % 64 == 0) << "\n";
    VOR::VORImageAlignedDeleter()(image);

    try {
        // weights holds four elements after the push_back, so this check fails and throws.
        VOR_CHECK_PARAMETER(weights.size() == 3);
    } catch (const VOR::ExceptionBase& e) {
        std::cout << "caught: " << e << "\n";
        // The clone is a separate heap object owned by the caller, hence the delete below.
        VOR::ExceptionBase* copy = e.clone();
        std::cout << "clone: " << *copy << "\n";
        delete copy;
    }

    std::cout << "colour spaces:";
    // The enumerators run from 0 to 5 without gaps. The loop stops before NONE, for which
    // getNumChannels throws a const char* that nothing here catches.
    for (int space = VOR::RGBA; space <= VOR::GRAY; ++space) {
        const auto colorSpace = static_cast<VOR::ColorSpace>(space);
        std::cout << " " << colorSpace << "(" << VOR::getNumChannels(colorSpace) << ")";
    }
    std::cout << "\nthread " << VOR::ThreadID().asString() << ", " << VOR::getNumberOfCores()
              << " core(s)\n";
}

void reportMemory() {
    // With 10 general and 2 image blocks and 11 releases, outstanding is 1.
    std::cout << "== memory report\n"
              << "general blocks: " << generalBlocks << ", image blocks: " << imageBlocks
              << ", released: " << releasedBlocks << ", bytes requested: " << requestedBytes
              << "\noutstanding: " << generalBlocks + imageBlocks - releasedBlocks << "\n";
}
