/*
 * Sets internal errors apart from other logical exceptions by their what() text. The
 * LogicalException constructor stores its own text first, so the bodies here replace it
 * afterwards; file, line and message stay as stored there.
 */
#include <vor/core/exceptions/InternalException.h>

#include "core/memory/GeneralMemory.h"

namespace VOR {

InternalException::InternalException() {
    sWhat_ = "VOR Internal exception";
}

InternalException::InternalException(const char* file, int line, const char* message)
    : LogicalException(file, line, message) {
    sWhat_ = "VOR Internal exception";
}

InternalException::InternalException(const InternalException& other) = default;

InternalException& InternalException::operator=(const InternalException& other) = default;

ExceptionBase* InternalException::clone() const {
    return detail::newTagged<InternalException>(__FILE__, __LINE__, *this);
}

} // namespace VOR
