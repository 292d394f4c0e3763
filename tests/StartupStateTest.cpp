// Process-wide state as a freshly loaded library has it: this binary runs nothing else.
#include <vor/core/CoreLibrary.h>
#include <vor/core/tracing/TraceManager.h>

#include <gtest/gtest.h>

#include <thread>

using VOR::Tracing::TraceManager;

TEST(StartupStateTest, NotStartedAtLoadOnEveryThread) {
    EXPECT_FALSE(VOR::Core::Library::isInitialized());
    // Starts as true, so the check below passes only if the thread really wrote false.
    bool seenElsewhere = true;
    std::thread([&] { seenElsewhere = VOR::Core::Library::isInitialized(); }).join();
    EXPECT_FALSE(seenElsewhere);
}

// Needs a process in which no start has happened yet: a repetition in the same process would find
// a count of 8 instead of 0.
TEST(StartupStateTest, FreshLibraryIsStoppedAndCountsCategoriesFromTheFirstStart) {
    EXPECT_FALSE(VOR::Core::Library::isInitialized());
    // Read directly, since instance() throws while the pointer is null.
    EXPECT_EQ(TraceManager::pTraceManager_, nullptr);
    EXPECT_EQ(TraceManager::nMaxCategoryEnum_, 0);
    EXPECT_EQ(TraceManager::nDefaultCategoryVolume_, 5);
    {
        VOR::Core::AutoInitializer library;
        EXPECT_EQ(TraceManager::nMaxCategoryEnum_, 8);
    }
    // terminate resets the pointer but not the count.
    EXPECT_EQ(TraceManager::nMaxCategoryEnum_, 8);
    EXPECT_EQ(TraceManager::pTraceManager_, nullptr);
}
