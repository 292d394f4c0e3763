/*
 * Exercises starting and stopping the library as one process-wide state, together with the log and
 * trace managers that a start brings up. Each test has to leave the library and both managers
 * stopped, because the next one begins from that state and a second start is refused. Refusals are
 * recognised by exception class, source file and the text of the failed check. AutoInitializer is
 * tested as the scoped form of the same start and stop.
 */
#include "LoggingTestSupport.h"
#include "Throws.h"

#include <vor/core/CoreLibrary.h>
#include <vor/core/exceptions/InternalException.h>
#include <vor/core/logging/LogManager.h>
#include <vor/core/tracing/TraceManager.h>

#include <thread>

using VOR::Core::AutoInitializer;
using VOR::Core::Library;
using VOR::Logging::LogManager;
using vor::test::throws;
using VOR::Tracing::TraceManager;

namespace {

const char* const kLibraryFile = "core/CoreLibrary.cpp";

// LogManager::instance throws when no log manager exists, so reaching the second call already
// proves that one runs. The catch turns a refusal by either manager into false.
bool managersRunning() {
    try {
        LogManager::instance();
        return TraceManager::instance() != nullptr;
    } catch (const VOR::InternalException&) {
        return false;
    }
}

// Tests each manager by itself. A false result of managersRunning would not do, since it comes as
// soon as one of the two is missing.
void expectManagersStopped() {
    EXPECT_TRUE(throws<VOR::InternalException>([] { LogManager::instance(); },
                                               "core/logging/LogManager.cpp", "pLogManager_"));
    EXPECT_TRUE(throws<VOR::InternalException>([] { TraceManager::instance(); },
                                               "core/tracing/TraceManager.cpp", "pTraceManager_"));
}

TEST(CoreLibraryTest, StartsAndStopsTheManagersRepeatedly) {
    // The second cycle shows that a stop leaves nothing behind that makes the next start fail.
    for (int cycle = 0; cycle < 2; ++cycle) {
        EXPECT_FALSE(Library::isInitialized());
        Library::initialize();
        EXPECT_TRUE(Library::isInitialized());
        bool seenOnOtherThread = false;
        // The state must hold for the whole process, not just for the thread that called
        // initialize. Joining first makes the thread's write visible to the check.
        std::thread([&] { seenOnOtherThread = Library::isInitialized(); }).join();
        EXPECT_TRUE(seenOnOtherThread);
        EXPECT_TRUE(managersRunning());
        Library::terminate();
        EXPECT_FALSE(Library::isInitialized());
        expectManagersStopped();
    }
}

TEST(CoreLibraryTest, StartingTwiceOrStoppingWhenStoppedIsRefused) {
    EXPECT_TRUE(throws<VOR::InternalException>([] { Library::terminate(); }, kLibraryFile,
                                               "bInitialized_"));
    EXPECT_FALSE(Library::isInitialized());
    Library::initialize();
    LogManager* logManager = &LogManager::instance();
    TraceManager* traceManager = TraceManager::instance();
    EXPECT_TRUE(throws<VOR::InternalException>([] { Library::initialize(); }, kLibraryFile,
                                               "!bInitialized_"));
    EXPECT_TRUE(Library::isInitialized());
    // The refused second start must not have replaced the running managers, so their addresses are
    // compared with those taken before it.
    EXPECT_EQ(&LogManager::instance(), logManager);
    EXPECT_EQ(TraceManager::instance(), traceManager);
    Library::terminate();
}

TEST(CoreLibraryTest, FailedStartLeavesTheLibraryStopped) {
    // A manager started by hand makes the library's own start fail half-way.
    LogManager::initialize();
    EXPECT_TRUE(throws<VOR::InternalException>([] { Library::initialize(); },
                                               "core/logging/LogManager.cpp", "!pLogManager_"));
    EXPECT_FALSE(Library::isInitialized());
    LogManager::terminate();
    // Also catches a trace manager that the failed start might have left running.
    expectManagersStopped();

    TraceManager::initialize();
    EXPECT_TRUE(throws<VOR::InternalException>([] { Library::initialize(); },
                                               "core/tracing/TraceManager.cpp", "!pTraceManager_"));
    EXPECT_FALSE(Library::isInitialized());
    TraceManager::terminate();
    // No log manager was started by hand this time, so one found here would be a leftover of the
    // failed start.
    expectManagersStopped();

    Library::initialize();
    Library::terminate();
}

TEST(AutoInitializerTest, TiesOneCycleToAScope) {
    {
        AutoInitializer scope;
        EXPECT_TRUE(Library::isInitialized());
        EXPECT_TRUE(managersRunning());
    }
    EXPECT_FALSE(Library::isInitialized());
    {
        AutoInitializer scope;
        // After this the destructor no longer stops the library, so the test must do so itself
        // below.
        scope.release();
    }
    EXPECT_TRUE(Library::isInitialized());
    Library::terminate();
}

TEST(AutoInitializerTest, ConstructionWhileStartedThrowsAndLeavesTheLibraryRunning) {
    Library::initialize();
    EXPECT_TRUE(throws<VOR::InternalException>([] { AutoInitializer scope; }, kLibraryFile,
                                               "!bInitialized_"));
    EXPECT_TRUE(Library::isInitialized());
    EXPECT_TRUE(managersRunning());
    Library::terminate();
}

TEST(AutoInitializerTest, SwallowsTheFailedStopOfALibraryStoppedByHand) {
    {
        AutoInitializer scope;
        // The end of the scope then meets a stopped library, a state in which terminate throws. An
        // exception leaving a destructor, which is noexcept by default, would end the process.
        Library::terminate();
    }
    EXPECT_FALSE(Library::isInitialized());
}

} // namespace
