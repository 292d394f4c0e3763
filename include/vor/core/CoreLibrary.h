// The library's started state. The life cycle (initialize, terminate, AutoInitializer) lives in
// the same unit.
#pragma once

#include <vor/core/Export.h>

namespace VOR {
namespace Core {

/// The library as a whole: only static members, never instantiated.
class VOR_CORE_API Library {
public:
    Library() = delete;

    /// Whether the library is started. Callable at any time, from any thread.
    static bool isInitialized();

    /// The started flag: false when the module is loaded (a static initial value, no code runs),
    /// set and cleared only by the life cycle.
    static bool bInitialized_;
};

} // namespace Core
} // namespace VOR
