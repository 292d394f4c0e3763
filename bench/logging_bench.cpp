// The logging hot paths: asking a configured channel, and writing prefixed lines to a file.
#include <vor/core/CoreLibrary.h>
#include <vor/core/logging/FunctionLogger.h>
#include <vor/core/logging/LogManager.h>
#include <vor/core/logging/LogStream.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using VOR::Logging::FunctionLogger;
using VOR::Logging::LogManager;
using VOR::Logging::LogStream;
using VOR::Logging::LogStreamLocker;

namespace {

// The text is the stem of the channel's environment variables, so it must match the names set in
// StartedLibrary. The two channels also need different numbers.
const LogManager::LogIndex kFileChannel = {0, "VOR_BENCH_FILE"};
const LogManager::LogIndex kOffChannel = {1, "VOR_BENCH_OFF"};

/// The library started with a file channel (both prefix items) and a channel that is off.
class StartedLibrary {
public:
    StartedLibrary() {
        path_ = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                "/vor_logging_bench.log";
        // The variables have to be in place before initialize(), because the log manager reads its
        // configuration from the environment when it starts.
        setenv("VOR_BENCH_FILE_LOG", path_.c_str(), 1);
        setenv("VOR_BENCH_FILE_LEVEL", "1", 1);
        setenv("VOR_BENCH_FILE_PREFIX", "threadid;datetime", 1);
        // A value inherited from the shell would switch this channel on, and the disabled case
        // would then time real output.
        unsetenv("VOR_BENCH_OFF_LOG");
        VOR::Core::Library::initialize();
    }
    ~StartedLibrary() {
        VOR::Core::Library::terminate();
        std::remove(path_.c_str());
    }

private:
    std::string path_;
};

// The local static is built once, even when four benchmark threads arrive together, and destroyed
// at normal exit. A second Library::initialize() would throw.
void ensureStarted() {
    static StartedLibrary library;
}

void BM_IsEnabledConfiguredChannel(benchmark::State& state) {
    ensureStarted();
    LogManager& manager = LogManager::instance();
    // Asking once before the loop keeps any first-query cost out of the timing.
    manager.isEnabled(kFileChannel);
    for (auto _ : state)
        benchmark::DoNotOptimize(manager.isEnabled(1, kFileChannel));
}
BENCHMARK(BM_IsEnabledConfiguredChannel)->Threads(1)->Threads(4);

void BM_FunctionLoggerOnDisabledChannel(benchmark::State& state) {
    ensureStarted();
    for (auto _ : state) {
        FunctionLogger trace("Bench", "disabled", kOffChannel);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FunctionLoggerOnDisabledChannel);

void BM_PrefixedLineToFile(benchmark::State& state) {
    ensureStarted();
    LogStream& stream = LogManager::instance().getLogStream(kFileChannel);
    for (auto _ : state) {
        // Locking inside the loop makes each iteration pay for the lock, the prefix and the line.
        LogStreamLocker locker(&stream);
        stream.ostr() << "a log line of ordinary length with a number " << 42 << '\n';
    }
}
BENCHMARK(BM_PrefixedLineToFile);

void BM_RawTextRunToFile(benchmark::State& state) {
    ensureStarted();
    LogStream& stream = LogManager::instance().getLogStream(kFileChannel);
    const std::string text(256, 'x');
    // Held across the whole loop, so only the text insertion is timed.
    LogStreamLocker locker(&stream);
    for (auto _ : state)
        stream.ostr() << text;
    // The loop writes no line break, so all its text forms one line that is ended here.
    stream.ostr() << '\n';
}
BENCHMARK(BM_RawTextRunToFile);

} // namespace
