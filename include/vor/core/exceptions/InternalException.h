/// @file
/// Raised when an internal invariant or a call-order rule of the library was broken.
#pragma once

#include <vor/core/Export.h>
#include <vor/core/exceptions/LogicalException.h>

namespace VOR {

/// A logical exception with the description "VOR Internal exception".
class VOR_CORE_API InternalException : public LogicalException {
public:
    /// @name Construction, as for LogicalException
    ///@{

    /// File "Undefined", line 0, message "Undefined".
    InternalException();
    /// Copies `file` and `message`; null stands for "Undefined".
    InternalException(const char* file, int line, const char* message);
    /// Copies the raising site and the message.
    InternalException(const InternalException& other);
    /// Copies the raising site and the message.
    InternalException& operator=(const InternalException& other);
    ///@}

    ExceptionBase* clone() const override;
};

} // namespace VOR
