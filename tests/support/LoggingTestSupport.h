// Helpers shared by the logging, tracing and library tests: log files and a fixture that gives
// each test its own working folder and environment variables.
#pragma once

#include "TempDir.h"

#include <vor/core/logging/LogManager.h>
#include <vor/core/logging/LogSink.h>

#include <cstddef>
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

/// A host sink that keeps every text it receives, one entry per call.
class KeepingSink : public VOR::Logging::LogSink {
public:
    void write(const char* text, std::size_t size) override { texts.emplace_back(text, size); }
    std::vector<std::string> texts;
};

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

/// A LoggingTest with one channel of its own: the id 0 and a name unique to the running test.
class ChannelTest : public LoggingTest {
protected:
    void SetUp() override {
        LoggingTest::SetUp();
        name_ = channelName();
    }

    /// The channel.
    VOR::Logging::LogManager::LogIndex index() const { return {0, name_.c_str()}; }
    /// The channel's name.
    const std::string& name() const { return name_; }
    /// Sets the channel's variable `suffix` ("_LOG", "_LEVEL", ...) for this test only.
    void setChannelVariable(const std::string& suffix, const std::string& value) {
        setVariable(name_ + suffix, value);
    }

private:
    std::string name_;
};

} // namespace test
} // namespace vor
