// Helpers shared by the logging and tracing tests.
#pragma once

#include "TestSupport.h"

#include <vor/core/exceptions/InternalException.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vor {
namespace test {

/// A log file's text as a text-mode reader sees it (Windows line ends become line feeds);
/// empty when it cannot be read.
std::string readLog(const std::filesystem::path& path);

/// The lines of `text`, split at line feeds; a final line feed adds no empty line.
std::vector<std::string> splitLines(const std::string& text);

/// Runs `action`, expecting an InternalException with `message` raised in `file`.
template <class Action>
void expectInternalException(Action action, const std::string& message, const std::string& file) {
    try {
        action();
        ADD_FAILURE() << "no InternalException, expected \"" << message << "\"";
    } catch (const VOR::InternalException& e) {
        EXPECT_EQ(e.message(), message);
        EXPECT_EQ(e.file(), file);
    }
}

/// A temporary folder that is also the working folder during the test, and environment
/// variables that are removed again after the test.
class LoggingTest : public TempDirTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Sets a variable for this test only.
    void setVariable(const std::string& name, const std::string& value);
    /// A channel name unique to the running test, so tests never see each other's variables.
    std::string channelName(const std::string& suffix = "") const;
    /// Full path of a file in the temporary folder.
    std::string pathOf(const std::string& fileName) const;

private:
    std::vector<std::string> variables_;
    std::filesystem::path previousDir_;
};

} // namespace test
} // namespace vor
