// Counting general memory hooks for tests. Once installed, every general allocation and release
// of the library (placement new/delete, VORAllocator, aligned memory, deleters) goes through
// malloc/free and is counted, so a test can check what was asked for and that nothing leaked:
//
//     vor::test::installCountingHooks();              // before the library is started
//     const std::size_t before = vor::test::memoryCounts().outstanding();
//     ... work ...
//     EXPECT_EQ(vor::test::memoryCounts().outstanding(), before);
//
// The hooks can be filled only once per process, so a binary that uses them installs nothing
// else in the general slots. Safe for concurrent use.
#pragma once

#include <vor/core/memory/VORMemory.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace vor {
namespace test {

/// Installs the counting hooks as the process's general hooks; later calls do nothing.
/// Throws what the library's setter throws when the library is already started.
void installCountingHooks();

/// Registers a GoogleTest environment that installs the counting hooks before the first test of
/// the binary runs. Call it once, at namespace scope of one test file:
///
///     const bool kCountingHooks = vor::test::installCountingHooksBeforeTests();
bool installCountingHooksBeforeTests();

/// Totals since the hooks were installed.
struct MemoryCounts {
    std::size_t allocations = 0; ///< blocks handed out
    std::size_t releases = 0;    ///< blocks handed back
    std::size_t outstanding() const { return allocations - releases; }
};
MemoryCounts memoryCounts();

/// One request as the hooks saw it.
struct MemoryRequest {
    const void* pointer = nullptr; ///< the block handed out, or handed back
    std::size_t size = 0;          ///< bytes asked for (0 for a release)
    VOR::MemoryType type = VOR::GENERAL_MEMORY;
    std::string file; ///< the source tag, e.g. "core/memory/VORAllocator.h"
    int line = 0;
};
/// The last successful allocation and the last release.
MemoryRequest lastAllocation();
MemoryRequest lastRelease();
/// The request that produced the block `p` while it is outstanding; a null pointer otherwise.
MemoryRequest requestOf(const void* p);

/// While an object of this type exists, the allocation hook yields null once `allowed` more
/// allocations have succeeded. Refused requests are not counted.
class RefusedAllocations {
public:
    explicit RefusedAllocations(std::size_t allowed = 0);
    ~RefusedAllocations();
    RefusedAllocations(const RefusedAllocations&) = delete;
    RefusedAllocations& operator=(const RefusedAllocations&) = delete;
};

/// While an object of this type exists, the allocation hook yields null for exactly one request,
/// the one after `allowed` more successful allocations, and serves all others: it shows what a
/// later allocation does when only an earlier one failed.
class OneRefusedAllocation {
public:
    explicit OneRefusedAllocation(std::size_t allowed = 0);
    ~OneRefusedAllocation();
    OneRefusedAllocation(const OneRefusedAllocation&) = delete;
    OneRefusedAllocation& operator=(const OneRefusedAllocation&) = delete;
};

/// While an object of this type exists, the hooks note every block handed back, in order.
class RecordedReleases {
public:
    RecordedReleases();
    ~RecordedReleases();
    RecordedReleases(const RecordedReleases&) = delete;
    RecordedReleases& operator=(const RecordedReleases&) = delete;

    /// The blocks handed back so far, the first first.
    std::vector<const void*> blocks() const;
};

/// While an object of this type exists, the first allocation whose source tag contains `file`
/// runs `call` before it is served, on the allocating thread and outside the hooks' own lock: it
/// stands for a host whose hook logs.
class CallInAllocation {
public:
    CallInAllocation(const char* file, std::function<void()> call);
    ~CallInAllocation();
    CallInAllocation(const CallInAllocation&) = delete;
    CallInAllocation& operator=(const CallInAllocation&) = delete;
};

} // namespace test
} // namespace vor
