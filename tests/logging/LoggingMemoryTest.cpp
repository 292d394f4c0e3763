// Logging and tracing memory under the counting hooks, which this binary installs before any
// test runs: where the objects come from, that a cycle hands everything back, and that an
// allocation refused half-way leaves each object as it was.
#include "LoggingTestSupport.h"

#include "CountingHooks.h"
#include "Environment.h"
#include "Throws.h"

#include <vor/core/CoreLibrary.h>
#include <vor/core/exceptions/InternalException.h>
#include <vor/core/logging/FunctionLogger.h>
#include <vor/core/logging/LogManager.h>
#include <vor/core/logging/LogStream.h>
#include <vor/core/logging/LoggingInserter.h>
#include <vor/core/tracing/TraceManager.h>

#include <vor/core/ThreadID.h>

#include <algorithm>
#include <cstddef>
#include <new>
#include <string>
#include <thread>
#include <vector>

using VOR::Core::Library;
using VOR::Logging::FunctionLogger;
using VOR::Logging::LoggingInserter;
using VOR::Logging::LogManager;
using VOR::Logging::LogStream;
using VOR::Logging::LogStreamLocker;
using vor::test::memoryCounts;
using vor::test::RefusedAllocations;
using VOR::Tracing::TraceManager;

namespace {

// Initialising this constant makes the call during static initialisation. The value itself is not
// used.
[[maybe_unused]] const bool kCountingHooks = vor::test::installCountingHooksBeforeTests();

/// Every test must hand back all the memory it took.
class LoggingMemoryTest : public vor::test::LoggingTest {
protected:
    void SetUp() override {
        LoggingTest::SetUp();
        // Taken after the base class has set up and compared before it tears down, so that memory
        // the base fixture holds does not count. Tests must therefore stop the library or log
        // manager themselves before they end.
        outstanding_ = memoryCounts().outstanding();
    }
    void TearDown() override {
        EXPECT_EQ(memoryCounts().outstanding(), outstanding_);
        LoggingTest::TearDown();
    }

    std::size_t outstanding_ = 0;
};

/// Runs `attempt` with 0, 1, 2, ... allocations allowed until it succeeds; after every failure
/// `check` runs. Returns how many attempts failed.
template <class Attempt, class Check>
int retryUntilAllocationsSuffice(Attempt attempt, Check check) {
    // If an attempt needs three allocations, the tries with 0, 1 and 2 allowed fail and the one
    // with 3 succeeds, so the result is 3. An attempt that needs none returns 0. Any exception
    // other than bad_alloc ends the loop and reaches the caller.
    for (std::size_t allowed = 0;; ++allowed) {
        try {
            // Declared inside the try block, so it is destroyed before the handler runs `check`.
            // On success the attempt's effects remain, and the caller has to undo them.
            RefusedAllocations refused(allowed);
            attempt();
            return static_cast<int>(allowed);
        } catch (const std::bad_alloc&) {
            check();
        }
    }
}

TEST_F(LoggingMemoryTest, ACycleTagsItsObjectsAndGivesBackAllItsMemory) {
    const std::string first = channelName("_A");
    const std::string second = channelName("_B");
    const std::string debugger = channelName("_D");
    const std::string off = channelName("_OFF");
    setVariable(first + "_LOG", "shared.log");
    setVariable(first + "_PREFIX", "threadid;datetime");
    setVariable(second + "_LOG", "shared.log");
    setVariable(debugger + "_LOG", "debugger");
    // The first two channels share one file, the third goes to the debugger, and the last has no
    // variables set and stays off.
    const LogManager::LogIndex channels[] = {
        {0, first.c_str()}, {1, second.c_str()}, {100, debugger.c_str()}, {7, off.c_str()}};

    Library::initialize();
    LogManager& manager = LogManager::instance();
    EXPECT_EQ(vor::test::requestOf(&manager).file, "core/logging/LogManager.cpp");
    EXPECT_EQ(vor::test::requestOf(TraceManager::instance()).file, "core/tracing/TraceManager.cpp");
    for (const LogManager::LogIndex& index : channels) {
        FunctionLogger traced("Memory", "cycle", index);
        // The channel that is off is skipped here, though its FunctionLogger above was still built
        // and destroyed.
        if (manager.isEnabled(index)) {
            EXPECT_EQ(vor::test::requestOf(&manager.getLogStream(index)).file,
                      "core/logging/LogManager.cpp");
        }
    }
    Library::terminate();
    // The text is read after the stop, when the stream has been destroyed and its file is
    // complete.
    EXPECT_NE(vor::test::readLog("shared.log").find("Exit  Memory::cycle"), std::string::npos);
}

// Many start and stop cycles with file logging: every cycle hands back all the memory it took,
// and each start reads the configuration afresh and empties the file.
TEST_F(LoggingMemoryTest, ManyCyclesWithFileLoggingGiveBackAllTheirMemory) {
    constexpr int kCycles = 1000;
    const std::string first = channelName("_A");
    const std::string second = channelName("_B");
    setVariable(first + "_LOG", "cycles.log");
    setVariable(first + "_PREFIX", "threadid");
    setVariable(first + "_LEVEL", "0");
    setVariable(second + "_LOG", "cycles.log");
    const LogManager::LogIndex channels[] = {{0, first.c_str()}, {9, second.c_str()}};
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        // The level alternates between 0 and 1, so a start that kept the previous configuration
        // would give wrong lines. setVariable above already arranged the removal of this variable;
        // here its value changes.
        vor::test::setEnv(first + "_LEVEL", std::to_string(cycle % 2));
        Library::initialize();
        for (const LogManager::LogIndex& index : channels) {
            FunctionLogger traced("Cycle", "run", index);
            FunctionLogger leveled("Cycle", "odd", 1, index); // the first channel's odd cycles
            LogStream& stream = LogManager::instance().getLogStream(index);
            // Declared after both loggers and so destroyed before them: the lock is released
            // first, then the "odd" exit line and the "run" exit line follow.
            LogStreamLocker locker(&stream);
            stream.ostr() << "cycle " << cycle << '\n';
        }
        VOR::Tracing::trace("cycle");
        Library::terminate();
        // An assertion that ends the test, so a leak is reported at the first cycle that has it
        // instead of in each later one.
        ASSERT_EQ(memoryCounts().outstanding(), outstanding_) << "after cycle " << cycle;
    }
    const VOR::String id = VOR::ThreadID().asString();
    const std::string tid(id.data(), id.size());
    const std::string last = std::to_string(kCycles - 1);
    // Each start empties the file, so just cycle 999 is left, an odd one in which the first
    // channel also writes the level-1 trace. Its text line has five blanks after the id: one
    // separator and two for each of the two open calls. The second channel sets no prefix
    // variable, yet its lines carry the id, because the prefix belongs to the stream both share.
    EXPECT_EQ(vor::test::readLog("cycles.log"),
              tid + " Enter Cycle::run\n" + tid + "   Enter Cycle::odd\n" + tid + "     cycle " +
                  last + "\n" + tid + "   Exit  Cycle::odd\n" + tid + " Exit  Cycle::run\n" + tid +
                  " Enter Cycle::run\n" + tid + "   cycle " + last + "\n" + tid +
                  " Exit  Cycle::run\n");
}

TEST_F(LoggingMemoryTest, StopReleasesTheTraceManagerBeforeTheLogManager) {
    Library::initialize();
    // Both addresses are taken while the managers exist; after the stop they are merely compared,
    // not followed.
    const void* logManager = &LogManager::instance();
    const void* traceManager = TraceManager::instance();
    // Built after the start, so the list begins with releases made by the stop.
    vor::test::RecordedReleases releases;
    Library::terminate();
    const std::vector<const void*> blocks = releases.blocks();
    // A block that was not released gets the position blocks.size(). The assertion below rules
    // that out for the log manager, and the last check then rules it out for the trace manager
    // too, since its position must be smaller.
    const auto position = [&](const void* block) {
        return std::find(blocks.begin(), blocks.end(), block) - blocks.begin();
    };
    ASSERT_LT(position(logManager), std::ptrdiff_t(blocks.size()));
    EXPECT_LT(position(traceManager), position(logManager));
}

TEST_F(LoggingMemoryTest, FailedStartLeavesTheLibraryStoppedAtEveryAllocation) {
    const int failures = retryUntilAllocationsSuffice(
        [] { Library::initialize(); },
        [this] {
            // Runs after each failed start: the library must report itself stopped, neither
            // manager may be reachable, and the memory count must be back at its value from before
            // the test. The next attempt then starts from the same state.
            EXPECT_FALSE(Library::isInitialized());
            EXPECT_EQ(TraceManager::pTraceManager_, nullptr);
            EXPECT_TRUE(vor::test::throws<VOR::InternalException>(
                [] { LogManager::instance(); }, "core/logging/LogManager.cpp", "pLogManager_"));
            EXPECT_EQ(memoryCounts().outstanding(), outstanding_);
        });
    EXPECT_GT(failures, 1); // both managers allocate
    // The last attempt succeeded, so the library is running and must be stopped before the fixture
    // compares the memory counts.
    Library::terminate();
}

TEST_F(LoggingMemoryTest, StreamThatCannotBeBuiltFreesWhatItTook) {
    // Long enough not to fit inside a string object, so that storing the name takes an allocation
    // that can be refused.
    const std::string longFile = pathOf("a-sink-name-longer-than-any-short-string.log");
    for (const std::string& sink : {longFile, std::string("debugger"), std::string("cout")}) {
        SCOPED_TRACE(sink);
        // Built before the count is taken and outside the attempt, so its own memory is neither
        // refused nor counted.
        const VOR::String name(sink.c_str());
        const std::size_t before = memoryCounts().outstanding();
        const int failures =
            retryUntilAllocationsSuffice([&] { LogStream stream(name); },
                                         [&] { EXPECT_EQ(memoryCounts().outstanding(), before); });
        EXPECT_GT(failures, 0);
    }
}

TEST_F(LoggingMemoryTest, StreamReleasesItsLockLastAfterItsName) {
    {
        // The temporary name is gone at the end of this statement, and the locker goes before the
        // stream. The last release recorded after the block therefore comes from the stream's
        // destructor.
        LogStream stream(
            VOR::String(pathOf("a-sink-name-longer-than-any-short-string.log").c_str()));
        LogStreamLocker locker(&stream);
        stream.ostr() << "text\n";
    }
    // The name's storage comes from the allocator, the lock through the deleter.
    EXPECT_EQ(vor::test::lastRelease().file, "core/utility/SharedPtr.h");
}

TEST_F(LoggingMemoryTest, ChannelWhoseConfigurationFailsIsConfiguredAfreshOnItsNextUse) {
    const std::string name = channelName();
    setVariable(name + "_LOG", "retried.log");
    setVariable(name + "_LEVEL", "2");
    setVariable(name + "_PREFIX", "threadid");
    const LogManager::LogIndex index{3, name.c_str()};
    // Done before any allocation is refused, so the failures below come from the channel's first
    // use and not from building the manager.
    LogManager::initialize();
    const int failures =
        retryUntilAllocationsSuffice([&] { LogManager::instance().isEnabled(index); }, [] {});
    EXPECT_GT(failures, 0);
    LogManager& manager = LogManager::instance();
    // The level is inclusive: with 2 configured, level 2 is written and 3 is not. A channel left
    // half configured by a failed attempt would show here, or in the file name or prefix checked
    // below.
    EXPECT_TRUE(manager.isEnabled(2, index));
    EXPECT_FALSE(manager.isEnabled(3, index));
    {
        LogStream& stream = manager.getLogStream(index);
        LogStreamLocker locker(&stream);
        stream.ostr() << "x\n";
    }
    const VOR::String id = VOR::ThreadID().asString();
    EXPECT_EQ(vor::test::readLog("retried.log"), std::string(id.data(), id.size()) + " x\n");
    LogManager::terminate();
}

// The configuration runs the host's hooks, which may log: here the hook configures a second
// channel of the same sink while the first channel's stream is being made.
TEST_F(LoggingMemoryTest, HookThatOpensTheSinkBeingOpenedLeavesBothChannelsOnOneStream) {
    const std::string first = channelName() + "_first";
    const std::string second = channelName() + "_second";
    setVariable(first + "_LOG", "shared.log");
    setVariable(second + "_LOG", "shared.log");
    const LogManager::LogIndex firstIndex{1, first.c_str()};
    const LogManager::LogIndex secondIndex{0, second.c_str()};
    LogManager::initialize();
    LogManager& manager = LogManager::instance();
    {
        vor::test::CallInAllocation hostLogs("core/logging/LogManager.cpp",
                                             [&] { manager.isEnabled(secondIndex); });
        ASSERT_TRUE(manager.isEnabled(firstIndex));
    }
    LogStream& stream = manager.getLogStream(firstIndex);
    EXPECT_EQ(&manager.getLogStream(secondIndex), &stream);
    {
        LogStreamLocker locker(&stream);
        stream.ostr() << "x\n";
    }
    EXPECT_EQ(vor::test::readLog("shared.log"), "x\n");
    LogManager::terminate();
}

// A hook that logs to a channel beyond the channel table grows the table while the library
// is growing it, or while it is configuring a channel: neither channel may lose its settings.
TEST_F(LoggingMemoryTest, HookThatGrowsTheChannelTableLosesNoChannelsSettings) {
    struct Case {
        const char* during;  // the source tag of the allocation whose hook logs
        bool settingsInCode; // the first channel configured in code, else from its variables
    };
    for (const Case& c :
         {Case{"core/memory/VORAllocator.h", false}, Case{"core/logging/LogManager.cpp", true}}) {
        SCOPED_TRACE(c.during);
        const std::string first = channelName() + "_first";
        const std::string beyond = channelName() + "_beyond";
        setVariable(first + "_LEVEL", "2");
        if (!c.settingsInCode)
            setVariable(first + "_LOG", "first.log");
        const LogManager::LogIndex firstIndex{1, first.c_str()};
        const LogManager::LogIndex beyondIndex{1000, beyond.c_str()};
        LogManager::initialize();
        LogManager& manager = LogManager::instance();
        {
            vor::test::CallInAllocation hostLogs(c.during,
                                                 [&] { manager.setLevel(beyondIndex, 4); });
            if (c.settingsInCode) {
                VOR::Logging::ChannelSettings settings;
                settings.sink = "first.log";
                settings.level = 3;
                manager.configureChannel(firstIndex, settings);
            } else {
                manager.isEnabled(firstIndex);
            }
        }
        EXPECT_EQ(manager.getLevel(beyondIndex), 4);
        EXPECT_EQ(manager.getLevel(firstIndex), c.settingsInCode ? 3 : 2);
        EXPECT_TRUE(manager.isEnabled(firstIndex));
        LogManager::terminate();
    }
}

TEST_F(LoggingMemoryTest, FunctionLoggerThatCannotIndentWritesNoEnterLine) {
    const std::string name = channelName();
    setVariable(name + "_LOG", "unmatched.log");
    const LogManager::LogIndex index{0, name.c_str()};
    LogManager::initialize();
    // Getting the stream first configures the channel and opens the file, so the refusal below
    // meets the logger's own work.
    LogStream& stream = LogManager::instance().getLogStream(index);
    {
        // This thread has no indentation entry on the new stream yet: making it is refused.
        RefusedAllocations refused;
        // The constructor throws, so no destructor runs and no exit line is written either. An
        // enter line written before the indentation step would be left without its partner.
        EXPECT_THROW(FunctionLogger("Scope", "f", index), std::bad_alloc);
    }
    EXPECT_EQ(stream.getIndent(), 0);
    EXPECT_EQ(vor::test::readLog("unmatched.log"), "");
    LogManager::terminate();
}

// Threads that come and go, each tracing a function, leave the stream's memory as it was after
// the first of them, and a thread that goes back into a function needs no new memory.
TEST_F(LoggingMemoryTest, ThreadsBackAtZeroIndentationLeaveNothingInTheStream) {
    const std::string name = channelName();
    setVariable(name + "_LOG", "churn.log");
    const LogManager::LogIndex index{0, name.c_str()};
    LogManager::initialize();
    const auto traceOnNewThread = [&] {
        // The logger is a temporary that dies at the end of its statement: it writes the enter and
        // exit lines and brings the thread back to indentation 0 before the thread ends.
        std::thread([&] { FunctionLogger("Scope", "f", index); }).join();
    };
    traceOnNewThread();
    // Measured after one thread has run, because configuring the channel and opening the stream
    // take memory that stays until the manager stops.
    const std::size_t afterFirst = memoryCounts().outstanding();
    for (int thread = 0; thread < 200; ++thread)
        traceOnNewThread();
    EXPECT_EQ(memoryCounts().outstanding(), afterFirst);
    {
        RefusedAllocations refused;
        // The main thread has not traced on this stream before, and still has to manage without a
        // new allocation.
        FunctionLogger("Scope", "f", index);
    }
    // One first thread, 200 more and the main thread make 202 traced calls, each with an enter and
    // an exit line: 404 lines.
    EXPECT_EQ(vor::test::splitLines(vor::test::readLog("churn.log")).size(), 2u * 202);
    LogManager::terminate();
}

// A thread whose indentation goes back to zero, and one that sets zero without having indented,
// each leave one entry spare in the stream: the next thread to indent takes it, without an
// allocation that could fail.
TEST_F(LoggingMemoryTest, ZeroIndentationLeavesASpareForTheNextThreadToIndent) {
    const std::vector<int> waysToZero[] = {{2, 0}, {0}};
    for (const std::vector<int>& indents : waysToZero) {
        LogStream stream("spare.log");
        for (int indent : indents) {
            LogStreamLocker locker(&stream);
            stream.setIndent(indent);
        }
        std::thread([&] {
            RefusedAllocations refused;
            LogStreamLocker locker(&stream);
            EXPECT_NO_THROW(stream.setIndent(2)) << "after " << indents.size() << " indents";
            EXPECT_EQ(stream.getIndent(), 2);
        }).join();
    }
}

// A host sink's text that could not be held is lost alone: the next statement's text arrives.
TEST_F(LoggingMemoryTest, HostSinkTextLostToARefusedAllocationDropsNoLaterText) {
    vor::test::KeepingSink sink;
    LogStream stream(sink);
    const auto writeLine = [&](const char* text) {
        LogStreamLocker locker(&stream);
        stream.ostr() << text << '\n';
    };
    {
        vor::test::OneRefusedAllocation refused;
        writeLine("lost");
    }
    writeLine("kept");
    EXPECT_EQ(sink.texts, std::vector<std::string>{"kept\n"});
}

TEST_F(LoggingMemoryTest, InserterAssignmentThatCannotAllocateKeepsItsTarget) {
    LoggingInserter source;
    source.setIndent(1);
    // Gives the source a second entry, under another thread's id, so that copying it needs more
    // room than the target's single entry offers.
    std::thread([&] { source.setIndent(3); }).join();
    LoggingInserter target;
    target.setIndent(6);
    {
        RefusedAllocations refused; // the second indentation entry needs a new node
        EXPECT_THROW(target = source, std::bad_alloc);
    }
    // The source holds 1 for this thread, so an assignment that stopped half-way after overwriting
    // the entry would show 1 instead of 6.
    EXPECT_EQ(target.getIndent(), 6);
}

} // namespace
