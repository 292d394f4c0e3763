/*
 * Reports a resource failure with its file, line and message, printed by write() after the what()
 * text. Unlike LogicalException, it keeps the two text pointers as given and copies no characters.
 */
#include <vor/core/exceptions/ResourceException.h>

#include "core/memory/GeneralMemory.h"

#include <ostream>

namespace VOR {

namespace {
const char* const kEmptyText = "";
}

ResourceException::ResourceException() : ResourceException(kEmptyText, 0, kEmptyText) {}

// The caller's file and message must outlive this exception and its copies, clones included, since
// all share the same pointers; string literals meet this. Null becomes the empty text, so write()
// has a string to print.
ResourceException::ResourceException(const char* file, std::size_t line, const char* message)
    : ExceptionBase("VOR Resource Exception"), pFile_(file != nullptr ? file : kEmptyText),
      nLine_(line), pMessage_(message != nullptr ? message : kEmptyText) {}

ResourceException::ResourceException(const ResourceException& other) = default;

ResourceException& ResourceException::operator=(const ResourceException& other) = default;

const char* ResourceException::file() const {
    return pFile_;
}

std::size_t ResourceException::line() const {
    return nLine_;
}

const char* ResourceException::message() const {
    return pMessage_;
}

void ResourceException::write(std::ostream& os) const {
    os << what() << ": " << pFile_ << ":" << nLine_ << ": " << pMessage_;
}

ExceptionBase* ResourceException::clone() const {
    return detail::newTagged<ResourceException>(__FILE__, __LINE__, *this);
}

} // namespace VOR
