/*
 * Checks that starting and stopping the core library starts and stops the log and trace managers
 * with it, whether by direct calls or through a scope object. The managers are observed through
 * their `instance` functions, which throw an internal exception while stopped. This state is
 * shared by the whole process, so each test has to leave the library stopped for the next one.
 */
#include "LoggingTestSupport.h"

#include <vor/core/CoreLibrary.h>
#include <vor/core/logging/LogManager.h>
#include <vor/core/tracing/TraceManager.h>

#include <thread>

using VOR::Core::AutoInitializer;
using VOR::Core::Library;
using VOR::Logging::LogManager;
using vor::test::expectInternalException;
using VOR::Tracing::TraceManager;

namespace {

const char* const kLibraryFile = "core/CoreLibrary.cpp";

// True only if both managers run. False may mean that just one is stopped, which is why
// `expectManagersStopped` tests each separately.
bool managersRunning() {
    try {
        LogManager::instance();
        return TraceManager::instance() != nullptr;
    } catch (const VOR::InternalException&) {
        return false;
    }
}

void expectManagersStopped() {
    expectInternalException([] { LogManager::instance(); }, "pLogManager_",
                            "core/logging/LogManager.cpp");
    expectInternalException([] { TraceManager::instance(); }, "pTraceManager_",
                            "core/tracing/TraceManager.cpp");
}

TEST(CoreLibrary, StartsAndStopsTheManagersRepeatedly) {
    // The second cycle shows that a stop leaves nothing behind that would block a new start.
    for (int cycle = 0; cycle < 2; ++cycle) {
        EXPECT_FALSE(Library::isInitialized());
        Library::initialize();
        EXPECT_TRUE(Library::isInitialized());
        bool seenOnOtherThread = false;
        // Joined at once, so the plain bool is written before it is read. The started state must
        // not be per thread.
        std::thread([&] { seenOnOtherThread = Library::isInitialized(); }).join();
        EXPECT_TRUE(seenOnOtherThread);
        EXPECT_TRUE(managersRunning());
        Library::terminate();
        EXPECT_FALSE(Library::isInitialized());
        expectManagersStopped();
    }
}

TEST(CoreLibrary, StartingTwiceOrStoppingWhenStoppedIsRefused) {
    expectInternalException([] { Library::terminate(); }, "bInitialized_", kLibraryFile);
    EXPECT_FALSE(Library::isInitialized());
    Library::initialize();
    // The addresses are kept to show that the refused second start did not replace the running
    // managers.
    LogManager* logManager = &LogManager::instance();
    TraceManager* traceManager = TraceManager::instance();
    expectInternalException([] { Library::initialize(); }, "!bInitialized_", kLibraryFile);
    EXPECT_TRUE(Library::isInitialized());
    EXPECT_EQ(&LogManager::instance(), logManager);
    EXPECT_EQ(TraceManager::instance(), traceManager);
    Library::terminate();
}

TEST(CoreLibrary, FailedStartLeavesTheLibraryStopped) {
    // A manager started by hand makes the library's own start fail half-way.
    LogManager::initialize();
    expectInternalException([] { Library::initialize(); }, "!pLogManager_",
                            "core/logging/LogManager.cpp");
    EXPECT_FALSE(Library::isInitialized());
    LogManager::terminate();
    expectManagersStopped();

    // Only the trace manager is stopped by hand below, so `expectManagersStopped` fails if the
    // library's failed start left a log manager running.
    TraceManager::initialize();
    expectInternalException([] { Library::initialize(); }, "!pTraceManager_",
                            "core/tracing/TraceManager.cpp");
    EXPECT_FALSE(Library::isInitialized());
    TraceManager::terminate();
    expectManagersStopped();

    Library::initialize();
    Library::terminate();
}

TEST(AutoInitializer, TiesOneCycleToAScope) {
    {
        AutoInitializer scope;
        EXPECT_TRUE(Library::isInitialized());
        EXPECT_TRUE(managersRunning());
    }
    EXPECT_FALSE(Library::isInitialized());
    {
        AutoInitializer scope;
        // After this the destructor no longer stops the library, so the test has to do it.
        scope.release();
    }
    EXPECT_TRUE(Library::isInitialized());
    Library::terminate();
}

TEST(AutoInitializer, ConstructionWhileStartedThrowsAndLeavesTheLibraryRunning) {
    Library::initialize();
    // An object whose constructor throws is never destroyed, so no destructor runs that could stop
    // the library started above.
    expectInternalException([] { AutoInitializer scope; }, "!bInitialized_", kLibraryFile);
    EXPECT_TRUE(Library::isInitialized());
    EXPECT_TRUE(managersRunning());
    Library::terminate();
}

TEST(AutoInitializer, SwallowsTheFailedStopOfALibraryStoppedByHand) {
    {
        AutoInitializer scope;
        // The destructor's own stop now fails, as it does for any stopped library. An exception
        // leaving a destructor would end the process, so reaching the next expectation shows it
        // was held back.
        Library::terminate();
    }
    EXPECT_FALSE(Library::isInitialized());
}

} // namespace
