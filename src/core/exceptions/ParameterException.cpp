/*
 * Sets parameter errors apart from other logical exceptions by their what() text. That text is
 * assigned in the constructor bodies because the LogicalException constructor, which runs before
 * them, has already stored its own.
 */
#include <vor/core/exceptions/ParameterException.h>

#include "core/memory/GeneralMemory.h"

namespace VOR {

ParameterException::ParameterException() {
    sWhat_ = "VOR Parameter exception";
}

ParameterException::ParameterException(const char* file, int line, const char* message)
    : LogicalException(file, line, message) {
    sWhat_ = "VOR Parameter exception";
}

ParameterException::ParameterException(const ParameterException& other) = default;

ParameterException& ParameterException::operator=(const ParameterException& other) = default;

ExceptionBase* ParameterException::clone() const {
    return detail::newTagged<ParameterException>(__FILE__, __LINE__, *this);
}

} // namespace VOR
