// Process-wide state as a freshly loaded library has it; this binary runs only this test.
#include <vor/core/CoreLibrary.h>
#include <vor/core/tracing/TraceManager.h>

#include <gtest/gtest.h>

using VOR::Tracing::TraceManager;

TEST(StartupState, FreshLibraryIsStoppedAndCountsCategoriesFromTheFirstStart) {
    EXPECT_FALSE(VOR::Core::Library::isInitialized());
    EXPECT_EQ(TraceManager::pTraceManager_, nullptr);
    EXPECT_EQ(TraceManager::nMaxCategoryEnum_, 0);
    EXPECT_EQ(TraceManager::nDefaultCategoryVolume_, 5);
    {
        VOR::Core::AutoInitializer library;
        EXPECT_EQ(TraceManager::nMaxCategoryEnum_, 8);
    }
    EXPECT_EQ(TraceManager::nMaxCategoryEnum_, 8);
    EXPECT_EQ(TraceManager::pTraceManager_, nullptr);
}
