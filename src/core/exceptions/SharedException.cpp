#include <vor/core/exceptions/SharedException.h>

#include <vor/core/exceptions/Checks.h>

#include "core/memory/GeneralMemory.h"

#include <utility>

namespace VOR {

namespace {
// The description is taken before the pointer is stored; an empty pointer has none to give.
const char* describe(const boost::shared_ptr<std::exception>& e) {
    VOR_CHECK_PARAMETER(e.get() != nullptr);
    return e->what();
}
} // namespace

SharedException::SharedException(boost::shared_ptr<std::exception> e)
    : ExceptionBase(describe(e)), pException_(std::move(e)) {}

SharedException::SharedException(const SharedException& other) = default;

SharedException& SharedException::operator=(const SharedException& other) = default;

const std::exception* SharedException::get() const {
    return pException_.get();
}

ExceptionBase* SharedException::clone() const {
    return detail::newTagged<SharedException>(__FILE__, __LINE__, *this);
}

} // namespace VOR
