// The class families whose objects live in general memory whatever a tagged new names
// (VOR_GENERAL_MEMORY_OPERATORS), as the types of typed tests (named with vor::test::TypeName).
#pragma once

#include <vor/core/exceptions/InternalException.h>
#include <vor/core/math/region_2d/BoundingRect.h>

#include <gtest/gtest.h>

namespace vor {
namespace test {

/// A family's root class and one class derived from it.
template <class Root, class Member>
struct GeneralMemoryFamily {
    /// A new member made with the tagged new, held through the root as its owners hold it.
    static Root* makeTagged(VOR::MemoryType type, const char* file, int line) {
        return new (type, file, line) Member();
    }
    static Root* makePlain() { return new Member(); }
    /// A tagged new of a member whose constructor throws InternalException("host.cpp", 9,
    /// "refused") once its memory is allocated.
    static void makeTaggedThrowing(VOR::MemoryType type, const char* file, int line) {
        struct Refused : Member {
            Refused() { throw VOR::InternalException("host.cpp", 9, "refused"); }
        };
        new (type, file, line) Refused();
    }
};

struct ExceptionFamily : GeneralMemoryFamily<VOR::ExceptionBase, VOR::InternalException> {
    static constexpr const char* name = "Exceptions";
};
struct RegionFamily : GeneralMemoryFamily<VOR::BoundingRegionBase, VOR::BoundingRect> {
    static constexpr const char* name = "Regions";
};

using GeneralMemoryFamilies = ::testing::Types<ExceptionFamily, RegionFamily>;

} // namespace test
} // namespace vor
