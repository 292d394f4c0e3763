/*
 * Replaces the library's allocation and release functions with a pair built on malloc and free
 * that records requests, and lets a test refuse allocations or run a call in the middle of one.
 * Scope objects switch these behaviours on in their constructors and off in their destructors, and
 * the hooks consult that state when they run. One mutex guards it, as requests may come from
 * several threads. Installation is not undone, and it has to precede the library's first
 * allocation, since released blocks go to free().
 */
#include "CountingHooks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace vor {
namespace test {

namespace {

struct RecordedRequest {
    const void* pointer = nullptr;
    std::size_t size = 0;
    VOR::MemoryType type = VOR::GENERAL_MEMORY;
    const char* file = nullptr; // the library passes source tags with static storage
    int line = 0;
};

std::mutex mutex;
bool installed = false;
MemoryCounts counts;
RecordedRequest lastAllocated;
RecordedRequest lastReleased;
std::unordered_map<const void*, RecordedRequest> outstandingBlocks;
bool refusing = false;
bool refusingOnce = false; // the refusal ends refusing
std::size_t allowedBeforeRefusal = 0;
bool recordingReleases = false;
std::vector<const void*> releasedBlocks;
const char* callFile = nullptr;
std::function<void()> pendingCall;

void runPendingCall(const char* file) {
    std::function<void()> call;
    {
        std::lock_guard<std::mutex> guard(mutex);
        // callFile may match any part of the source path. pendingCall is tested first, because
        // callFile is null until a call has been set.
        if (!pendingCall || file == nullptr || std::strstr(file, callFile) == nullptr)
            return;
        // Emptied before it runs, so allocations made by the call don't start it again. It runs
        // after the guard is gone, as this mutex can't be locked twice by one thread.
        call.swap(pendingCall);
    }
    call();
}

void* countingAllocate(std::size_t size, VOR::MemoryType type, const char* file, int line) {
    runPendingCall(file);
    std::lock_guard<std::mutex> guard(mutex);
    if (refusing) {
        // With 2 allowed, two requests pass and the third gets null. A single refusal then ends,
        // so the fourth passes; otherwise later ones fail too.
        if (allowedBeforeRefusal == 0) {
            refusing = !refusingOnce;
            return nullptr;
        }
        --allowedBeforeRefusal;
    }
    // malloc(0) may return null, which would look like a failure. The recorded size stays 0.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p != nullptr) {
        ++counts.allocations;
        lastAllocated = {p, size, type, file, line};
        outstandingBlocks[p] = lastAllocated;
    }
    return p;
}

void countingRelease(void* p, VOR::MemoryType type, const char* file, int line) {
    std::lock_guard<std::mutex> guard(mutex);
    if (p != nullptr) {
        ++counts.releases;
        outstandingBlocks.erase(p);
        if (recordingReleases) {
            releasedBlocks.push_back(p);
        }
    }
    // A null release isn't counted above but still becomes the last one recorded.
    lastReleased = {p, 0, type, file, line};
    std::free(p);
}

MemoryRequest copyOf(const RecordedRequest& r) {
    MemoryRequest request;
    request.pointer = r.pointer;
    request.size = r.size;
    request.type = r.type;
    request.file = r.file != nullptr ? r.file : "";
    request.line = r.line;
    return request;
}

void startRefusing(std::size_t allowed, bool once) {
    std::lock_guard<std::mutex> guard(mutex);
    refusing = true;
    refusingOnce = once;
    allowedBeforeRefusal = allowed;
}

void stopRefusing() {
    std::lock_guard<std::mutex> guard(mutex);
    refusing = false;
}

} // namespace

void installCountingHooks() {
    std::lock_guard<std::mutex> guard(mutex);
    if (!installed) {
        VOR::setAllocationDeallocationFunction(countingAllocate, countingRelease);
        installed = true;
    }
}

// GoogleTest owns the environment and runs its SetUp() before the first test. The constant result
// lets a variable's initializer make this call.
bool installCountingHooksBeforeTests() {
    class Environment : public ::testing::Environment {
    public:
        void SetUp() override { installCountingHooks(); }
    };
    ::testing::AddGlobalTestEnvironment(new Environment);
    return true;
}

MemoryCounts memoryCounts() {
    std::lock_guard<std::mutex> guard(mutex);
    return counts;
}

MemoryRequest lastAllocation() {
    std::lock_guard<std::mutex> guard(mutex);
    return copyOf(lastAllocated);
}

MemoryRequest lastRelease() {
    std::lock_guard<std::mutex> guard(mutex);
    return copyOf(lastReleased);
}

MemoryRequest requestOf(const void* p) {
    std::lock_guard<std::mutex> guard(mutex);
    const auto found = outstandingBlocks.find(p);
    // An unknown or already released pointer gives an empty request with size 0.
    return copyOf(found != outstandingBlocks.end() ? found->second : RecordedRequest());
}

RefusedAllocations::RefusedAllocations(std::size_t allowed) {
    startRefusing(allowed, false);
}

RefusedAllocations::~RefusedAllocations() {
    stopRefusing();
}

OneRefusedAllocation::OneRefusedAllocation(std::size_t allowed) {
    startRefusing(allowed, true);
}

OneRefusedAllocation::~OneRefusedAllocation() {
    stopRefusing();
}

RecordedReleases::RecordedReleases() {
    std::lock_guard<std::mutex> guard(mutex);
    recordingReleases = true;
    releasedBlocks.clear();
}

RecordedReleases::~RecordedReleases() {
    std::lock_guard<std::mutex> guard(mutex);
    recordingReleases = false;
}

std::vector<const void*> RecordedReleases::blocks() const {
    std::lock_guard<std::mutex> guard(mutex);
    // A copy made under the lock, since further releases may extend the list.
    return releasedBlocks;
}

CallInAllocation::CallInAllocation(const char* file, std::function<void()> call) {
    std::lock_guard<std::mutex> guard(mutex);
    callFile = file;
    pendingCall = std::move(call);
}

CallInAllocation::~CallInAllocation() {
    std::lock_guard<std::mutex> guard(mutex);
    // Drops a call that never ran, so it can't outlive what it captured.
    pendingCall = nullptr;
}

} // namespace test
} // namespace vor
