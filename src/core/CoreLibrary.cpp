#include <vor/core/CoreLibrary.h>

#include <vor/core/exceptions/Checks.h>
#include <vor/core/logging/LogManager.h>
#include <vor/core/tracing/TraceManager.h>

namespace VOR {
namespace Core {

bool Library::bInitialized_ = false;

bool Library::isInitialized() {
    return bInitialized_;
}

void Library::initialize() {
    VOR_CHECK_INTERNAL(!bInitialized_);
    bInitialized_ = true;
    try {
        Logging::LogManager::initialize();
        try {
            Tracing::TraceManager::initialize();
        } catch (...) {
            Logging::LogManager::terminate();
            throw;
        }
    } catch (...) {
        // All or nothing: a half-started library could be neither started nor stopped again.
        bInitialized_ = false;
        throw;
    }
}

void Library::terminate() {
    VOR_CHECK_INTERNAL(bInitialized_);
    Tracing::TraceManager::terminate();
    Logging::LogManager::terminate();
    bInitialized_ = false;
}

AutoInitializer::AutoInitializer() : bActive_(true) {
    Library::initialize();
}

AutoInitializer::~AutoInitializer() {
    if (!bActive_)
        return;
    try {
        Library::terminate();
    } catch (...) {
        // Already stopped by the host: nothing left to do, and a destructor must not throw.
    }
}

void AutoInitializer::release() {
    bActive_ = false;
}

} // namespace Core
} // namespace VOR
