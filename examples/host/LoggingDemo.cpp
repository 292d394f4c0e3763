// Logging and tracing as a host uses them: start the library for a scope, trace nested calls
// on two threads into one channel, write a locked block of text, show the trace volumes.
#include "Demos.h"

#include <vor/core/CoreLibrary.h>
#include <vor/core/logging/FunctionLogger.h>
#include <vor/core/logging/LogManager.h>
#include <vor/core/logging/LogStream.h>
#include <vor/core/tracing/TraceManager.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>

using VOR::Logging::FunctionLogger;
using VOR::Logging::LogManager;
using VOR::Logging::LogStream;
using VOR::Logging::LogStreamLocker;

namespace {

/// The demo's channel: its variables are VOR_Demo_LOG, VOR_Demo_LEVEL and VOR_Demo_PREFIX.
const LogManager::LogIndex kDemoChannel = {0, "VOR_Demo"};

void setVariable(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value);
#else
    setenv(name, value, 1);
#endif
}

/// Standard output with both prefix items, unless the user configured the channel already.
void configureDemoChannel() {
    if (std::getenv("VOR_Demo_LOG") || std::getenv("VOR_Demo_LEVEL") ||
        std::getenv("VOR_Demo_PREFIX"))
        return;
    setVariable("VOR_Demo_LOG", "cout");
    setVariable("VOR_Demo_LEVEL", "1");
    setVariable("VOR_Demo_PREFIX", "threadid;datetime");
}

void writeLine(const char* text, int value) {
    LogManager& manager = LogManager::instance();
    if (!manager.isEnabled(kDemoChannel))
        return;
    LogStream& stream = manager.getLogStream(kDemoChannel);
    LogStreamLocker locker(&stream);
    stream.ostr() << text << value << '\n';
}

void filterRow(int row) {
    FunctionLogger trace("Demo", "filterRow", 1, kDemoChannel); // only up to level 1
    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // lets the two threads interleave
    writeLine("row ", row);
}

void filterTile(int tile) {
    FunctionLogger trace("Demo", "filterTile", kDemoChannel);
    writeLine("tile ", tile);
    for (int row = 0; row < 2; ++row)
        filterRow(row);
}

const char* const kCategoryNames[] = {"CORE",       "EXCEPTIONS",    "DATA_FLOW", "OGL",
                                      "IMAGE_FLOW", "IMAGE_RUNTIME", "FILTERS",   "FILTER_GRAPH"};

} // namespace

void demoLogging() {
    std::cout << "== logging and tracing\n";
    configureDemoChannel();
    VOR::Core::AutoInitializer library;

    std::thread first(filterTile, 1);
    std::thread second(filterTile, 2);
    first.join();
    second.join();

    LogManager& manager = LogManager::instance();
    if (manager.isEnabled(kDemoChannel)) {
        LogStream& stream = manager.getLogStream(kDemoChannel);
        LogStreamLocker locker(&stream); // the two lines stay together
        stream.ostr() << "both tiles done\n";
        stream.ostr() << "lines are prefixed and indented per thread\n";
    }

    const VOR::Tracing::TraceManager* tracing = VOR::Tracing::TraceManager::instance();
    std::cout << "trace master volume " << tracing->getMasterVolume() << "; categories:";
    for (int i = 0; i < VOR::Tracing::TraceManager::nMaxCategoryEnum_; ++i) {
        std::cout << ' ' << kCategoryNames[i] << '='
                  << tracing->getCategoryVolume(VOR::Tracing::eCategory(i));
    }
    std::cout << '\n';
}
