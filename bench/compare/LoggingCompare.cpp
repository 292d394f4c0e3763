// The logging hot paths against spdlog: asking a channel that is off, a traced function on such
// a channel, and the line filter's side of a prefixed line. (Whole lines into a file, from one
// thread or many, are the durable-lines rows.) Beside them, the one-line statements against what
// they replace: the inline check, nothing at all above the compile-time ceiling, the four steps
// of a line, a file line for a host sink's and a line that does not rotate.
#define VOR_LOG_MAX_LEVEL 5 // for the P9 row; every other leveled statement here is below it

#include <vor/core/CoreLibrary.h>
#include <vor/core/logging/FunctionLogger.h>
#include <vor/core/logging/Log.h>
#include <vor/core/logging/LogManager.h>
#include <vor/core/logging/LogRecord.h>
#include <vor/core/logging/LogSink.h>
#include <vor/core/logging/LogStream.h>
#include <vor/core/logging/LoggingInserter.h>
#ifdef VOR_BENCH_HAVE_FMT
#include <vor/core/logging/Format.h>
#endif

#include <benchmark/benchmark.h>

#ifdef VOR_BENCH_HAVE_SPDLOG
#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/null_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <mutex>
#endif

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <streambuf>
#include <string>

using VOR::Logging::FunctionLogger;
using VOR::Logging::LogManager;
using VOR::Logging::LogStream;
using VOR::Logging::LogStreamLocker;

namespace {

const LogManager::LogIndex kFileChannel = {0, "VOR_BENCH_FILE"};
const LogManager::LogIndex kOffChannel = {1, "VOR_BENCH_OFF"};
const LogManager::LogIndex kHostChannel = {2, "VOR_BENCH_HOST"};
const LogManager::LogIndex kRotatingChannel = {3, "VOR_BENCH_ROTATING"};
const LogManager::LogIndex kLongPrefixChannel = {4, "VOR_BENCH_PREFIX"};
const LogManager::LogIndex kErrorChannel = {5, "VOR_BENCH_CERR"};
const LogManager::LogIndex kRecordChannel = {6, "VOR_BENCH_RECORD"};
constexpr const char* kLineText = "a log line of ordinary length with a number ";

std::string scratchPath(const char* name) {
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder ? folder : "/tmp") + "/" + name;
}

const std::string& vorLogPath() {
    static const std::string path = scratchPath("vor_compare_bench.log");
    return path;
}

const std::string& rotatingLogPath() {
    static const std::string path = scratchPath("vor_compare_bench_rotating.log");
    return path;
}

/// A host sink that takes each text and drops it.
class DiscardingSink : public VOR::Logging::LogSink {
public:
    void write(const char* text, std::size_t) override { benchmark::DoNotOptimize(text); }
};
DiscardingSink discardingSink;

/// A record sink that takes each record's text and drops it.
class DiscardingRecordSink : public VOR::Logging::RecordSink {
public:
    void write(const VOR::Logging::LogRecord& record) override {
        benchmark::DoNotOptimize(record.text().data());
    }
};
DiscardingRecordSink discardingRecordSink;

/// Starts the library with a file channel that has both prefix items, a channel that is off, a
/// host sink's channel and a file channel that rotates (at a size it never reaches), all
/// configured; the files start empty for each benchmark run.
void startLibrary(const benchmark::State&) {
    setenv("VOR_BENCH_FILE_LOG", vorLogPath().c_str(), 1);
    setenv("VOR_BENCH_FILE_LEVEL", "1", 1);
    setenv("VOR_BENCH_FILE_PREFIX", "threadid;datetime", 1);
    setenv("VOR_BENCH_ROTATING_LOG", rotatingLogPath().c_str(), 1);
    setenv("VOR_BENCH_ROTATING_PREFIX", "threadid;datetime", 1);
    setenv("VOR_BENCH_ROTATING_ROTATE", "1000000000000:2", 1);
    setenv("VOR_BENCH_CERR_LOG", "cerr", 1);
    setenv("VOR_BENCH_CERR_PREFIX", "threadid;datetime", 1);
    unsetenv("VOR_BENCH_OFF_LOG");
    VOR::Core::Library::initialize();
    LogManager::instance().isEnabled(kFileChannel);
    LogManager::instance().isEnabled(kOffChannel);
    LogManager::instance().isEnabled(kRotatingChannel);
    LogManager::instance().isEnabled(kErrorChannel);
    VOR::Logging::ChannelSettings host;
    host.hostSink = &discardingSink;
    host.prefixItems = VOR::Logging::LoggingInserter::PREFIX_THREADID |
                       VOR::Logging::LoggingInserter::PREFIX_DATETIME;
    LogManager::instance().configureChannel(kHostChannel, host);
    LogManager::instance().addRecordSink(kRecordChannel, discardingRecordSink);
}

void stopLibrary(const benchmark::State&) {
    VOR::Core::Library::terminate();
    std::remove(vorLogPath().c_str());
    std::remove(rotatingLogPath().c_str());
}

void isEnabledOff(benchmark::State& state) {
    LogManager& manager = LogManager::instance();
    for (auto _ : state)
        benchmark::DoNotOptimize(manager.isEnabled(kOffChannel));
}
BENCHMARK(isEnabledOff)
    ->Name("P1_isEnabledOff/vor_core")
    ->Setup(startLibrary)
    ->Teardown(stopLibrary);

void logStatementOff(benchmark::State& state) {
    for (auto _ : state) {
        VOR_LOG(kOffChannel) << kLineText << 42;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(logStatementOff)
    ->Name("P8_logStatementOff/vor_core")
    ->Setup(startLibrary)
    ->Teardown(stopLibrary);

/// What a disabled statement replaces: the inline check of the four-step sequence.
void isEnabledCheckOff(benchmark::State& state) {
    for (auto _ : state) {
        if (LogManager::instance().isEnabled(kOffChannel)) {
            LogStream& stream = LogManager::instance().getLogStream(kOffChannel);
            LogStreamLocker locker(&stream);
            stream.ostr() << kLineText << 42 << '\n';
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(isEnabledCheckOff)
    ->Name("P8_logStatementOff/isEnabled")
    ->Setup(startLibrary)
    ->Teardown(stopLibrary);

/// A leveled statement above VOR_LOG_MAX_LEVEL, on an enabled channel, against an empty loop.
void logAboveCeiling(benchmark::State& state) {
    for (auto _ : state) {
        VOR_LOG_LEVEL(9, kFileChannel) << kLineText << 42;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(logAboveCeiling)
    ->Name("P9_logAboveCeiling/vor_core")
    ->Setup(startLibrary)
    ->Teardown(stopLibrary);

void emptyLoop(benchmark::State& state) {
    for (auto _ : state)
        benchmark::ClobberMemory();
}
BENCHMARK(emptyLoop)->Name("P9_logAboveCeiling/empty");

/// An enabled line into a file through the statement, and through the four steps it replaces.
void logLineTo(benchmark::State& state, const LogManager::LogIndex& index) {
    for (auto _ : state)
        VOR_LOG(index) << kLineText << 42;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(logLineTo, file, kFileChannel)
    ->Name("L3_logLineToFile/vor_core")
    ->Setup(startLibrary)
    ->Teardown(stopLibrary);

void fourStepLineToFile(benchmark::State& state) {
    LogManager& manager = LogManager::instance();
    for (auto _ : state) {
        if (manager.isEnabled(kFileChannel)) {
            LogStream& stream = manager.getLogStream(kFileChannel);
            LogStreamLocker locker(&stream);
            stream.ostr() << kLineText << 42 << '\n';
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(fourStepLineToFile)
    ->Name("L3_logLineToFile/four_steps")
    ->Setup(startLibrary)
    ->Teardown(stopLibrary);

/// The same line to a host sink, and to a file that rotates but never reaches its size; the
/// file line of L3 is the peer of both.
BENCHMARK_CAPTURE(logLineTo, host, kHostChannel)
    ->Name("L4_hostSinkLine/vor_core")
    ->Setup(startLibrary)
    ->Teardown(stopLibrary);
BENCHMARK_CAPTURE(logLineTo, file, kFileChannel)
    ->Name("L4_hostSinkLine/file")
    ->Setup(startLibrary)
    ->Teardown(stopLibrary);
BENCHMARK_CAPTURE(logLineTo, rotating, kRotatingChannel)
    ->Name("L5_rotatingFileLine/vor_core")
    ->Setup(startLibrary)
    ->Teardown(stopLibrary);
BENCHMARK_CAPTURE(logLineTo, file, kFileChannel)
    ->Name("L5_rotatingFileLine/file")
    ->Setup(startLibrary)
    ->Teardown(stopLibrary);

/// A line of three arguments (an int, a double and a string), the way a host reports a result.
void threeArgumentsTo(benchmark::State& state, const LogManager::LogIndex& index) {
    const std::string name = "tiles";
    int tile = 0;
    for (auto _ : state)
        VOR_LOG(index) << "tile " << ++tile << " took " << 12.625 << " ms on " << name;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(threeArgumentsTo, file, kFileChannel)
    ->Name("L6_threeArgumentsToFile/vor_core")
    ->Setup(startLibrary)
    ->Teardown(stopLibrary);
BENCHMARK_CAPTURE(threeArgumentsTo, host, kHostChannel)
    ->Name("L7_threeArgumentsToHostSink/vor_core")
    ->Setup(startLibrary)
    ->Teardown(stopLibrary);

/// Lines into standard error (run the program with 2>/dev/null, or into a file).
BENCHMARK_CAPTURE(logLineTo, cerr, kErrorChannel)
    ->Name("L8_standardErrorLine/vor_core")
    ->Setup(startLibrary)
    ->Teardown(stopLibrary);

/// The host sink's line from four threads at once.
BENCHMARK_CAPTURE(logLineTo, host, kHostChannel)
    ->Name("L9_hostSinkLine4threads/vor_core")
    ->Threads(4)
    ->UseRealTime()
    ->Setup(startLibrary)
    ->Teardown(stopLibrary);

/// A line to a channel that has only a record sink, from one thread and from four.
BENCHMARK_CAPTURE(logLineTo, record, kRecordChannel)
    ->Name("R1_recordSinkLine/vor_core")
    ->Setup(startLibrary)
    ->Teardown(stopLibrary);
BENCHMARK_CAPTURE(logLineTo, record, kRecordChannel)
    ->Name("R2_recordSinkLine4threads/vor_core")
    ->Threads(4)
    ->UseRealTime()
    ->Setup(startLibrary)
    ->Teardown(stopLibrary);

#ifdef VOR_BENCH_HAVE_FMT
/// The three-argument line as a format-string statement into the durable file.
void formatStatementToFile(benchmark::State& state) {
    const std::string name = "tiles";
    int tile = 0;
    for (auto _ : state)
        VOR_LOG_FORMAT(kFileChannel, "tile {} took {} ms on {}", ++tile, 12.625, name);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(formatStatementToFile)
    ->Name("G1_formatStatementToFile/vor_core")
    ->Setup(startLibrary)
    ->Teardown(stopLibrary);
#endif

void functionLoggerOff(benchmark::State& state) {
    for (auto _ : state) {
        FunctionLogger trace("Bench", "traced", kOffChannel);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(functionLoggerOff)
    ->Name("P2_functionLoggerOff/vor_core")
    ->Setup(startLibrary)
    ->Teardown(stopLibrary);

/// A channel configured from a prefix value of range(0) bytes ("a;" repeated, then "threadid"):
/// reading the value is linear in its length when the 1 MB row takes 16 times the 64 KB row.
void configureLongPrefix(benchmark::State& state) {
    std::string value;
    while (value.size() < static_cast<std::size_t>(state.range(0)))
        value += "a;";
    value += "threadid";
    setenv("VOR_BENCH_PREFIX_LOG", "cout", 1);
    setenv("VOR_BENCH_PREFIX_PREFIX", value.c_str(), 1);
    for (auto _ : state) {
        VOR::Core::Library::initialize();
        benchmark::DoNotOptimize(LogManager::instance().isEnabled(kLongPrefixChannel));
        VOR::Core::Library::terminate();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(configureLongPrefix)->Name("C1_prefixValue/vor_core")->Arg(1 << 16)->Arg(1 << 20);

/// A run of text inside one line through the filter, against the same run straight into a file.
void textRunToFile(benchmark::State& state) {
    LogStream& stream = LogManager::instance().getLogStream(kFileChannel);
    const std::string text(256, 'x');
    LogStreamLocker locker(&stream);
    for (auto _ : state)
        stream.ostr() << text;
    stream.ostr() << '\n';
    state.SetBytesProcessed(state.iterations() * 256);
}
BENCHMARK(textRunToFile)
    ->Name("L1_textRunToFile/vor_core")
    ->Setup(startLibrary)
    ->Teardown(stopLibrary);

void standardTextRunToFile(benchmark::State& state) {
    const std::string path = scratchPath("std_compare_bench.log");
    {
        std::ofstream file(path, std::ios::out | std::ios::trunc);
        const std::string text(256, 'x');
        for (auto _ : state)
            file << text;
        file << '\n';
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(state.iterations() * 256);
}
BENCHMARK(standardTextRunToFile)->Name("L1_textRunToFile/std");

/// Takes text and drops it, so that a row measures only the formatting of a line.
class DiscardingBuffer : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char_type*, std::streamsize count) override { return count; }
};

/// The line prefix alone: thread id and date-time, then the text, into a buffer that drops it.
void prefixFormat(benchmark::State& state) {
    VOR::Logging::LoggingInserter inserter;
    inserter.setPrefixItems(VOR::Logging::LoggingInserter::PREFIX_THREADID |
                            VOR::Logging::LoggingInserter::PREFIX_DATETIME);
    DiscardingBuffer sink;
    const std::string line = std::string(kLineText) + "42\n";
    for (auto _ : state)
        inserter.write(sink, line.data(), static_cast<std::streamsize>(line.size()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(prefixFormat)->Name("L2_prefixFormat/vor_core");

#ifdef VOR_BENCH_HAVE_SPDLOG

void spdlogPrefixFormat(benchmark::State& state) {
    spdlog::pattern_formatter formatter("%t %Y/%m/%d %H:%M:%S %v");
    spdlog::memory_buf_t buffer;
    for (auto _ : state) {
        const spdlog::details::log_msg message("bench", spdlog::level::info,
                                               "a log line of ordinary length with a number 42");
        formatter.format(message, buffer);
        benchmark::DoNotOptimize(buffer.data());
        buffer.clear();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(spdlogPrefixFormat)->Name("L2_prefixFormat/spdlog");

/// A logger at level info, over a sink that drops what reaches it (nothing does here).
std::shared_ptr<spdlog::logger> spdLogger;

void startSpdlog(const benchmark::State&) {
    spdLogger =
        std::make_shared<spdlog::logger>("bench", std::make_shared<spdlog::sinks::null_sink_mt>());
    spdLogger->set_level(spdlog::level::info);
}

void stopSpdlog(const benchmark::State&) {
    spdLogger.reset();
}

void spdlogDebugOff(benchmark::State& state) {
    spdlog::logger& logger = *spdLogger;
    for (auto _ : state)
        logger.debug("a disabled message");
}
BENCHMARK(spdlogDebugOff)->Name("P1_isEnabledOff/spdlog")->Setup(startSpdlog)->Teardown(stopSpdlog);

/// spdlog has no traced-function object: the nearest is a disabled statement pair.
void spdlogTracePairOff(benchmark::State& state) {
    spdlog::logger& logger = *spdLogger;
    for (auto _ : state) {
        logger.trace("Enter Bench::traced");
        logger.trace("Exit  Bench::traced");
        benchmark::ClobberMemory();
    }
}
BENCHMARK(spdlogTracePairOff)
    ->Name("P2_functionLoggerOff/spdlog")
    ->Setup(startSpdlog)
    ->Teardown(stopSpdlog);

/// The nearest to a host sink: a sink that formats each message with the logger's pattern and
/// hands the text on (here, to nothing).
class FormattingCallbackSink final : public spdlog::sinks::base_sink<std::mutex> {
protected:
    void sink_it_(const spdlog::details::log_msg& message) override {
        spdlog::memory_buf_t text;
        formatter_->format(message, text);
        benchmark::DoNotOptimize(text.data());
    }
    void flush_() override {}
};

constexpr const char* kPattern = "%t %Y/%m/%d %H:%M:%S %v";

/// Loggers with the file channel's pattern: into a file flushed after every line (as durable as
/// the file channel), into the formatting sink, and into standard error.
std::shared_ptr<spdlog::logger> spdPeer;

template <class Sink>
void startPeer(const std::shared_ptr<Sink>& sink, bool flushEveryLine) {
    spdPeer = std::make_shared<spdlog::logger>("peer", sink);
    spdPeer->set_pattern(kPattern);
    if (flushEveryLine)
        spdPeer->flush_on(spdlog::level::trace);
}

const std::string& spdlogPath() {
    static const std::string path = scratchPath("spdlog_compare_bench.log");
    return path;
}

void startFilePeer(const benchmark::State&) {
    startPeer(std::make_shared<spdlog::sinks::basic_file_sink_mt>(spdlogPath(), true), true);
}
void startCallbackPeer(const benchmark::State&) {
    startPeer(std::make_shared<FormattingCallbackSink>(), false);
}
void startStandardErrorPeer(const benchmark::State&) {
    startPeer(std::make_shared<spdlog::sinks::stderr_sink_mt>(), false);
}
void stopPeer(const benchmark::State&) {
    spdPeer.reset();
    std::remove(spdlogPath().c_str());
}

void spdlogLine(benchmark::State& state) {
    spdlog::logger& logger = *spdPeer;
    for (auto _ : state)
        logger.info("a log line of ordinary length with a number {}", 42);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(spdlogLine)
    ->Name("L8_standardErrorLine/spdlog")
    ->Setup(startStandardErrorPeer)
    ->Teardown(stopPeer);
BENCHMARK(spdlogLine)
    ->Name("L9_hostSinkLine4threads/spdlog_callback")
    ->Threads(4)
    ->UseRealTime()
    ->Setup(startCallbackPeer)
    ->Teardown(stopPeer);

/// The nearest to a record sink: a sink that receives each message's fields (log_msg).
class MessageSink final : public spdlog::sinks::base_sink<std::mutex> {
protected:
    void sink_it_(const spdlog::details::log_msg& message) override {
        benchmark::DoNotOptimize(message.payload.data());
    }
    void flush_() override {}
};

void startMessagePeer(const benchmark::State&) {
    startPeer(std::make_shared<MessageSink>(), false);
}
BENCHMARK(spdlogLine)
    ->Name("R1_recordSinkLine/spdlog_log_msg")
    ->Setup(startMessagePeer)
    ->Teardown(stopPeer);
BENCHMARK(spdlogLine)
    ->Name("R2_recordSinkLine4threads/spdlog_log_msg")
    ->Threads(4)
    ->UseRealTime()
    ->Setup(startMessagePeer)
    ->Teardown(stopPeer);

void spdlogThreeArguments(benchmark::State& state) {
    spdlog::logger& logger = *spdPeer;
    const std::string name = "tiles";
    int tile = 0;
    for (auto _ : state)
        logger.info("tile {} took {} ms on {}", ++tile, 12.625, name);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(spdlogThreeArguments)
    ->Name("L6_threeArgumentsToFile/spdlog_flush_on")
    ->Setup(startFilePeer)
    ->Teardown(stopPeer);
BENCHMARK(spdlogThreeArguments)
    ->Name("G1_formatStatementToFile/spdlog_flush_on")
    ->Setup(startFilePeer)
    ->Teardown(stopPeer);
BENCHMARK(spdlogThreeArguments)
    ->Name("L7_threeArgumentsToHostSink/spdlog_callback")
    ->Setup(startCallbackPeer)
    ->Teardown(stopPeer);

#endif

} // namespace
