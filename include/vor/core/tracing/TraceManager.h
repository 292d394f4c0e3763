/// @file
/// Trace categories and their volumes, read from the environment at library start.
#pragma once

#include <vor/core/Export.h>

namespace VOR {
namespace Tracing {

/// The trace categories; the comment names the environment variable of each one's volume.
/// Held as an int, so that any int value is a well-defined (if unknown) category.
enum eCategory : int {
    CORE = 0,          ///< "VOR_Core"
    EXCEPTIONS = 1,    ///< "VOR_Exceptions"
    DATA_FLOW = 2,     ///< "VOR_DataFlow"
    OGL = 3,           ///< "VOR_OGL"
    IMAGE_FLOW = 4,    ///< "VOR_ImageFlow"
    IMAGE_RUNTIME = 5, ///< "VOR_ImageRuntime"
    FILTERS = 6,       ///< "VOR_Filters"
    FILTER_GRAPH = 7,  ///< "VOR_FilterGraph"
};

/// The tracing singleton. Starting it reads the master volume ("VOR_MasterVolume", default
/// 10) and one volume per category (default nDefaultCategoryVolume_) with atoi. This library
/// never asks for a trace: shouldTrace answers null and trace discards its text.
class VOR_CORE_API TraceManager {
public:
    /// @name Singleton
    ///@{

    /// Creates the manager and reads the volumes. Throws InternalException "!pTraceManager_"
    /// when it already exists.
    static void initialize();
    /// Throws InternalException "pTraceManager_" when there is no manager.
    static void terminate();
    /// Throws InternalException "pTraceManager_" when there is no manager.
    static TraceManager* instance();
    /// Destroyed only through terminate().
    ~TraceManager();
    TraceManager(const TraceManager&) = delete;
    TraceManager& operator=(const TraceManager&) = delete;
    ///@}

    /// @name Tracing
    ///@{

    /// Always null: no trace is wanted.
    const char* shouldTrace(eCategory category, int volume);
    /// Discards the text.
    void trace(const char* text);
    ///@}

    /// @name Volumes read at the start
    ///@{

    /// "VOR_MasterVolume" (atoi), 10 when unset.
    int getMasterVolume() const;
    /// Throws ParameterException for a value outside the categories.
    int getCategoryVolume(eCategory category) const;
    ///@}

    /// @name Process-wide data
    ///@{

    /// The singleton; null while tracing is not started.
    static TraceManager* pTraceManager_;
    /// The number of categories: 0 until the first manager is made, 8 from then on.
    static int nMaxCategoryEnum_;
    /// The volume of a category whose variable is not set.
    static const int nDefaultCategoryVolume_;
    ///@}

private:
    TraceManager();

    int nMasterVolume_;
};

/// Throws InternalException "pTraceManager_" when tracing is not started; otherwise null.
VOR_CORE_API const char* shouldTrace(eCategory category, int volume);
/// Throws InternalException "pTraceManager_" when tracing is not started; otherwise nothing.
VOR_CORE_API void trace(const char* text);

} // namespace Tracing
} // namespace VOR
