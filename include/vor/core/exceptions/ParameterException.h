// Raised when a caller passed a bad argument.
#pragma once

#include <vor/core/Export.h>
#include <vor/core/exceptions/LogicalException.h>

namespace VOR {

/// A logical exception with the description "VOR Parameter exception".
class VOR_CORE_API ParameterException : public LogicalException {
public:
    /// @name Construction, as for LogicalException
    ///@{
    ParameterException();
    ParameterException(const char* file, int line, const char* message);
    ParameterException(const ParameterException& other);
    ParameterException& operator=(const ParameterException& other);
    ///@}

    ExceptionBase* clone() const override;
};

} // namespace VOR
