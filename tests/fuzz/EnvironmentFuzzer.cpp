// Fuzzes the environment configuration of logging channels and trace volumes: the library is
// started, written to, traced and stopped under fuzzed variable texts, with its file sinks in a
// scratch folder of this process. Checked: each channel's answers against what atoi makes of
// its variables (a level beyond the range of int saturated), the trace volumes likewise, and
// afterwards that every file holds exactly the lines written to it, whole, behind nothing but
// prefix items.
//
// The input is text, one item per line. The first 18 lines are the variables, in this order:
//   FZ0_LOG FZ0_LEVEL FZ0_PREFIX FZ1_LOG ... FZ2_PREFIX VOR_MasterVolume VOR_Core ...
//   VOR_FilterGraph
// ("!" or a missing line leaves a variable unset). A _LOG text other than "cout" and "debugger"
// names a file in the scratch folder, with '/' read as '_'. Every further line is an operation:
//   m C      an unleveled message on channel C       w C L    a message at level L
//   t C D L  traced calls D deep, each at level L     s K V T  shouldTrace(K, V), then trace(T)
//   r        stop the library and start it again
// Channels 0, 1 and 2 are FZ0, FZ1 and FZ2 with the ids 0, 1 and 6; channel 3 is the name FZ2
// with the id 0, so that the first of channels 0 and 3 to be used configures both.
#include "FuzzSupport.h"

#include <vor/core/CoreLibrary.h>
#include <vor/core/logging/FunctionLogger.h>
#include <vor/core/logging/LogManager.h>
#include <vor/core/logging/LogStream.h>
#include <vor/core/tracing/TraceManager.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;
using VOR::Core::Library;
using vor::fuzz::check;
using VOR::Logging::FunctionLogger;
using VOR::Logging::LogManager;
using VOR::Logging::LogStream;
using VOR::Logging::LogStreamLocker;
using VOR::Tracing::TraceManager;

namespace {

const char* const kChannelNames[] = {"FZ0", "FZ1", "FZ2"};
const LogManager::LogIndex kChannels[] = {{0, "FZ0"}, {1, "FZ1"}, {6, "FZ2"}, {0, "FZ2"}};
const char* const kTraceVariables[] = {"VOR_MasterVolume", "VOR_Core",    "VOR_Exceptions",
                                       "VOR_DataFlow",     "VOR_OGL",     "VOR_ImageFlow",
                                       "VOR_ImageRuntime", "VOR_Filters", "VOR_FilterGraph"};
constexpr int kChannelCount = 3;
constexpr int kVariableCount = 3 * kChannelCount + 9;

/// This process's scratch folder, removed at exit.
struct Scratch {
    fs::path path;
    Scratch()
        : path(fs::temp_directory_path() /
               ("vor-fuzz-environment-" + std::to_string(std::random_device()()))) {
        fs::create_directories(path);
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

const fs::path& scratch() {
    static const Scratch folder;
    return folder.path;
}

using Variable = std::optional<std::string>;

/// What atoi makes of a level text, saturated where the number is beyond the range of int.
int saturatedLevel(const std::string& text) {
    return static_cast<int>(
        std::clamp<long long>(std::strtoll(text.c_str(), nullptr, 10), INT_MIN, INT_MAX));
}

/// How many lines of each kind a file should hold.
struct Lines {
    int messages = 0, enters = 0, exits = 0;
    bool operator==(const Lines& o) const {
        return messages == o.messages && enters == o.enters && exits == o.exits;
    }
};

/// The configuration as the fuzzer expects the library to read it, and what was written since
/// each file was last opened.
class Expectation {
public:
    explicit Expectation(const std::vector<Variable>& variables) : variables_(variables) {}

    void started() {
        configuredBy_.fill(-1);
        opened_.clear();
    }

    /// The channel whose variables configure channel `c`: the first one used with its id.
    int configure(int c) {
        const int slot = c == 3 ? 0 : c;
        if (configuredBy_[slot] < 0) {
            configuredBy_[slot] = c == 3 ? 2 : c;
            if (const std::optional<std::string> file = fileOf(configuredBy_[slot]))
                if (opened_.insert(*file).second)
                    lines_[*file] = Lines(); // opening empties the file
        }
        return configuredBy_[slot];
    }

    bool enabled(int name) const { return sink(name).has_value() && !sink(name)->empty(); }
    bool enabled(int name, int level) const {
        const Variable& text = variables_[3 * name + 1];
        return enabled(name) && level <= (text ? saturatedLevel(*text) : INT_MIN);
    }
    /// The file that the channel `name` writes, when its sink is a file.
    std::optional<std::string> fileOf(int name) const {
        if (!enabled(name) || *sink(name) == "cout" || *sink(name) == "debugger")
            return std::nullopt;
        return *sink(name);
    }
    Lines& linesOf(int name) { return lines_[*fileOf(name)]; }
    const std::map<std::string, Lines>& lines() const { return lines_; }

    int volume(int i, int fallback) const {
        const Variable& text = variables_[3 * kChannelCount + i];
        return text ? std::atoi(text->c_str()) : fallback;
    }

private:
    const Variable& sink(int name) const { return variables_[3 * name]; }

    const std::vector<Variable>& variables_;
    std::array<int, kChannelCount> configuredBy_{};
    std::set<std::string> opened_;
    std::map<std::string, Lines> lines_;
};

/// The sink text as the channel's _LOG variable gets it.
std::string sinkText(const std::string& line) {
    if (line == "cout" || line == "debugger" || line.empty())
        return line;
    std::string name = line;
    for (char& c : name)
        if (c == '/')
            c = '_';
    return (scratch() / name).string();
}

void setVariables(const std::vector<Variable>& variables) {
    for (int c = 0; c < kChannelCount; ++c) {
        const char* suffixes[] = {"_LOG", "_LEVEL", "_PREFIX"};
        for (int k = 0; k < 3; ++k) {
            const std::string name = std::string(kChannelNames[c]) + suffixes[k];
            const Variable& value = variables[3 * c + k];
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
        }
    }
    for (int i = 0; i < 9; ++i) {
        const Variable& value = variables[3 * kChannelCount + i];
        value ? setenv(kTraceVariables[i], value->c_str(), 1) : unsetenv(kTraceVariables[i]);
    }
}

void checkVolumes(const Expectation& expected) {
    const TraceManager* manager = TraceManager::instance();
    check(manager->getMasterVolume() == expected.volume(0, 10), "the master volume");
    for (int i = 0; i < 8; ++i)
        check(manager->getCategoryVolume(VOR::Tracing::eCategory(i)) ==
                  expected.volume(i + 1, TraceManager::nDefaultCategoryVolume_),
              "a category volume");
}

/// Asks the manager about channel `c` as the expectation does; true when it writes.
bool channelWrites(Expectation& expected, int c, std::optional<int> level) {
    const int name = expected.configure(c);
    LogManager& manager = LogManager::instance();
    const bool enabled = manager.isEnabled(kChannels[c]);
    check(enabled == expected.enabled(name), "a channel's enabled state");
    if (!level)
        return enabled;
    const bool passes = manager.isEnabled(*level, kChannels[c]);
    check(passes == expected.enabled(name, *level), "a channel's level");
    return passes;
}

void writeMessage(Expectation& expected, int c, std::optional<int> level) {
    if (!channelWrites(expected, c, level))
        return;
    LogStream& stream = LogManager::instance().getLogStream(kChannels[c]);
    LogStreamLocker locker(&stream);
    stream.ostr() << "message\n";
    if (expected.fileOf(expected.configure(c)))
        ++expected.linesOf(expected.configure(c)).messages;
}

void traced(Expectation& expected, int c, int depth, int level) {
    if (depth <= 0)
        return writeMessage(expected, c, std::nullopt);
    const bool writes = channelWrites(expected, c, level);
    {
        FunctionLogger logger("Fuzz", "traced", level, kChannels[c]);
        traced(expected, c, depth - 1, level);
    }
    if (writes && expected.fileOf(expected.configure(c))) {
        ++expected.linesOf(expected.configure(c)).enters;
        ++expected.linesOf(expected.configure(c)).exits;
    }
}

void operate(Expectation& expected, const std::string& line) {
    std::istringstream args(line.substr(1));
    int c = 0, a = 0, b = 0;
    args >> c >> a >> b;
    c = (c % 4 + 4) % 4;
    switch (line[0]) {
    case 'm':
        return writeMessage(expected, c, std::nullopt);
    case 'w':
        return writeMessage(expected, c, a);
    case 't':
        return traced(expected, c, (a % 5 + 5) % 5, b);
    case 's': {
        check(VOR::Tracing::shouldTrace(VOR::Tracing::eCategory(c), a) == nullptr, "shouldTrace");
        std::string text;
        std::getline(args, text);
        VOR::Tracing::trace(text.c_str());
        return;
    }
    case 'r':
        Library::terminate();
        Library::initialize();
        expected.started();
        checkVolumes(expected);
        return;
    default:
        return;
    }
}

/// Whether `word` can be a prefix item: a thread id, a date, a time, a channel name or a level.
bool isPrefixItem(std::string_view word) {
    return (!word.empty() && word.find_first_not_of("0123456789/:-") == std::string_view::npos) ||
           std::find(std::begin(kChannelNames), std::end(kChannelNames), word) !=
               std::end(kChannelNames);
}

/// The text written on `line`: what follows its prefix items and its indentation.
std::string_view withoutPrefix(std::string_view line) {
    for (std::size_t blank = line.find(' ');
         blank != std::string_view::npos && isPrefixItem(line.substr(0, blank));
         blank = line.find(' '))
        line.remove_prefix(blank + 1);
    line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
    return line;
}

/// Every regular file of the scratch folder holds whole lines of the expected kinds and counts.
void checkFiles(const Expectation& expected) {
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch())) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
        check(text.empty() || text.back() == '\n', "a file ends inside a line");
        Lines found;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            const std::string_view written = withoutPrefix(line);
            if (written == "Enter Fuzz::traced")
                ++found.enters;
            else if (written == "Exit  Fuzz::traced")
                ++found.exits;
            else if (written == "message")
                ++found.messages;
            else
                vor::fuzz::fail("a line that nobody wrote, or only part of one");
        }
        const auto it = expected.lines().find(entry.path().string());
        check(it != expected.lines().end() && it->second == found, "a file's lines");
    }
}

void clearScratch() {
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch()))
        fs::remove_all(entry.path());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<Variable> variables;
    std::string line;
    for (int i = 0; i < kVariableCount; ++i) {
        if (!std::getline(input, line) || line == "!") {
            variables.emplace_back();
            continue;
        }
        line.resize(std::min(line.size(), line.find('\0'))); // all the environment can hold
        variables.emplace_back(i % 3 == 0 && i < 3 * kChannelCount ? sinkText(line) : line);
    }
    setVariables(variables);

    Expectation expected(variables);
    Library::initialize();
    expected.started();
    checkVolumes(expected);
    for (int operations = 0; operations < 64 && std::getline(input, line); ++operations)
        if (!line.empty())
            operate(expected, line);
    Library::terminate();

    checkFiles(expected);
    clearScratch();
    return 0;
}
