/*
 * Pins how the trace manager starts, reads its volumes, ends and refuses misuse. The fixture
 * clears the tracing variables before each test and ends a manager that is still running after it.
 * Volumes are read when the manager starts, so a test sets its variables first and then calls
 * initialize(). Failures are compared by exception class, source file and the text of the violated
 * condition.
 */
#include "CaseName.h"
#include "Environment.h"
#include "LoggingTestSupport.h"
#include "Throws.h"

#include <vor/core/exceptions/InternalException.h>
#include <vor/core/exceptions/ParameterException.h>
#include <vor/core/tracing/TraceManager.h>

#include <iterator>
#include <optional>
#include <string>

using vor::test::throws;
using VOR::Tracing::TraceManager;
namespace Tracing = VOR::Tracing;

namespace {

const char* const kTraceFile = "core/tracing/TraceManager.cpp";
// The master volume comes first, then the categories in the order of kCategories: kVariables[i +
// 1] belongs to kCategories[i]. Keep both tables in step.
const char* const kVariables[] = {"VOR_MasterVolume", "VOR_Core",    "VOR_Exceptions",
                                  "VOR_DataFlow",     "VOR_OGL",     "VOR_ImageFlow",
                                  "VOR_ImageRuntime", "VOR_Filters", "VOR_FilterGraph"};

const Tracing::eCategory kCategories[] = {
    Tracing::CORE,       Tracing::EXCEPTIONS,    Tracing::DATA_FLOW, Tracing::OGL,
    Tracing::IMAGE_FLOW, Tracing::IMAGE_RUNTIME, Tracing::FILTERS,   Tracing::FILTER_GRAPH};

/// No tracing variable set; the test starts the manager itself.
class TraceManagerTest : public vor::test::LoggingTest {
protected:
    void SetUp() override {
        LoggingTest::SetUp();
        // The environment the tests are started from may define these, which would upset the
        // expected defaults.
        for (const char* name : kVariables)
            vor::test::unsetEnv(name);
    }
    void TearDown() override {
        // terminate() throws without a manager, and a manager left running would make the next
        // test's initialize() throw.
        if (TraceManager::pTraceManager_)
            TraceManager::terminate();
        LoggingTest::TearDown();
    }
};

TEST_F(TraceManagerTest, DefaultsWithoutVariables) {
    TraceManager::initialize();
    EXPECT_EQ(TraceManager::instance()->getMasterVolume(), 10);
    for (Tracing::eCategory category : kCategories)
        EXPECT_EQ(TraceManager::instance()->getCategoryVolume(category), 5) << category;
    // Equals the number of entries in kCategories, so a new category also needs an entry there and
    // in kVariables.
    EXPECT_EQ(TraceManager::nMaxCategoryEnum_, 8);
    EXPECT_EQ(TraceManager::nDefaultCategoryVolume_, 5);
}

struct VolumeCase {
    // Becomes part of the test's name through caseName, so it must be unique and hold no blanks or
    // punctuation.
    const char* name;
    std::string text;
    int volume;
};

// googletest finds this by argument-dependent lookup and prints the case's name in its messages.
void PrintTo(const VolumeCase& c, std::ostream* os) {
    *os << c.name;
}

// atoi skips leading blanks and stops at the first character that is no digit, so " 12ab" gives
// 12. Text without a number gives 0, not the default 5 of an absent variable, and negative values
// are kept.
const VolumeCase kVolumeCases[] = {
    {"Number", "7", 7},     {"Letter", "x", 0}, {"BlankNumberLetters", " 12ab", 12},
    {"Negative", "-3", -3},
#ifndef _WIN32 // the Windows C runtime cannot hold an empty variable
    {"Empty", "", 0},
#endif
};

class TraceVolumeTest : public TraceManagerTest,
                        public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(TraceVolumeTest, MasterAndCategoryVolumesAreReadWithAtoi) {
    const VolumeCase& c = GetParam();
    setVariable("VOR_MasterVolume", c.text);
    // Only one category gets a variable; the others must stay at 5, which shows that neither this
    // one nor the master volume spills over.
    setVariable("VOR_Filters", c.text);
    TraceManager::initialize();
    EXPECT_EQ(TraceManager::instance()->getMasterVolume(), c.volume);
    for (Tracing::eCategory category : kCategories) {
        EXPECT_EQ(TraceManager::instance()->getCategoryVolume(category),
                  category == Tracing::FILTERS ? c.volume : 5)
            << category;
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, TraceVolumeTest, ::testing::ValuesIn(kVolumeCases),
                         vor::test::caseName);

TEST_F(TraceManagerTest, EveryCategoryReadsItsOwnVariable) {
    // A different volume for each variable: a category reading another's variable, or a
    // misspelled name, shows.
    for (std::size_t i = 0; i < std::size(kVariables); ++i)
        setVariable(kVariables[i], std::to_string(20 + i));
    TraceManager::initialize();
    EXPECT_EQ(TraceManager::instance()->getMasterVolume(), 20);
    // Master expects 20, CORE (i = 0) 21 and FILTER_GRAPH (i = 7) 28.
    for (std::size_t i = 0; i < std::size(kCategories); ++i)
        EXPECT_EQ(TraceManager::instance()->getCategoryVolume(kCategories[i]), int(21 + i))
            << kVariables[i + 1];
}

TEST_F(TraceManagerTest, EveryStartRereadsTheVolumes) {
    setVariable("VOR_Core", "20");
    TraceManager::initialize();
    EXPECT_EQ(TraceManager::instance()->getCategoryVolume(Tracing::CORE), 20);
    // A second initialize() without this would throw instead of reading the variables again.
    TraceManager::terminate();
    setVariable("VOR_Core", "30");
    setVariable("VOR_MasterVolume", "1");
    TraceManager::initialize();
    EXPECT_EQ(TraceManager::instance()->getCategoryVolume(Tracing::CORE), 30);
    EXPECT_EQ(TraceManager::instance()->getMasterVolume(), 1);
    TraceManager::terminate();
    vor::test::unsetEnv("VOR_Core");
    TraceManager::initialize();
    // Back to the default, not the 30 of the previous run: nothing carries over from one manager
    // to the next.
    EXPECT_EQ(TraceManager::instance()->getCategoryVolume(Tracing::CORE), 5);
}

TEST_F(TraceManagerTest, NothingIsEverTracedWhileStarted) {
    TraceManager::initialize();
    // Level 0 lies below both default volumes, 5 and 10, and still yields nothing; 1000 and -1
    // cover levels far above and below zero.
    EXPECT_EQ(Tracing::shouldTrace(Tracing::CORE, 0), nullptr);
    EXPECT_EQ(Tracing::shouldTrace(Tracing::FILTER_GRAPH, 1000), nullptr);
    EXPECT_EQ(TraceManager::instance()->shouldTrace(Tracing::OGL, -1), nullptr);
    // Nothing to compare here: both calls pass by returning without an exception, even for a null
    // text.
    Tracing::trace("discarded");
    TraceManager::instance()->trace(nullptr);
}

TEST_F(TraceManagerTest, CategoryOutsideTheTableIsRefused) {
    TraceManager::initialize();
    // The nearest values on either side of the valid range 0 to 7.
    for (int bad : {-1, 8}) {
        EXPECT_TRUE(throws<VOR::ParameterException>(
            [&] { TraceManager::instance()->getCategoryVolume(Tracing::eCategory(bad)); },
            kTraceFile, "category >= 0 && category < nMaxCategoryEnum_"))
            << bad;
    }
}

TEST_F(TraceManagerTest, ReportsMissingAndDuplicateManagers) {
    // Takes auto because every lambda passed to it has a type of its own.
    const auto missing = [](auto action) {
        EXPECT_TRUE(throws<VOR::InternalException>(action, kTraceFile, "pTraceManager_"));
    };
    missing([] { TraceManager::instance(); });
    missing([] { TraceManager::terminate(); });
    missing([] { Tracing::shouldTrace(Tracing::CORE, 0); });
    missing([] { Tracing::trace("text"); });
    TraceManager::initialize();
    TraceManager* running = TraceManager::instance();
    EXPECT_TRUE(throws<VOR::InternalException>([] { TraceManager::initialize(); }, kTraceFile,
                                               "!pTraceManager_"));
    // The refused second start must leave the first manager in place, not replace or destroy it.
    EXPECT_EQ(TraceManager::instance(), running);
    TraceManager::terminate();
    EXPECT_EQ(TraceManager::pTraceManager_, nullptr);
    // Static, so it can be read with no manager running.
    EXPECT_EQ(TraceManager::nMaxCategoryEnum_, 8);
    // After terminate() the calls must fail just as they did before the first start; the null text
    // shows that the missing manager is reported whatever the argument.
    missing([] { TraceManager::terminate(); });
    missing([] { Tracing::shouldTrace(Tracing::FILTER_GRAPH, 1); });
    missing([] { Tracing::trace(nullptr); });
}

} // namespace
