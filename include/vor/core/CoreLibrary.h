/// @file
/// The library's started state. The life cycle (initialize, terminate, AutoInitializer) lives in
/// the same unit.
#pragma once

#include <vor/core/Export.h>

namespace VOR {
namespace Core {

/// The library as a whole: only static members, never instantiated.
class VOR_CORE_API Library {
public:
    Library() = delete;

    /// @name Life cycle
    /// Called by the host from one thread while no other thread uses the library.
    ///@{

    /// Starts the library: sets the started flag, then starts the log manager and the trace
    /// manager, which read their configuration from the environment. Throws InternalException
    /// "!bInitialized_" when already started. If a manager fails to start, what was started is
    /// stopped again and the exception propagates with the library stopped.
    static void initialize();
    /// Stops the trace manager, then the log manager, then clears the started flag. Throws
    /// InternalException "bInitialized_" when not started.
    static void terminate();
    ///@}

    /// Whether the library is started. Callable at any time, from any thread.
    static bool isInitialized();

    /// The started flag: false when the module is loaded (a static initial value, no code runs),
    /// set and cleared only by the life cycle.
    static bool bInitialized_;
};

/// Starts the library for the lifetime of a scope.
class VOR_CORE_API AutoInitializer {
public:
    /// Calls Library::initialize(); its exception leaves the constructor.
    AutoInitializer();
    /// Stops the library unless released; never throws.
    ~AutoInitializer();
    AutoInitializer(const AutoInitializer&) = delete;
    AutoInitializer& operator=(const AutoInitializer&) = delete;

    /// Leaves the library started at the end of the scope; the host then stops it itself.
    void release();

private:
    bool bActive_;
};

} // namespace Core
} // namespace VOR
