#include <vor/core/Version.h>

namespace VOR {
namespace Core {

const char* getVersionString() {
    return VOR_CORE_VERSION_STRING;
}

} // namespace Core
} // namespace VOR
