#include <vor/core/CoreLibrary.h>

namespace VOR {
namespace Core {

bool Library::bInitialized_ = false;

bool Library::isInitialized() {
    return bInitialized_;
}

} // namespace Core
} // namespace VOR
