// Small helpers shared by the test binaries: environment variables and temporary folders.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace vor {
namespace test {

/// Sets an environment variable of this process (setenv / _putenv_s).
void setEnv(const std::string& name, const std::string& value);
/// Removes an environment variable of this process.
void unsetEnv(const std::string& name);

/// Reads a whole file as bytes into a string; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

/// Names the cases of a value-parameterized test after the `name` field of their table row:
///
///     INSTANTIATE_TEST_SUITE_P(Cases, Suite, ::testing::ValuesIn(kCases), vor::test::caseName);
struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};
inline constexpr CaseName caseName{};

/// A fixture that gives each test a fresh, empty temporary folder, removed afterwards.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    const std::filesystem::path& tempDir() const { return tempDir_; }

private:
    std::filesystem::path tempDir_;
};

} // namespace test
} // namespace vor
