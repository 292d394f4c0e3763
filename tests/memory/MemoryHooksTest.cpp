// The memory services with host hooks installed. The hook slots can be filled only once per
// process, so every test of this binary shares the counting hooks of the test support library,
// and the one test that needs empty slots runs in a child process of its own.
#include <vor/core/CoreLibrary.h>
#include <vor/core/exceptions/CPURuntimeException.h>
#include <vor/core/exceptions/ExceptionBase.h>
#include <vor/core/exceptions/InternalException.h>
#include <vor/core/exceptions/LogicalException.h>
#include <vor/core/exceptions/ParameterException.h>
#include <vor/core/exceptions/ResourceException.h>
#include <vor/core/exceptions/SharedException.h>
#include <vor/core/memory/VORAllocator.h>
#include <vor/core/memory/VORMemory.h>
#include <vor/core/memory/VORMemoryPrivate.h>
#include <vor/core/utility/SharedPtr.h>

#include "CaseName.h"
#include "CountingHooks.h"
#include "GeneralMemoryFamilies.h"
#include "Throws.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace {

using VOR::GENERAL_MEMORY;
using VOR::IMAGE_MEMORY;
using vor::test::lastAllocation;
using vor::test::lastRelease;
using vor::test::memoryCounts;

// This and the three hooks after it are passed only to setter calls that must be refused, so none
// of them is expected to run.
void* otherAllocate(std::size_t, VOR::MemoryType, const char*, int) {
    return nullptr;
}
void otherRelease(void*, VOR::MemoryType, const char*, int) {}
void* otherExecutableAllocate(std::size_t, const char*, int) {
    return nullptr;
}
void otherExecutableRelease(void*, const char*, int) {}
// This hook really gets installed in the child process, so it has to release memory properly and
// cannot be an empty function like the others.
void releaseWithDelete(void* p, VOR::MemoryType, const char*, int) {
    ::operator delete(p);
}
bool otherCheck(const void*, std::size_t) {
    return false;
}

// The source file that a refused setter's exception has to report.
const char* const kMemoryFile = "core/memory/VORMemory.cpp";

// Passes when the action throws an InternalException reported from kMemoryFile with the given
// condition text. Naming the condition matters because the same setter can be refused for several
// reasons, and a test has to tell which of them applied.
template <class Action>
::testing::AssertionResult refused(Action action, const char* message) {
    return vor::test::throws<VOR::InternalException>(action, kMemoryFile, message);
}

// Runs in a fresh child process, where all slots are still empty. Returns the number of failed
// checks and names each on standard error.
int checkSettersFromEmptySlots() {
    int failures = 0;
    // A failed check is counted and the run goes on, so one pass shows all failures. The count is
    // what leaves the child process, as its exit code.
    const auto expect = [&](const ::testing::AssertionResult& ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "failed: %s %s\n", what, ok.message());
            ++failures;
        }
    };
    // Refused while the library is started, even with every slot empty.
    VOR::Core::Library::bInitialized_ = true;
    const char* started = "!Core::Library::isInitialized()";
    expect(refused([] { VOR::setAllocationDeallocationFunction(otherAllocate, otherRelease); },
                   started),
           "general setter refused while started");
    expect(refused(
               [] {
                   VOR::setExecutableAllocationDeallocationFunction(otherExecutableAllocate,
                                                                    otherExecutableRelease);
               },
               started),
           "executable setter refused while started");
    expect(refused([] { VOR::setMemoryCheckFunction(otherCheck); }, started),
           "check setter refused while started");
    // The flag has to be cleared before the next setter call. That call is expected to succeed and
    // nothing here catches an exception from it.
    VOR::Core::Library::bInitialized_ = false;
    // The deallocation slot needs no check of its own here: had a refused call filled it, the next
    // call of the general setter would be refused.
    expect(::testing::AssertionResult(VOR_private::allocationFunction == nullptr &&
                                      VOR_private::executableAllocationFunction == nullptr &&
                                      VOR_private::memoryCheckFunction == nullptr),
           "refused setters store nothing");

    // A null allocation function leaves its slot empty, so the filled deallocation slot is what
    // refuses the second call. (Allocations now take the default path, so the hook releases
    // with the default path's delete.)
    VOR::setAllocationDeallocationFunction(nullptr, releaseWithDelete);
    expect(refused([] { VOR::setAllocationDeallocationFunction(otherAllocate, otherRelease); },
                   "VOR_private::deallocationFunction == NULL"),
           "second general setter refused by the deallocation slot");
    // The allocation slot was free when the second call came, so this also shows that the setter
    // tests both slots before it stores to either one.
    expect(::testing::AssertionResult(VOR_private::allocationFunction == nullptr &&
                                      VOR_private::deallocationFunction == releaseWithDelete),
           "slots unchanged by the refused call");
    return failures;
}

// The exit code is the number of failed checks, so 0 means that all passed. GoogleTest runs suites
// whose names end in DeathTest before the others, which matters here: once another suite has
// installed its hooks, a forked child would inherit filled slots. Keep the suffix when renaming
// the suite.
TEST(HookSettersDeathTest, FromEmptySlots) {
    EXPECT_EXIT(std::exit(checkSettersFromEmptySlots()), ::testing::ExitedWithCode(0), "");
}

// Test-local executable and check hooks, recording their last call.
struct ExecutableCall {
    // For an allocation this is the block handed out, for a release the block given back.
    void* pointer = nullptr;
    // Stays 0 for a release, because the release hook is not told a size.
    std::size_t size = 0;
    // Only the pointer is kept, so the text must outlive the record. The tests pass string
    // literals, which do.
    const char* file = nullptr;
    int line = 0;
};
// Each call overwrites the record of the one before, so a test has to read it before it makes the
// next call of the same kind.
ExecutableCall lastExecutableAllocation;
ExecutableCall lastExecutableRelease;
// The one block behind every executable allocation. Two blocks live at the same time would
// overlap, and a request above 256 bytes would not fit.
unsigned char executableArena[256];

// Hands out the arena whatever the size, so a caller can recognise the result by its address.
void* recordingExecutableAllocate(std::size_t size, const char* file, int line) {
    lastExecutableAllocation = {executableArena, size, file, line};
    return executableArena;
}
// Only records the call. The arena has static storage, so there is nothing to free.
void recordingExecutableRelease(void* p, const char* file, int line) {
    lastExecutableRelease = {p, 0, file, line};
}
// The answer depends on both arguments, so a test can tell that each of them arrived: 16 bytes at
// a valid address pass, while 17 bytes or a null pointer fail.
bool smallBlocksOnly(const void* p, std::size_t size) {
    return p != nullptr && size <= 16;
}

// Base of all the suites that need filled slots. The hooks stay installed when a suite ends, so
// the tests compare counts with a value taken at their own start instead of expecting zero.
class HooksTest : public ::testing::Test {
protected:
    // GoogleTest calls this once for each suite, and the derived suites inherit it, so it runs
    // several times in one process and has to tolerate hooks that are already there.
    static void SetUpTestSuite() {
        vor::test::installCountingHooks();
        // A second call of these setters would throw, so they run only while the slot is empty.
        // The executable slot also stands for the check slot: both are filled here together, and
        // separating them would make this test wrong for one of them.
        if (VOR_private::executableAllocationFunction == nullptr) {
            VOR::setExecutableAllocationDeallocationFunction(recordingExecutableAllocate,
                                                             recordingExecutableRelease);
            VOR::setMemoryCheckFunction(smallBlocksOnly);
        }
    }
};

// One setter call that must be refused, together with the library state it is made in.
struct SetterCase {
    const char* name;
    // The value given to the library's started flag for the duration of the call.
    bool started;
    std::function<void()> call;
    // The condition text expected in the exception, which tells a filled slot from a started
    // library.
    const char* message;
};

// Without this GoogleTest would describe a failing case by the raw bytes of the struct.
void PrintTo(const SetterCase& c, std::ostream* os) {
    *os << c.name;
}

// All slots are filled when these cases run. The first three find the library stopped and are
// refused by their slot; for the general pair that is the allocation slot, since it is tested
// before the deallocation slot. The last three are refused because the library is started,
// although their slots are filled too, so that condition has to be tested first.
const SetterCase setterCases[] = {
    {"GeneralAgain", false,
     [] { VOR::setAllocationDeallocationFunction(otherAllocate, otherRelease); },
     "VOR_private::allocationFunction == NULL"},
    {"ExecutableAgain", false,
     [] {
         VOR::setExecutableAllocationDeallocationFunction(otherExecutableAllocate,
                                                          otherExecutableRelease);
     },
     "VOR_private::executableAllocationFunction == NULL"},
    {"CheckAgain", false, [] { VOR::setMemoryCheckFunction(otherCheck); },
     "VOR_private::memoryCheckFunction == NULL"},
    {"GeneralStarted", true,
     [] { VOR::setAllocationDeallocationFunction(otherAllocate, otherRelease); },
     "!Core::Library::isInitialized()"},
    {"ExecutableStarted", true,
     [] {
         VOR::setExecutableAllocationDeallocationFunction(otherExecutableAllocate,
                                                          otherExecutableRelease);
     },
     "!Core::Library::isInitialized()"},
    {"CheckStarted", true, [] { VOR::setMemoryCheckFunction(otherCheck); },
     "!Core::Library::isInitialized()"},
};

// WithParamInterface adds the parameter without a second testing::Test base, so the hook
// installation inherited from HooksTest still applies.
class HookSetterTest : public HooksTest, public ::testing::WithParamInterface<SetterCase> {};

TEST_P(HookSetterTest, RefuseAndKeepTheInstalledHooks) {
    const SetterCase& c = GetParam();
    // The general hooks come from the support library and have no name here, so the installed
    // pointers are saved for comparison. The other three slots can be compared with this file's
    // own functions.
    const VOR::AllocationHook allocate = VOR_private::allocationFunction;
    const VOR::DeallocationHook release = VOR_private::deallocationFunction;
    VOR::Core::Library::bInitialized_ = c.started;
    EXPECT_TRUE(refused(c.call, c.message));
    // The flag is process-wide, so leaving it set would make later tests see a started library. A
    // failed EXPECT_TRUE does not leave the function, so this line is still reached.
    VOR::Core::Library::bInitialized_ = false;
    EXPECT_EQ(VOR_private::allocationFunction, allocate);
    EXPECT_EQ(VOR_private::deallocationFunction, release);
    EXPECT_EQ(VOR_private::executableAllocationFunction, &recordingExecutableAllocate);
    EXPECT_EQ(VOR_private::executableDeallocationFunction, &recordingExecutableRelease);
    EXPECT_EQ(VOR_private::memoryCheckFunction, &smallBlocksOnly);
}

INSTANTIATE_TEST_SUITE_P(Cases, HookSetterTest, ::testing::ValuesIn(setterCases),
                         vor::test::caseName);

TEST_F(HooksTest, PlacementNewAndDeletePassTheirArgumentsUnchanged) {
    // The value 7 is cast to the enumeration to show that these operators neither check nor
    // replace the type. The aligned functions differ: they turn a type other than image into
    // general memory.
    for (const VOR::MemoryType type :
         {GENERAL_MEMORY, IMAGE_MEMORY, static_cast<VOR::MemoryType>(7)}) {
        SCOPED_TRACE(static_cast<int>(type));
        // Calling the operator directly yields raw memory and runs no constructor, so the 40 bytes
        // requested are exactly what the hook should see.
        void* p = ::operator new(40, type, "host/Buffers.cpp", 123);
        const vor::test::MemoryRequest allocated = lastAllocation();
        EXPECT_EQ(allocated.pointer, p);
        EXPECT_EQ(allocated.size, 40u);
        EXPECT_EQ(allocated.type, type);
        EXPECT_EQ(allocated.file, "host/Buffers.cpp");
        EXPECT_EQ(allocated.line, 123);

        ::operator delete(p, type, "host/Release.cpp", -5);
        // The release names a different file and a negative line, so values remembered from the
        // allocation or forced into a range would show up here.
        const vor::test::MemoryRequest released = lastRelease();
        EXPECT_EQ(released.pointer, p);
        EXPECT_EQ(released.type, type);
        EXPECT_EQ(released.file, "host/Release.cpp");
        EXPECT_EQ(released.line, -5);
    }
}

TEST_F(HooksTest, ContainersAllocateThroughTheHooks) {
    const std::size_t before = memoryCounts().outstanding();
    {
        // A text of 100 characters is too long for the string's inline buffer, so it must ask the
        // hook for a block.
        VOR::String text(100, 'x');
        const vor::test::MemoryRequest allocated = lastAllocation();
        EXPECT_EQ(allocated.pointer, text.data());
        // The 100 characters and the terminating zero.
        EXPECT_EQ(allocated.size, 101u);
        EXPECT_EQ(allocated.type, GENERAL_MEMORY);
        EXPECT_EQ(allocated.file, "core/memory/VORAllocator.h");
        EXPECT_GT(allocated.line, 0);

        // The string's record has to be checked before this line, because the vector's request
        // replaces it as the last allocation.
        VOR::Vector<float> values(10, 1.0f);
        EXPECT_EQ(lastAllocation().pointer, values.data());
        EXPECT_EQ(lastAllocation().size, 10 * sizeof(float));
        EXPECT_EQ(memoryCounts().outstanding(), before + 2);
    }
    // Leaving the block destroys the vector and then the string, which returns the count to its
    // starting value.
    EXPECT_EQ(memoryCounts().outstanding(), before);
    EXPECT_EQ(lastRelease().file, "core/memory/VORAllocator.h");
}

TEST_F(HooksTest, ContainersThrowWhenTheHookYieldsNoMemory) {
    const std::size_t before = memoryCounts().outstanding();
    // Requests are refused for as long as this object lives, here until the end of the test.
    vor::test::RefusedAllocations refused;
    // The hook only returns null; turning that into std::bad_alloc is the allocator's work.
    // Without it the container would write through a null pointer.
    EXPECT_THROW(VOR::String(100, 'x'), std::bad_alloc);
    EXPECT_THROW(VOR::Vector<float>(10), std::bad_alloc);
    EXPECT_EQ(memoryCounts().outstanding(), before);
}

// Zero elements may come back as the hook's null: only a null for a real request is a failure.
TEST_F(HooksTest, AllocatorPassesOnANullForZeroElements) {
    vor::test::RefusedAllocations refused; // null for every request, zero bytes included
    VOR::VORAllocator<float> allocator;
    EXPECT_EQ(allocator.allocate(0), nullptr);
    EXPECT_THROW(allocator.allocate(1), std::bad_alloc);
}

// An aligned request and the raw request that the hook should receive for it.
struct AlignedHookCase {
    const char* name;
    VOR::MemoryType type;
    std::size_t size;
    int alignment;
    // The bytes asked of the hook: size plus alignment plus 8.
    std::size_t rawSize;
    // Image memory keeps its type; the other types tried here arrive as general memory.
    VOR::MemoryType rawType;
};

void PrintTo(const AlignedHookCase& c, std::ostream* os) {
    *os << "type " << c.type << ", size " << c.size << ", alignment " << c.alignment;
}

// The raw sizes follow from the sum: 100 + 64 + 8 = 172, 0 + 16 + 8 = 24 and 8 + 8 + 8 = 24. The
// empty request still gets a real block, and type 3 is there to be mapped to general memory.
const AlignedHookCase alignedHookCases[] = {
    {"Image", IMAGE_MEMORY, 100, 64, 172, IMAGE_MEMORY},
    {"GeneralEmpty", GENERAL_MEMORY, 0, 16, 24, GENERAL_MEMORY},
    {"OtherTypeAsGeneral", static_cast<VOR::MemoryType>(3), 8, 8, 24, GENERAL_MEMORY},
};

class AlignedMemoryHookTest : public HooksTest,
                              public ::testing::WithParamInterface<AlignedHookCase> {};

TEST_P(AlignedMemoryHookTest, AskForTheWholeRawBlockAndHandItBack) {
    const AlignedHookCase& c = GetParam();
    const std::size_t before = memoryCounts().outstanding();
    unsigned char* p =
        static_cast<unsigned char*>(VOR_private::newAlignedMemory(c.type, c.size, c.alignment));
    ASSERT_NE(p, nullptr);
    // The raw request is kept because the caller sees only the aligned address, while the release
    // has to be compared with the address the hook handed out.
    const vor::test::MemoryRequest raw = lastAllocation();
    EXPECT_EQ(raw.size, c.rawSize);
    EXPECT_EQ(raw.type, c.rawType);
    EXPECT_EQ(raw.file, "core/memory/VORMemoryPrivate.cpp");
    const auto rawStart = static_cast<const unsigned char*>(raw.pointer);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % static_cast<unsigned>(c.alignment), 0u);
    // At least 8 bytes of the raw block must lie in front of the aligned address. Together with
    // the next check this bounds the offset: for the image case, 172 raw bytes and 100 usable ones
    // let it range from 8 to 72.
    EXPECT_GE(p - rawStart, 8);
    EXPECT_LE(p + c.size, rawStart + c.rawSize);

    // Only the aligned address and the caller's type are passed in, yet the hook must get the raw
    // address and the mapped type. A release with the unmapped type would not match the
    // allocation.
    VOR_private::deleteAlignedMemory(c.type, p);
    EXPECT_EQ(lastRelease().pointer, raw.pointer);
    EXPECT_EQ(lastRelease().type, c.rawType);
    EXPECT_EQ(memoryCounts().outstanding(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, AlignedMemoryHookTest, ::testing::ValuesIn(alignedHookCases),
                         vor::test::caseName);

TEST_F(HooksTest, AlignedMemoryFailsWithoutTouchingAnything) {
    // All the counts are kept, not just the outstanding blocks, since an allocation followed by
    // its release would leave that difference unchanged.
    const vor::test::MemoryCounts before = memoryCounts();
    {
        vor::test::RefusedAllocations refused;
        // A hook that yields no memory is reported by a null result, not by an exception, so
        // callers have to check for it.
        EXPECT_EQ(VOR_private::newAlignedMemory(IMAGE_MEMORY, 100, 64), nullptr);
    }
    EXPECT_EQ(memoryCounts().allocations, before.allocations);
    EXPECT_EQ(memoryCounts().releases, before.releases);

    EXPECT_TRUE(vor::test::throws<VOR::ParameterException>(
        [] { VOR_private::newAlignedMemory(IMAGE_MEMORY, 100, 0); },
        "core/memory/VORMemoryPrivate.cpp", "alignment > 0"));
    // Adding 64 and 8 to SIZE_MAX would wrap around to 71, a small block that the hook could well
    // supply. The overflow therefore has to be caught before the hook is asked, and it is reported
    // by an exception instead of null.
    EXPECT_THROW(VOR_private::newAlignedMemory(IMAGE_MEMORY, SIZE_MAX, 64), std::bad_alloc);
    EXPECT_EQ(memoryCounts().outstanding(), before.outstanding());
}

TEST_F(HooksTest, DeletersReleaseThroughTheHooks) {
    const std::size_t before = memoryCounts().outstanding();
    int* object = new (GENERAL_MEMORY, __FILE__, __LINE__) int(5);
    // The deleter has to match the tagged new above: it ends in the same hook with general memory
    // as the type. The pointer is only compared afterwards, never read.
    VOR::VORDeleter<int>()(object);
    EXPECT_EQ(lastRelease().pointer, object);
    EXPECT_EQ(lastRelease().type, GENERAL_MEMORY);
    EXPECT_EQ(lastRelease().file, "core/utility/SharedPtr.h");

    void* image = VOR_private::newAlignedMemory(IMAGE_MEMORY, 64, 16);
    // The image deleter is given the aligned address, but the hook must see this raw one.
    const void* raw = lastAllocation().pointer;
    VOR::VORImageAlignedDeleter()(image);
    EXPECT_EQ(lastRelease().pointer, raw);
    EXPECT_EQ(lastRelease().type, IMAGE_MEMORY);

    {
        // The object and the shared pointer's control block.
        const std::size_t allocations = memoryCounts().allocations;
        // The allocator passed as third argument is what brings the control block to the hook;
        // without it boost would use the ordinary new for that block.
        boost::shared_ptr<VOR::String> shared(
            new (GENERAL_MEMORY, __FILE__, __LINE__) VOR::String("short"),
            VOR::VORDeleter<VOR::String>(), VOR::VORAllocator<VOR::String>());
        // The text "short" fits the string's inline buffer, so it adds no third allocation.
        EXPECT_EQ(memoryCounts().allocations, allocations + 2);
    }
    EXPECT_EQ(memoryCounts().outstanding(), before);
}

template <class Family>
class GeneralMemoryFamilyHookTest : public HooksTest {};
TYPED_TEST_SUITE(GeneralMemoryFamilyHookTest, vor::test::GeneralMemoryFamilies,
                 vor::test::TypeName);

// `delete` releases as general memory, so a tagged new must allocate there whatever it is asked,
// keeping its source position; a plain new allocates there as well.
TYPED_TEST(GeneralMemoryFamilyHookTest, NewOfAnyTypeIsReleasedAsItWasAllocated) {
    const std::size_t before = memoryCounts().outstanding();
    for (const VOR::MemoryType type :
         {GENERAL_MEMORY, IMAGE_MEMORY, static_cast<VOR::MemoryType>(7)}) {
        SCOPED_TRACE(static_cast<int>(type));
        auto* object = TypeParam::makeTagged(type, "host.cpp", 7);
        // The request is looked up by the object's address, because a constructor may allocate
        // further memory and the last allocation need not be the object's own.
        const vor::test::MemoryRequest allocated = vor::test::requestOf(object);
        EXPECT_EQ(allocated.pointer, static_cast<void*>(object));
        EXPECT_EQ(allocated.type, GENERAL_MEMORY);
        EXPECT_EQ(allocated.file, "host.cpp");
        EXPECT_EQ(allocated.line, 7);
        delete object;
        // The destructor runs before the object's memory is released, so the object's own block is
        // the last one to come back, even if its members held memory.
        EXPECT_EQ(lastRelease().pointer, allocated.pointer);
        EXPECT_EQ(lastRelease().type, GENERAL_MEMORY);
    }
    auto* plain = TypeParam::makePlain();
    EXPECT_EQ(vor::test::requestOf(plain).type, GENERAL_MEMORY);
    delete plain;
    EXPECT_EQ(memoryCounts().outstanding(), before);
}

// The class family's placement delete is what hands back the memory of an object whose
// constructor throws.
TYPED_TEST(GeneralMemoryFamilyHookTest, ThrowingConstructorHandsItsMemoryBack) {
    const std::size_t before = memoryCounts().outstanding();
    for (const VOR::MemoryType type : {GENERAL_MEMORY, IMAGE_MEMORY}) {
        SCOPED_TRACE(static_cast<int>(type));
        // Counted separately to prove that memory was taken at all. Otherwise an unchanged number
        // of outstanding blocks could simply mean that nothing was allocated.
        const std::size_t allocations = memoryCounts().allocations;
        EXPECT_TRUE(vor::test::throws<VOR::InternalException>(
            [&] { TypeParam::makeTaggedThrowing(type, "host.cpp", 7); }, "host.cpp", "refused"));
        // Not an exact number, since building the exception may allocate as well.
        EXPECT_GT(memoryCounts().allocations, allocations);
        EXPECT_EQ(memoryCounts().outstanding(), before);
    }
}

// An exception to clone and the request its clone should make.
struct CloneCase {
    const char* name;
    // Builds the original with a plain new and passes ownership to the caller.
    std::function<VOR::ExceptionBase*()> make;
    // The size of the concrete class. A class that merely inherited its base's clone would be
    // caught by this, by the file name or by the type comparison.
    std::size_t size;
    const char* file;
};

void PrintTo(const CloneCase& c, std::ostream* os) {
    *os << c.name;
}

// The file name differs in every row, so each class has to allocate its clone in its own source
// file.
const CloneCase cloneCases[] = {
    {"Base", [] { return new VOR::ExceptionBase("t"); }, sizeof(VOR::ExceptionBase),
     "core/exceptions/ExceptionBase.cpp"},
    {"Logical", [] { return new VOR::LogicalException("f", 1, "m"); },
     sizeof(VOR::LogicalException), "core/exceptions/LogicalException.cpp"},
    {"Internal", [] { return new VOR::InternalException("f", 1, "m"); },
     sizeof(VOR::InternalException), "core/exceptions/InternalException.cpp"},
    {"Parameter", [] { return new VOR::ParameterException("f", 1, "m"); },
     sizeof(VOR::ParameterException), "core/exceptions/ParameterException.cpp"},
    {"Resource", [] { return new VOR::ResourceException("f", 1, "m"); },
     sizeof(VOR::ResourceException), "core/exceptions/ResourceException.cpp"},
    {"CPURuntime",
     [] { return new VOR::CPURuntimeException(VOR::CPURuntimeException::UNSPECIFIED_CONDITION); },
     sizeof(VOR::CPURuntimeException), "core/exceptions/CPURuntimeException.cpp"},
    {"Shared", [] { return new VOR::SharedException(boost::make_shared<std::runtime_error>("w")); },
     sizeof(VOR::SharedException), "core/exceptions/SharedException.cpp"},
};

class ExceptionCloneTest : public HooksTest, public ::testing::WithParamInterface<CloneCase> {};

// A clone comes from the general hook, tagged with its class's source, and `delete` hands it
// back to the same hook.
TEST_P(ExceptionCloneTest, AreAllocatedAndDeletedThroughTheHooks) {
    const CloneCase& c = GetParam();
    // Deletes the original through the base class, which relies on a virtual destructor.
    std::unique_ptr<VOR::ExceptionBase> original(c.make());
    // Taken after the original exists, so its memory belongs to the baseline and only the clone's
    // is measured.
    const std::size_t before = memoryCounts().outstanding();

    VOR::ExceptionBase* clone = original->clone();
    ASSERT_NE(clone, nullptr);
    // References to the base let typeid report the dynamic types, which must be equal. A slicing
    // copy would show up as the base class.
    const VOR::ExceptionBase& cloned = *clone;
    const VOR::ExceptionBase& source = *original;
    EXPECT_EQ(typeid(cloned), typeid(source));
    // Copied members may allocate after the object itself, so the request is found by address.
    const vor::test::MemoryRequest allocated = vor::test::requestOf(clone);
    EXPECT_EQ(allocated.pointer, static_cast<void*>(clone));
    EXPECT_EQ(allocated.size, c.size);
    EXPECT_EQ(allocated.type, GENERAL_MEMORY);
    EXPECT_EQ(allocated.file, c.file);

    delete clone;
    EXPECT_EQ(lastRelease().pointer, allocated.pointer);
    EXPECT_EQ(lastRelease().type, GENERAL_MEMORY);
    EXPECT_EQ(memoryCounts().outstanding(), before);

    // When the object's own memory is refused, clone reports it with null. A refusal while members
    // are being copied is different and comes out as std::bad_alloc, as the next test shows.
    vor::test::RefusedAllocations refused;
    EXPECT_EQ(original->clone(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(AllClasses, ExceptionCloneTest, ::testing::ValuesIn(cloneCases),
                         vor::test::caseName);

TEST_F(HooksTest, CloneHandsItsMemoryBackWhenTheCopyThrows) {
    // The long name needs a heap block when it is copied, which gives the clone a second
    // allocation that can fail. The message "m" fits the inline buffer and needs none.
    const VOR::InternalException original("a source file name too long for the inline buffer", 1,
                                          "m");
    const std::size_t before = memoryCounts().outstanding();
    {
        // The clone's object is allocated, its copy of the file name is refused.
        vor::test::RefusedAllocations refused(1);
        EXPECT_THROW(original.clone(), std::bad_alloc);
    }
    // The object's block was granted before the copy failed, so an equal count means that it was
    // handed back during unwinding.
    EXPECT_EQ(memoryCounts().outstanding(), before);
}

TEST_F(HooksTest, FailedAssignmentLeavesTheExceptionAsItWas) {
    // Both texts are too long for the inline buffer, so assigning this exception takes two
    // allocations and can fail at either.
    const VOR::ParameterException source("a source file name longer than any inline buffer", 2,
                                         "a condition text longer than any inline buffer");
    VOR::ParameterException target("core/Short.cpp", 1, "x");
    // With 0 allowed the first text cannot be copied; with 1 the first copy succeeds and the
    // second fails. The second round would expose an assignment that changes one member before it
    // has memory for both.
    for (std::size_t allowed : {0u, 1u}) {
        SCOPED_TRACE(allowed);
        {
            vor::test::RefusedAllocations refused(allowed);
            EXPECT_THROW(target = source, std::bad_alloc);
        }
        EXPECT_STREQ(target.what(), "VOR Parameter exception");
        EXPECT_STREQ(target.file(), "core/Short.cpp");
        EXPECT_EQ(target.line(), 1);
        EXPECT_STREQ(target.message(), "x");
    }
    // Memory is available again, and the same target now takes the new values, so the failed
    // attempts left it usable.
    target = source;
    EXPECT_STREQ(target.file(), source.file());
    EXPECT_STREQ(target.message(), source.message());
}

TEST_F(HooksTest, ExecutableAndCheckHooksReceiveTheirArguments) {
    void* p = VOR_private::executableNew(64, "host/Jit.cpp", 11);
    // The address comes back as the hook returned it, with no header or alignment added.
    EXPECT_EQ(p, executableArena);
    EXPECT_EQ(lastExecutableAllocation.size, 64u);
    EXPECT_STREQ(lastExecutableAllocation.file, "host/Jit.cpp");
    EXPECT_EQ(lastExecutableAllocation.line, 11);

    // A line number other than the allocation's shows that the release reports its own position.
    VOR_private::executableDelete(p, "host/Jit.cpp", 12);
    EXPECT_EQ(lastExecutableRelease.pointer, executableArena);
    EXPECT_EQ(lastExecutableRelease.line, 12);

    int x = 0;
    // The variable is smaller than 16 bytes, which is harmless because the hook looks only at the
    // address and the size. The limit itself is still accepted, and one byte more is refused.
    EXPECT_TRUE(VOR_private::checkMemoryLegal(&x, 16));
    EXPECT_FALSE(VOR_private::checkMemoryLegal(&x, 17));
    EXPECT_FALSE(VOR_private::checkMemoryLegal(nullptr, 1));
}

} // namespace
