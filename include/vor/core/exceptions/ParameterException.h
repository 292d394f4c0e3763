/// @file
/// Raised when a caller passed a bad argument.
#pragma once

#include <vor/core/Export.h>
#include <vor/core/exceptions/LogicalException.h>

namespace VOR {

/// A logical exception with the description "VOR Parameter exception".
class VOR_CORE_API ParameterException : public LogicalException {
public:
    /// @name Construction, as for LogicalException
    ///@{

    /// File "Undefined", line 0, message "Undefined".
    ParameterException();
    /// Copies `file` and `message`; null stands for "Undefined".
    ParameterException(const char* file, int line, const char* message);
    /// Copies the raising site and the message.
    ParameterException(const ParameterException& other);
    /// Copies the raising site and the message.
    ParameterException& operator=(const ParameterException& other);
    ///@}

    ExceptionBase* clone() const override;
};

} // namespace VOR
