/*
 * Records where a logical error arose and why, in strings the exception owns. Both constructors
 * fill the fields through initialize(), and write() prints them behind the what() text.
 */
#include <vor/core/exceptions/LogicalException.h>

#include "core/memory/GeneralMemory.h"

#include <ostream>

namespace VOR {

namespace {
const char* const kUndefinedText = "Undefined";
}

LogicalException::LogicalException() {
    initialize(nullptr, 0, nullptr);
}

LogicalException::LogicalException(const char* file, int line, const char* message) {
    initialize(file, line, message);
}

LogicalException::LogicalException(const LogicalException& other) = default;

// All texts are copied before any is replaced, so a failed copy leaves the object as it was.
LogicalException& LogicalException::operator=(const LogicalException& other) {
    String what(other.sWhat_);
    String file(other.sFile_);
    String message(other.sMessage_);
    // From here on only swaps and an integer assignment remain; the locals take the old texts away
    // with them.
    sWhat_.swap(what);
    nLine_ = other.nLine_;
    sFile_.swap(file);
    sMessage_.swap(message);
    return *this;
}

// Null file or message becomes "Undefined", so the accessors and write() have text to give. A
// default-constructed object prints as "VOR logical exception Undefined:0 (Undefined)". Derived
// constructors overwrite sWhat_ after this has run.
void LogicalException::initialize(const char* file, int line, const char* message) {
    sWhat_ = "VOR logical exception";
    nLine_ = line;
    sFile_ = file != nullptr ? file : kUndefinedText;
    sMessage_ = message != nullptr ? message : kUndefinedText;
}

const char* LogicalException::file() const {
    return sFile_.c_str();
}

int LogicalException::line() const {
    return nLine_;
}

const char* LogicalException::message() const {
    return sMessage_.c_str();
}

void LogicalException::write(std::ostream& os) const {
    os << what() << " " << sFile_.c_str() << ":" << nLine_ << " (" << sMessage_.c_str() << ")";
}

ExceptionBase* LogicalException::clone() const {
    return detail::newTagged<LogicalException>(__FILE__, __LINE__, *this);
}

} // namespace VOR
