// Files of a test: a fresh temporary folder per test, and reading a file back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace vor {
namespace test {

/// Reads a whole file as bytes into a string; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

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
