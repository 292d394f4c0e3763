#include <vor/core/Version.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The library a test runs with is the one it was built with, so the run-time version is the
// compile-time one, all three numbers of it.
TEST(VersionTest, RunTimeVersionIsTheWholeCompileTimeVersion) {
    const std::string whole = std::to_string(VOR_CORE_VERSION_MAJOR) + "." +
                              std::to_string(VOR_CORE_VERSION_MINOR) + "." +
                              std::to_string(VOR_CORE_VERSION_PATCH);
    EXPECT_EQ(VOR_CORE_VERSION_STRING, whole);
    EXPECT_EQ(VOR::Core::getVersionString(), whole);
}

} // namespace
