// Lines into one file from 1 to 16 threads, durable and held. Each line carries the thread id and
// the local date and time.
//
// Rows: D<n>_durableLines<n>threads/<side>, durable lines: every line is in the operating system
// when the call that wrote it returns. Total lines per second of all threads, where side is
//   vor_core         a VOR_LOG statement per line (durable when the statement ends),
//   four_steps       a LogStreamLocker around each line (its release makes the line durable),
//   spdlog           basic_file_sink_mt with flush_on(trace): one flush per line,
//   spdlog_buffered  the same without flushing (not durable; the speed of light here).
// Rows: K<n>_heldLines<n>threads/<side>, lines that reach the file later, in large writes:
//   vor_core         a VOR_LOG statement per line on a channel holding its text up to 100 ms
//                    (kept in a file beside the log, so that a crash loses none of it),
//   spdlog_buffered  basic_file_sink_mt without flushing (its buffer dies with the process),
//   spdlog_async     an async_logger over that sink, one worker thread, a queue of 8192 lines
//                    that blocks when full (its queue dies with the process too).
// What the sinks still hold when the timed loop ends goes out after it, untimed.
#include <vor/core/logging/Log.h>
#include <vor/core/logging/LogManager.h>
#include <vor/core/logging/LogStream.h>
#include <vor/core/logging/LoggingInserter.h>

#include <benchmark/benchmark.h>

#ifdef VOR_BENCH_HAVE_SPDLOG
#include <spdlog/async.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

using VOR::Logging::LoggingInserter;
using VOR::Logging::LogManager;
using VOR::Logging::LogStream;
using VOR::Logging::LogStreamLocker;

namespace {

constexpr int kThreadCounts[] = {1, 2, 4, 8, 16};
constexpr int kHeldThreadCounts[] = {1, 4, 16};
constexpr unsigned int kHeldMilliseconds = 100;

/// A file of its own for each run, removed afterwards. The name is this process's own, so that
/// two benchmark processes at once do not share a held file (the second would then write
/// through).
std::string benchFile(const char* side) {
    static const std::string process = std::to_string(std::random_device()());
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder ? folder : "/tmp") + "/vor_durable_lines_" + process + "_" + side +
           ".log";
}

// The threads of one run share the sink that thread 0 makes before the timed loop and frees
// after it: Google Benchmark starts and stops the loops of all threads together.

template <bool kHeld>
void vorStatement(benchmark::State& state) {
    static const LogManager::LogIndex kChannel = {0, "VOR_BENCH_DURABLE"};
    const std::string path = benchFile(kHeld ? "vor_statement_held" : "vor_statement");
    if (state.thread_index() == 0) {
        LogManager::initialize();
        VOR::Logging::ChannelSettings settings;
        settings.sink = path.c_str();
        settings.prefixItems = LoggingInserter::PREFIX_THREADID | LoggingInserter::PREFIX_DATETIME;
        LogManager::instance().configureChannel(kChannel, settings);
        if (kHeld)
            LogManager::instance().setFlushInterval(kChannel, kHeldMilliseconds);
    }
    for (auto _ : state)
        VOR_LOG(kChannel) << "a log line of ordinary length with a number " << 42;
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0) {
        LogManager::terminate();
        std::remove(path.c_str());
    }
}

void fourSteps(benchmark::State& state) {
    static LogStream* stream = nullptr;
    const std::string path = benchFile("four_steps");
    if (state.thread_index() == 0) {
        stream = new LogStream(VOR::String(path.c_str()));
        stream->setPrefixItems(LoggingInserter::PREFIX_THREADID | LoggingInserter::PREFIX_DATETIME);
    }
    for (auto _ : state) {
        LogStreamLocker locker(stream);
        stream->ostr() << "a log line of ordinary length with a number " << 42 << '\n';
    }
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0) {
        delete stream;
        std::remove(path.c_str());
    }
}

#ifdef VOR_BENCH_HAVE_SPDLOG
/// The timed loop of an spdlog row into `path`; thread 0 frees the logger and the file after.
void spdlogLines(benchmark::State& state, std::shared_ptr<spdlog::logger>& logger,
                 const std::string& path) {
    for (auto _ : state)
        logger->info("a log line of ordinary length with a number {}", 42);
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0) {
        logger.reset();
        std::remove(path.c_str());
    }
}

void spdlogAsync(benchmark::State& state) {
    static std::shared_ptr<spdlog::logger> logger;
    const std::string path = benchFile("spdlog_async");
    if (state.thread_index() == 0) {
        static std::shared_ptr<spdlog::details::thread_pool> pool =
            std::make_shared<spdlog::details::thread_pool>(8192, 1);
        logger = std::make_shared<spdlog::async_logger>(
            "held", std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, true), pool,
            spdlog::async_overflow_policy::block);
        logger->set_pattern("%t %Y/%m/%d %H:%M:%S %v");
    }
    spdlogLines(state, logger, path);
}

template <bool kFlushEveryLine>
void spdlogFile(benchmark::State& state) {
    static std::shared_ptr<spdlog::logger> logger;
    const std::string path = benchFile(kFlushEveryLine ? "spdlog" : "spdlog_buffered");
    if (state.thread_index() == 0) {
        logger = std::make_shared<spdlog::logger>(
            "durable", std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, true));
        logger->set_pattern("%t %Y/%m/%d %H:%M:%S %v");
        if (kFlushEveryLine)
            logger->flush_on(spdlog::level::trace);
    }
    spdlogLines(state, logger, path);
}
#endif

/// Registers "<letter><threads>_<what><threads>thread(s)/<side>".
void registerRow(const char* letter, const char* what, int threads, const char* side,
                 void (*run)(benchmark::State&)) {
    const std::string row = letter + std::to_string(threads) + "_" + what +
                            std::to_string(threads) + (threads == 1 ? "thread/" : "threads/");
    benchmark::RegisterBenchmark((row + side).c_str(), run)->Threads(threads)->UseRealTime();
}

[[maybe_unused]] const bool kRegistered = [] {
    for (const int threads : kThreadCounts) {
        registerRow("D", "durableLines", threads, "vor_core", vorStatement<false>);
        registerRow("D", "durableLines", threads, "four_steps", fourSteps);
#ifdef VOR_BENCH_HAVE_SPDLOG
        registerRow("D", "durableLines", threads, "spdlog", spdlogFile<true>);
        registerRow("D", "durableLines", threads, "spdlog_buffered", spdlogFile<false>);
#endif
    }
    for (const int threads : kHeldThreadCounts) {
        registerRow("K", "heldLines", threads, "vor_core", vorStatement<true>);
#ifdef VOR_BENCH_HAVE_SPDLOG
        registerRow("K", "heldLines", threads, "spdlog_buffered", spdlogFile<false>);
        registerRow("K", "heldLines", threads, "spdlog_async", spdlogAsync);
#endif
    }
    return true;
}();

} // namespace
