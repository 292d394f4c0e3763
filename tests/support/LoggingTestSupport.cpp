/*
 * Reads log files back and gives each test its own folder, variables and channel name. SetUp moves
 * the process into the temporary folder, and TearDown undoes this in reverse. Working folder and
 * environment belong to the whole process, so tests using the fixture must not overlap within one
 * process.
 */
#include "LoggingTestSupport.h"

#include "Environment.h"

#include <cctype>
#include <fstream>
#include <iterator>

namespace vor {
namespace test {

std::string readLog(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    // "a\n\nb\n" gives "a", "" and "b": start then equals the size, and the loop ends.
    while (start < text.size()) {
        const std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

void LoggingTest::SetUp() {
    TempDirTest::SetUp();
    previousDir_ = std::filesystem::current_path();
    std::filesystem::current_path(tempDir());
}

void LoggingTest::TearDown() {
    // Variables are removed, not set back to a value they had before the test.
    for (const std::string& name : variables_)
        unsetEnv(name);
    // Leave the folder before the base class deletes it; Windows refuses to remove a current
    // folder.
    std::filesystem::current_path(previousDir_);
    TempDirTest::TearDown();
}

void LoggingTest::setVariable(const std::string& name, const std::string& value) {
    setEnv(name, value);
    variables_.push_back(name);
}

std::string LoggingTest::channelName(const std::string& suffix) const {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("VORTEST_") + info->test_suite_name() + "_" + info->name();
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name + suffix;
}

std::string LoggingTest::pathOf(const std::string& fileName) const {
    return (tempDir() / fileName).string();
}

} // namespace test
} // namespace vor
