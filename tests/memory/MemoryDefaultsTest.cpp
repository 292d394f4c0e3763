// The memory services with no host hooks installed: the default paths.
#include <vor/core/exceptions/ParameterException.h>
#include <vor/core/memory/VORMemory.h>
#include <vor/core/memory/VORMemoryPrivate.h>
#include <vor/core/utility/SharedPtr.h>

#include "CaseName.h"
#include "GeneralMemoryFamilies.h"
#include "MachineCode.h"
#include "Throws.h"

#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {

#ifndef _WIN32
// The replacements below pair malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// This program replaces the global allocation functions so that a test can see which form the
// library's default path used. Only requests made while `recording` is set are counted. (On
// Windows the library's calls stay inside its own runtime DLL and cannot be seen this way.)
thread_local bool recording = false;
// One counter for each form of the global operators. The helpers below receive a pointer to the
// member they should raise, so all the operators share two bodies.
struct FormCounts {
    int singleNew = 0, arrayNew = 0, singleDelete = 0, arrayDelete = 0;
};
thread_local FormCounts forms;

// Stands in for a throwing operator new. A request for 0 bytes becomes 1, because malloc(0) may
// return null and that would be mistaken for running out of memory.
void* allocateCounted(std::size_t size, int FormCounts::*counter) {
    if (recording) {
        ++(forms.*counter);
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

// Deleting null releases nothing, so it is not counted; otherwise the numbers of news and deletes
// could differ without a leak.
void releaseCounted(void* p, int FormCounts::*counter) {
    if (recording && p != nullptr) {
        ++(forms.*counter);
    }
    std::free(p);
}
#endif

} // namespace

#ifndef _WIN32
// Replacements of the global operators must be declared in the global namespace, so they stand
// between the two unnamed ones and reach the counters from there.
void* operator new(std::size_t size) {
    return allocateCounted(size, &FormCounts::singleNew);
}
void* operator new[](std::size_t size) {
    return allocateCounted(size, &FormCounts::arrayNew);
}
void operator delete(void* p) noexcept {
    releaseCounted(p, &FormCounts::singleDelete);
}
void operator delete[](void* p) noexcept {
    releaseCounted(p, &FormCounts::arrayDelete);
}
// Compilers may call the sized forms of delete. Both variants raise the same counter, so the
// totals do not depend on which one was chosen.
void operator delete(void* p, std::size_t) noexcept {
    releaseCounted(p, &FormCounts::singleDelete);
}
void operator delete[](void* p, std::size_t) noexcept {
    releaseCounted(p, &FormCounts::arrayDelete);
}
#endif

namespace {

using VOR::GENERAL_MEMORY;
using VOR::IMAGE_MEMORY;

TEST(DefaultMemoryPathTest, ImageMemoryUsesTheArrayFormsAndEveryOtherTypeTheSingleForms) {
#ifdef _WIN32
    GTEST_SKIP() << "the library's global allocation calls cannot be observed on Windows";
#else
    struct Case {
        VOR::MemoryType type;
        bool arrayForms;
    };
    for (const Case c : {Case{IMAGE_MEMORY, true}, Case{GENERAL_MEMORY, false},
                         Case{static_cast<VOR::MemoryType>(7), false},
                         Case{static_cast<VOR::MemoryType>(-1), false}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        forms = FormCounts();
        // Recording covers just the pair under test, since the trace message and the expectations
        // may allocate through the same operators.
        recording = true;
        // Called as a function, this gives raw memory without constructing an object. The release
        // below names the same type, which selects the matching form.
        void* p = ::operator new(16, c.type, __FILE__, __LINE__);
        std::memset(p, 0xab, 16);
        ::operator delete(p, c.type, __FILE__, __LINE__);
        recording = false;
        EXPECT_EQ(forms.arrayNew, c.arrayForms ? 1 : 0);
        EXPECT_EQ(forms.arrayDelete, c.arrayForms ? 1 : 0);
        EXPECT_EQ(forms.singleNew, c.arrayForms ? 0 : 1);
        EXPECT_EQ(forms.singleDelete, c.arrayForms ? 0 : 1);
    }
#endif
}

template <class Family>
class GeneralMemoryFamilyTest : public ::testing::Test {};
TYPED_TEST_SUITE(GeneralMemoryFamilyTest, vor::test::GeneralMemoryFamilies, vor::test::TypeName);

// `delete` releases with the single-object form, so every new of the family, tagged with any
// type, must allocate with it too (pairing operator new[] with delete is undefined).
TYPED_TEST(GeneralMemoryFamilyTest, NewOfAnyTypeUsesTheFormThatDeleteReleasesWith) {
#ifdef _WIN32
    GTEST_SKIP() << "the library's global allocation calls cannot be observed on Windows";
#else
    for (const VOR::MemoryType type :
         {GENERAL_MEMORY, IMAGE_MEMORY, static_cast<VOR::MemoryType>(7)}) {
        SCOPED_TRACE(static_cast<int>(type));
        forms = FormCounts();
        recording = true;
        // The object is deleted through a pointer to its root class, as owners of these families
        // do it.
        delete TypeParam::makeTagged(type, __FILE__, __LINE__);
        delete TypeParam::makePlain();
        recording = false;
        EXPECT_EQ(forms.arrayNew, 0);
        EXPECT_EQ(forms.arrayDelete, 0);
        // At least two, not exactly two: a member may allocate more while it is constructed. The
        // next line then requires each of those allocations to be released in the single form too.
        EXPECT_GE(forms.singleNew, 2);
        EXPECT_EQ(forms.singleDelete, forms.singleNew);
    }
#endif
}

struct AlignedCase {
    const char* name;
    VOR::MemoryType type;
    std::size_t size;
    int alignment;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to describe a failing
// case by its values, not its raw bytes.
void PrintTo(const AlignedCase& c, std::ostream* os) {
    *os << "type " << c.type << ", size " << c.size << ", alignment " << c.alignment;
}

// The rows include a size of zero, sizes that are no multiple of the alignment, an alignment of 1,
// which is weaker than a pointer needs, and one of 4096, which is larger than the block requested
// with it.
const AlignedCase alignedCases[] = {
    {"Image64", IMAGE_MEMORY, 100, 64},
    {"GeneralEmpty", GENERAL_MEMORY, 0, 16},
    {"GeneralAlignedToOne", GENERAL_MEMORY, 3, 1},
    {"ImageOddSize", IMAGE_MEMORY, 33, 8},
    {"ImagePage", IMAGE_MEMORY, 1000, 4096},
    {"OtherType", static_cast<VOR::MemoryType>(5), 10, 32},
};

class AlignedMemoryLayoutTest : public ::testing::TestWithParam<AlignedCase> {};

// The user area starts at a multiple of the alignment, at least 8 bytes into the raw block whose
// address sits just below it, and the whole area is usable (the sanitizer build checks bounds).
TEST_P(AlignedMemoryLayoutTest, LaysOutTheBlockAndReleasesIt) {
    const AlignedCase c = GetParam();
    unsigned char* p =
        static_cast<unsigned char*>(VOR_private::newAlignedMemory(c.type, c.size, c.alignment));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % static_cast<unsigned>(c.alignment), 0u);
    unsigned char* raw;
    // Copied bytewise because the slot below the user area may itself be misaligned for a pointer,
    // as with an alignment of 1.
    std::memcpy(&raw, p - 8, sizeof(raw));
    EXPECT_GE(p - raw, 8);
    // Padding can add at most one full alignment to the 8 bytes: for 64, the user area starts
    // between 8 and 72 bytes into the raw block.
    EXPECT_LE(p - raw, 8 + c.alignment);
    std::memset(p, 0x5a, c.size);
    // The release takes the user pointer, not the raw one, together with the type used to
    // allocate.
    VOR_private::deleteAlignedMemory(c.type, p);
}

INSTANTIATE_TEST_SUITE_P(Layouts, AlignedMemoryLayoutTest, ::testing::ValuesIn(alignedCases),
                         vor::test::caseName);

TEST(AlignedMemoryTest, RefusesAlignmentsOfZeroAndBelow) {
    // The smallest int is included because it has no positive counterpart: negating it overflows.
    for (int alignment : {0, -8, std::numeric_limits<int>::min()}) {
        EXPECT_TRUE(vor::test::throws<VOR::ParameterException>(
            [&] { VOR_private::newAlignedMemory(IMAGE_MEMORY, 16, alignment); },
            "core/memory/VORMemoryPrivate.cpp", "alignment > 0"))
            << alignment;
    }
}

TEST(AlignedMemoryTest, RefusesASizeThatCannotBeRepresented) {
    // The size alone fits, but 8 bytes for the header and 16 for the alignment do not: SIZE_MAX -
    // 8 + 8 + 16 wraps around to 15. Unchecked, that sum would yield a tiny block for a huge
    // request.
    EXPECT_THROW(VOR_private::newAlignedMemory(GENERAL_MEMORY, SIZE_MAX - 8, 16), std::bad_alloc);
}

TEST(AlignedMemoryTest, NullAndTheImageDeleterAreSafe) {
    VOR_private::deleteAlignedMemory(IMAGE_MEMORY, nullptr);
    // A shared pointer applies its deleter to null as well.
    boost::shared_ptr<void> none(static_cast<void*>(nullptr), VOR::VORImageAlignedDeleter());
    // The block is released by the deleter when the pointer leaves scope at the end of the test.
    boost::shared_ptr<void> buffer(VOR_private::newAlignedMemory(IMAGE_MEMORY, 256, 32),
                                   VOR::VORImageAlignedDeleter());
    std::memset(buffer.get(), 1, 256);
}

TEST(MemoryCheckTest, EverythingIsLegalWithoutAHook) {
    int x = 0;
    EXPECT_TRUE(VOR_private::checkMemoryLegal(nullptr, 0));
    // No object of this size can exist at &x, so the answer shows that neither the address nor the
    // length is judged by default.
    EXPECT_TRUE(VOR_private::checkMemoryLegal(&x, SIZE_MAX));
}

TEST(ExecutableMemoryTest, DefaultPagesCanBeWrittenAndExecuted) {
    using vor::test::callReturnConstant;
    using vor::test::kReturnConstantSize;
    using vor::test::writeReturnConstant;
    if (kReturnConstantSize == 0) {
        GTEST_SKIP() << "no machine code known for this processor";
    }
    // Three stretches of 4096 bytes and 100 more, 12388 in all, so the end of the request does not
    // fall on a multiple of 4096 and the last partial page must be executable too.
    const std::size_t size = 3 * 4096 + 100;
    unsigned char* code =
        static_cast<unsigned char*>(VOR_private::executableNew(size, __FILE__, __LINE__));
    ASSERT_NE(code, nullptr);
    // The second function ends exactly at the last requested byte.
    unsigned char* last = code + size - kReturnConstantSize;
    writeReturnConstant(code, 0x12345678u);
    writeReturnConstant(last, 42u);
    // Some processors keep separate instruction caches, so freshly written code has to be flushed
    // before it is called.
    VOR_private::executableFlush(code, kReturnConstantSize);
    VOR_private::executableFlush(last, kReturnConstantSize);
    // The two functions return different constants, so each result shows that its own copy of the
    // code ran.
    EXPECT_EQ(callReturnConstant(code), 0x12345678u);
    EXPECT_EQ(callReturnConstant(last), 42u);
    VOR_private::executableDelete(code, __FILE__, __LINE__);
}

TEST(DeleterTest, VORDeleterDestroysAndReleasesThroughTheSharedPointer) {
    struct Tracked {
        explicit Tracked(int* destroyed) : pDestroyed_(destroyed) {}
        ~Tracked() { ++*pDestroyed_; }
        int* pDestroyed_;
    };
    int destroyed = 0;
    {
        boost::shared_ptr<Tracked> p(new (GENERAL_MEMORY, __FILE__, __LINE__) Tracked(&destroyed),
                                     VOR::VORDeleter<Tracked>(), VOR::VORAllocator<Tracked>());
        boost::shared_ptr<Tracked> alias(p);
        VOR::VORDeleter<Tracked>()(nullptr);
    }
    EXPECT_EQ(destroyed, 1);

    Tracked unowned(&destroyed);
    { boost::shared_ptr<Tracked> view(&unowned, VOR::NullDeleter()); }
    EXPECT_EQ(destroyed, 1);
}

#ifdef VOR_ASSERTIONS
// Blocks one byte past the start of what malloc gives: aligned to less than anything.
void* misalignedAllocate(std::size_t size, VOR::MemoryType, const char*, int) {
    return static_cast<char*>(std::malloc(size + 1)) + 1;
}
void misalignedRelease(void* p, VOR::MemoryType, const char*, int) {
    std::free(static_cast<char*>(p) - 1);
}
// Blocks eight bytes past the start of what malloc gives: aligned for a pointer or a double,
// not for every type.
void* halfAlignedAllocate(std::size_t size, VOR::MemoryType, const char*, int) {
    return static_cast<char*>(std::malloc(size + 8)) + 8;
}
void halfAlignedRelease(void* p, VOR::MemoryType, const char*, int) {
    std::free(static_cast<char*>(p) - 8);
}
#endif

// The hooks are filled once per process: each death test's own process installs them.
TEST(HookAlignmentDeathTest, CheckedBuildsStopAtAMisalignedBlock) {
#ifndef VOR_ASSERTIONS
    GTEST_SKIP() << "the check is made in builds with assertions";
#else
    // EXPECT_DEATH matches this as a regular expression against the error output of the child
    // process.
    const char* const message = "allocation hook returned .*not aligned to";
    EXPECT_DEATH(
        {
            VOR::setAllocationDeallocationFunction(&misalignedAllocate, &misalignedRelease);
            new (GENERAL_MEMORY, __FILE__, __LINE__) int(1);
        },
        message);
    // The check must also stop an allocation made inside the library, here for a string of 100
    // characters, and not just a tagged new written in the test.
    EXPECT_DEATH(
        {
            VOR::setAllocationDeallocationFunction(&misalignedAllocate, &misalignedRelease);
            VOR::String(100, 'x');
        },
        message);
#endif
}

// What a pointer or a double needs is not enough: the library builds objects of any type in the
// hook's blocks.
TEST(HookAlignmentDeathTest, CheckedBuildsStopAtABlockAlignedOnlyToEight) {
#ifndef VOR_ASSERTIONS
    GTEST_SKIP() << "the check is made in builds with assertions";
#else
    if (alignof(std::max_align_t) <= 8)
        GTEST_SKIP() << "eight bytes are every type's alignment here";
    EXPECT_DEATH(
        {
            VOR::setAllocationDeallocationFunction(&halfAlignedAllocate, &halfAlignedRelease);
            VOR::String(100, 'x');
        },
        "allocation hook returned .*not aligned to");
#endif
}

} // namespace
