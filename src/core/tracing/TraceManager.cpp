/*
 * Keeps one heap-allocated manager for trace volumes taken from environment variables and answers
 * queries about them; the tracing calls themselves output nothing. initialize creates the manager
 * and then fills the category table, terminate deletes it, and instance and the free functions
 * work only between the two. The category table and its count are static, so they outlive the
 * manager.
 */
#include <vor/core/tracing/TraceManager.h>

#include <vor/core/exceptions/Checks.h>
#include <vor/core/exceptions/InternalException.h>
#include <vor/core/exceptions/ParameterException.h>
#include <vor/core/memory/VORMemory.h>
#include <vor/core/utility/SharedPtr.h>

#include <cstdlib>

namespace VOR {
namespace Tracing {
namespace {

constexpr int kCategoryCount = 8;
constexpr int kDefaultMasterVolume = 10;

/// The environment variable of each category's volume, indexed by eCategory.
constexpr const char* kCategoryVariables[kCategoryCount] = {
    "VOR_Core",      "VOR_Exceptions",   "VOR_DataFlow", "VOR_OGL",
    "VOR_ImageFlow", "VOR_ImageRuntime", "VOR_Filters",  "VOR_FilterGraph",
};

/// The volumes read by the last start.
int categoryVolumes[kCategoryCount] = {5, 5, 5, 5, 5, 5, 5, 5};

} // namespace

TraceManager* TraceManager::pTraceManager_ = nullptr;
int TraceManager::nMaxCategoryEnum_ = 0;
const int TraceManager::nDefaultCategoryVolume_ = 5;

TraceManager::TraceManager() : nMasterVolume_(kDefaultMasterVolume) {
    if (const char* value = std::getenv("VOR_MasterVolume"))
        nMasterVolume_ = std::atoi(value);
    // Not reset by terminate. It bounds both the loop in initialize and the check in
    // getCategoryVolume, which refuses every category while it is 0.
    nMaxCategoryEnum_ = kCategoryCount;
}

TraceManager::~TraceManager() = default;

void TraceManager::initialize() {
    VOR_CHECK_INTERNAL(!pTraceManager_);
    pTraceManager_ = new (GENERAL_MEMORY, __FILE__, __LINE__) TraceManager;
    // The constructor must have run by now, since it raises the count from 0. atoi gives 0 for
    // text that is no number, so VOR_OGL=high means volume 0, while an unset variable means 5.
    for (int i = 0; i < nMaxCategoryEnum_; ++i) {
        const char* value = std::getenv(kCategoryVariables[i]);
        categoryVolumes[i] = value ? std::atoi(value) : nDefaultCategoryVolume_;
    }
}

void TraceManager::terminate() {
    VOR_CHECK_INTERNAL(pTraceManager_);
    VORDeleter<TraceManager>()(pTraceManager_);
    // Lets a later initialize pass its check, and makes instance refuse instead of returning a
    // deleted object.
    pTraceManager_ = nullptr;
}

TraceManager* TraceManager::instance() {
    VOR_CHECK_INTERNAL(pTraceManager_);
    return pTraceManager_;
}

const char* TraceManager::shouldTrace(eCategory, int) {
    return nullptr;
}

void TraceManager::trace(const char*) {}

int TraceManager::getMasterVolume() const {
    return nMasterVolume_;
}

int TraceManager::getCategoryVolume(eCategory category) const {
    VOR_CHECK_PARAMETER(category >= 0 && category < nMaxCategoryEnum_);
    return categoryVolumes[category];
}

const char* shouldTrace(eCategory category, int volume) {
    return TraceManager::instance()->shouldTrace(category, volume);
}

void trace(const char* text) {
    TraceManager::instance()->trace(text);
}

} // namespace Tracing
} // namespace VOR
