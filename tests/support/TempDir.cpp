/*
 * Gives each test a folder whose name joins the test's name, a random number and a counter, and
 * deletes it afterwards.
 */
#include "TempDir.h"

#include <atomic>
#include <fstream>
#include <random>
#include <sstream>

namespace vor {
namespace test {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void TempDirTest::SetUp() {
    static std::atomic<unsigned> counter{0};
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterized tests have '/' in their names, which would otherwise make nested folders.
    for (char& c : name) {
        if (c == '/' || c == '\\') {
            c = '_';
        }
    }
    std::random_device random;
    // The counter separates folders made by one process, the random number those of processes
    // running side by side.
    tempDir_ = std::filesystem::temp_directory_path() /
               ("vor_core_test_" + name + "_" + std::to_string(random()) + "_" +
                std::to_string(counter++));
    std::filesystem::create_directories(tempDir_);
}

void TempDirTest::TearDown() {
    // With an error code, a failed removal does not throw.
    std::error_code ignored;
    std::filesystem::remove_all(tempDir_, ignored);
}

} // namespace test
} // namespace vor
