// Readable names for the rows of table-driven suites, so that a failing case is reported as
// "Levels/LogLevelTest.LeveledQuery/AtTheLevel" rather than ".../3".
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace vor {
namespace test {

/// Names the cases of a value-parameterized test after the `name` field of their table row
/// (letters, digits and underscores only, unique within the table):
///
///     INSTANTIATE_TEST_SUITE_P(Cases, Suite, ::testing::ValuesIn(kCases), vor::test::caseName);
struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};
inline constexpr CaseName caseName{};

/// Names the cases of a typed test after the `name` member of each type:
///
///     TYPED_TEST_SUITE(Suite, Types, vor::test::TypeName);
struct TypeName {
    template <class Type>
    static std::string GetName(int) {
        return Type::name;
    }
};

} // namespace test
} // namespace vor
