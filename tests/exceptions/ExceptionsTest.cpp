/*
 * Checks the exception classes for their texts, copying, ownership and place in the class
 * hierarchy. A table of factories drives one parameterized test, which reads what(), the written
 * text and a clone through ExceptionBase. Separate tests cover which classes copy their texts,
 * which keep the caller's pointers, and how many owners a wrapped exception has. The rest fixes
 * the vtable order, which handlers catch which classes, and what the check macros record. The
 * tests share only constant data, so none depends on another having run.
 */
#include <vor/core/exceptions/CPURuntimeException.h>
#include <vor/core/exceptions/Checks.h>
#include <vor/core/exceptions/ExceptionBase.h>
#include <vor/core/exceptions/InternalException.h>
#include <vor/core/exceptions/LogicalException.h>
#include <vor/core/exceptions/ParameterException.h>
#include <vor/core/exceptions/ResourceException.h>
#include <vor/core/exceptions/SharedException.h>

#include "CaseName.h"
#include "Text.h"
#include "Throws.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <typeinfo>

namespace {

using VOR::ExceptionBase;

// One exception and its expected texts. The case holds a factory instead of an object, because an
// ExceptionBase stored by value would lose the derived type under test. The pointer that make
// returns belongs to the caller.
struct DescriptionCase {
    const char* name;
    std::function<ExceptionBase*()> make;
    const char* what;
    const char* written;
};

void PrintTo(const DescriptionCase& c, std::ostream* os) {
    *os << c.name;
}

// The number is 2^64 - 1, so this text matches SIZE_MAX only where size_t has 64 bits.
const char* const largestLine = "VOR Resource Exception: f:18446744073709551615: m";

// Null texts are replaced, by "Undefined" in LogicalException and by an empty text in
// ResourceException, while the line number is kept, as in "Undefined:5 (Undefined)". A logical
// line is signed, so -1 stays -1; a resource line is unsigned.
const DescriptionCase descriptionCases[] = {
    {"BaseDefault", [] { return new ExceptionBase(); }, "VOR exception", "VOR exception"},
    {"BaseText", [] { return new ExceptionBase("some text"); }, "some text", "some text"},
    {"BaseNullText", [] { return new ExceptionBase(nullptr); }, "VOR exception", "VOR exception"},
    {"LogicalDefault", [] { return new VOR::LogicalException(); }, "VOR logical exception",
     "VOR logical exception Undefined:0 (Undefined)"},
    {"LogicalNullTexts", [] { return new VOR::LogicalException(nullptr, 5, nullptr); },
     "VOR logical exception", "VOR logical exception Undefined:5 (Undefined)"},
    {"InternalDefault", [] { return new VOR::InternalException(); }, "VOR Internal exception",
     "VOR Internal exception Undefined:0 (Undefined)"},
    {"Internal",
     [] { return new VOR::InternalException("core/CoreLibrary.cpp", 37, "!bInitialized_"); },
     "VOR Internal exception", "VOR Internal exception core/CoreLibrary.cpp:37 (!bInitialized_)"},
    {"ParameterNegativeLine", [] { return new VOR::ParameterException("f", -1, "m"); },
     "VOR Parameter exception", "VOR Parameter exception f:-1 (m)"},
    {"ResourceDefault", [] { return new VOR::ResourceException(); }, "VOR Resource Exception",
     "VOR Resource Exception: :0: "},
    {"Resource", [] { return new VOR::ResourceException("f", 7, "m"); }, "VOR Resource Exception",
     "VOR Resource Exception: f:7: m"},
    {"ResourceLargestLine", [] { return new VOR::ResourceException("f", SIZE_MAX, "m"); },
     "VOR Resource Exception", largestLine},
    {"ResourceNullTexts", [] { return new VOR::ResourceException(nullptr, 1, nullptr); },
     "VOR Resource Exception", "VOR Resource Exception: :1: "},
    {"CPURuntime",
     [] {
         return new VOR::CPURuntimeException(
             static_cast<VOR::CPURuntimeException::ExceptionCondition>(-42));
     },
     "CPU per-frame or per-pixel execution failure",
     "CPU per-frame or per-pixel execution failure"},
    {"Shared",
     [] { return new VOR::SharedException(boost::make_shared<std::runtime_error>("wrapped")); },
     "wrapped", "wrapped"},
};

class ExceptionDescriptionTest : public ::testing::TestWithParam<DescriptionCase> {};

// what(), the text written through a base reference, and a clone that keeps the dynamic type
// and the text.
TEST_P(ExceptionDescriptionTest, WhatWriteAndClone) {
    const DescriptionCase& c = GetParam();
    std::unique_ptr<ExceptionBase> e(c.make());
    EXPECT_STREQ(e->what(), c.what);
    EXPECT_EQ(vor::test::textOf(*e), c.written);

    std::unique_ptr<ExceptionBase> copy(e->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), e.get());
    // Applied to a reference to a polymorphic class, typeid gives the dynamic type, so a clone
    // sliced to a base class fails the comparison.
    const ExceptionBase& copied = *copy;
    const ExceptionBase& source = *e;
    EXPECT_EQ(typeid(copied), typeid(source));
    // The source is destroyed first, so the checks below read a clone that can no longer lean on
    // it.
    e.reset();
    EXPECT_STREQ(copy->what(), c.what);
    EXPECT_EQ(vor::test::textOf(*copy), c.written);
}

INSTANTIATE_TEST_SUITE_P(AllClasses, ExceptionDescriptionTest,
                         ::testing::ValuesIn(descriptionCases), vor::test::caseName);

TEST(LogicalExceptionTest, KeepsOwnCopiesOfItsTexts) {
    char file[] = "core/some/File.cpp";
    char message[] = "width >= 0.0";
    VOR::ParameterException e(file, 12, message);
    // Sparing the terminating null keeps both buffers valid strings: an exception that had kept
    // the file pointer would read 18 times 'x' and fail the comparison cleanly.
    std::memset(file, 'x', sizeof(file) - 1);
    std::memset(message, 'x', sizeof(message) - 1);
    EXPECT_STREQ(e.file(), "core/some/File.cpp");
    EXPECT_EQ(e.line(), 12);
    EXPECT_STREQ(e.message(), "width >= 0.0");

    const VOR::InternalException defaults;
    EXPECT_STREQ(defaults.file(), "Undefined");
    EXPECT_EQ(defaults.line(), 0);
    EXPECT_STREQ(defaults.message(), "Undefined");
}

TEST(LogicalExceptionTest, CopiesAreIndependentOfTheOriginal) {
    // The long file name rules out small-string storage, so a copy that shared the original's
    // buffer would be left dangling by the reset below.
    std::unique_ptr<VOR::InternalException> original(
        new VOR::InternalException("a file name too long for any inline buffer", 3, "a message"));
    VOR::InternalException assigned;
    assigned = *original;
    const VOR::InternalException copied(*original);
    original.reset();
    for (const VOR::InternalException* e :
         std::initializer_list<const VOR::InternalException*>{&assigned, &copied}) {
        EXPECT_STREQ(e->what(), "VOR Internal exception");
        EXPECT_STREQ(e->file(), "a file name too long for any inline buffer");
        EXPECT_EQ(e->line(), 3);
        EXPECT_STREQ(e->message(), "a message");
    }
}

TEST(ResourceExceptionTest, HoldsTheGivenPointers) {
    static const char file[] = "core/Resource.cpp";
    static const char message[] = "out of handles";
    const VOR::ResourceException e(file, 9, message);
    const VOR::ResourceException copy(e);
    // EXPECT_EQ on character pointers compares addresses, not characters. ResourceException keeps
    // the pointers it is given, even through a copy, so the texts must outlive the exception and
    // its copies; the static arrays here do.
    EXPECT_EQ(copy.file(), file);
    EXPECT_EQ(copy.line(), 9u);
    EXPECT_EQ(copy.message(), message);
}

TEST(CPURuntimeExceptionTest, ReturnsItsConditionUnchanged) {
    for (std::int32_t value : {0, 7, -1, INT32_MAX, INT32_MIN}) {
        const auto condition = static_cast<VOR::CPURuntimeException::ExceptionCondition>(value);
        VOR::CPURuntimeException assigned(VOR::CPURuntimeException::UNSPECIFIED_CONDITION);
        assigned = VOR::CPURuntimeException(condition);
        EXPECT_EQ(assigned.condition(), condition);
    }
}

TEST(SharedExceptionTest, CopiesShareTheWrappedException) {
    const boost::shared_ptr<std::exception> wrapped = boost::make_shared<std::logic_error>("first");
    const boost::shared_ptr<std::exception> other = boost::make_shared<std::logic_error>("other");
    {
        VOR::SharedException e(wrapped);
        EXPECT_EQ(e.get(), wrapped.get());
        EXPECT_EQ(wrapped.use_count(), 2);

        const VOR::SharedException copy(e);
        std::unique_ptr<ExceptionBase> clone(e.clone());
        EXPECT_EQ(copy.get(), wrapped.get());
        EXPECT_EQ(static_cast<VOR::SharedException&>(*clone).get(), wrapped.get());
        // The copy and the clone each add one owner to wrapped and e, making four, so neither
        // duplicates the exception itself.
        EXPECT_EQ(wrapped.use_count(), 4);

        // Assignment has to release the old pointer as well as take the new one: other drops from
        // 2 owners to 1 and wrapped rises from 4 to 5.
        VOR::SharedException assigned(other);
        assigned = e;
        EXPECT_EQ(assigned.get(), wrapped.get());
        EXPECT_STREQ(assigned.what(), "first");
        EXPECT_EQ(other.use_count(), 1);
        EXPECT_EQ(wrapped.use_count(), 5);
    }
    EXPECT_EQ(wrapped.use_count(), 1);
}

TEST(SharedExceptionTest, RefusesAnEmptyPointer) {
    // The braces matter: with parentheses the statement would declare a function named e and
    // construct nothing, so nothing would throw.
    EXPECT_TRUE(vor::test::throws<VOR::ParameterException>(
        [] { VOR::SharedException e{boost::shared_ptr<std::exception>()}; },
        "core/exceptions/SharedException.cpp", "e.get() != nullptr"));
}

// Modules built against the library call clone and write through fixed vtable slots: the
// destructor, what(), clone(), write(), in that order. (Itanium C++ ABI, used by GCC on both
// targets: a pointer to a virtual member holds 1 + the slot's byte offset in the vtable.)
template <class Member>
std::ptrdiff_t vtableOffset(Member member) {
    // The two words are the function word and the this-adjustment; a member pointer of another
    // size stops the build.
    static_assert(sizeof(Member) == 2 * sizeof(std::ptrdiff_t), "Itanium member pointer");
    std::ptrdiff_t words[2];
    std::memcpy(words, &member, sizeof(words));
    // With 8-byte pointers the destructor fills two slots, so what() lies at byte 16, its pointer
    // holds 17, and this returns 16; clone() and write() follow at 24 and 32.
    return words[0] - 1;
}

TEST(ExceptionHierarchyTest, CloneAndWriteFollowWhatInTheVtable) {
    // Only distances from what() are compared, so a virtual function inserted between these three
    // fails the test, but one appended after write() does not.
    const std::ptrdiff_t what = vtableOffset(&ExceptionBase::what);
    EXPECT_EQ(vtableOffset(&ExceptionBase::clone), what + std::ptrdiff_t(sizeof(void*)));
    EXPECT_EQ(vtableOffset(&ExceptionBase::write), what + 2 * std::ptrdiff_t(sizeof(void*)));
}

// The throw copies the object with its static type, so callers must pass the concrete class;
// through a base reference the copy would be sliced. A mismatch passes the inner handler and ends
// in the outer catch-all, which answers false.
template <class Handler, class Thrown>
bool caughtBy(const Thrown& thrown) {
    try {
        try {
            throw thrown;
        } catch (const Handler&) {
            return true;
        }
    } catch (...) {
        return false;
    }
}

TEST(ExceptionHierarchyTest, HandlersCatchTheirFamilies) {
    const VOR::InternalException internal;
    const VOR::ParameterException parameter;
    const VOR::ResourceException resource;
    EXPECT_TRUE(caughtBy<VOR::LogicalException>(internal));
    EXPECT_TRUE(caughtBy<VOR::ExceptionBase>(internal));
    EXPECT_TRUE(caughtBy<std::exception>(internal));
    EXPECT_TRUE(caughtBy<VOR::LogicalException>(parameter));
    EXPECT_FALSE(caughtBy<VOR::InternalException>(parameter));
    EXPECT_FALSE(caughtBy<VOR::LogicalException>(resource));
    EXPECT_TRUE(caughtBy<VOR::ExceptionBase>(resource));
    EXPECT_TRUE(caughtBy<std::exception>(
        VOR::CPURuntimeException(VOR::CPURuntimeException::UNSPECIFIED_CONDITION)));
}

// The one test that needs the line as well: it checks the check macros themselves.
TEST(ChecksTest, ThrowWithTheCheckPositionAndConditionText) {
    const double width = -1.0;
    // The check must stay exactly two lines below this one; a line inserted between them breaks
    // the comparison with e.line().
    const int checkLine = __LINE__ + 2;
    try {
        VOR_CHECK_PARAMETER(width >= 0.0);
        FAIL() << "no exception";
    } catch (const VOR::ParameterException& e) {
        EXPECT_STREQ(e.file(), __FILE__);
        EXPECT_EQ(e.line(), checkLine);
        EXPECT_STREQ(e.message(), "width >= 0.0");
    }
    const bool bInitialized_ = true;
    EXPECT_TRUE(vor::test::throws<VOR::InternalException>(
        [&] { VOR_CHECK_INTERNAL(!bInitialized_); }, __FILE__, "!bInitialized_"));
    EXPECT_NO_THROW(VOR_CHECK_INTERNAL(bInitialized_));
    EXPECT_NO_THROW(VOR_CHECK_PARAMETER(width < 0.0));
}

} // namespace
