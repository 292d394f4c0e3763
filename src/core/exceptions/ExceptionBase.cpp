/*
 * Holds the description text shared by the exception classes and prints it. The stream operator
 * leaves the output to write(), which LogicalException and ResourceException define again to add
 * file, line and message.
 */
#include <vor/core/exceptions/ExceptionBase.h>

#include "core/memory/GeneralMemory.h"

#include <ostream>

namespace VOR {

ExceptionBase::ExceptionBase() : sWhat_("VOR exception") {}

ExceptionBase::ExceptionBase(const char* text) : sWhat_(text != nullptr ? text : "VOR exception") {}

ExceptionBase::ExceptionBase(const ExceptionBase& other) = default;

ExceptionBase& ExceptionBase::operator=(const ExceptionBase& other) = default;

ExceptionBase::~ExceptionBase() = default;

// The pointer refers to sWhat_, so it must not be used after this object is assigned to or
// destroyed.
const char* ExceptionBase::what() const noexcept {
    return sWhat_.c_str();
}

void ExceptionBase::write(std::ostream& os) const {
    os << what();
}

ExceptionBase* ExceptionBase::clone() const {
    return detail::newTagged<ExceptionBase>(__FILE__, __LINE__, *this);
}

std::ostream& operator<<(std::ostream& os, const ExceptionBase& e) {
    e.write(os);
    return os;
}

} // namespace VOR
