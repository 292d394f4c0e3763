/// @file
/// Failures of per-frame or per-pixel execution on the processor.
#pragma once

#include <vor/core/Export.h>
#include <vor/core/exceptions/ExceptionBase.h>

#include <cstdint>

namespace VOR {

/// An execution failure with a condition code; the description is always
/// "CPU per-frame or per-pixel execution failure".
class VOR_CORE_API CPURuntimeException : public ExceptionBase {
public:
    /// The condition codes are defined by the modules that raise this exception; the library
    /// only stores the value (any 32-bit value converts to this type).
    enum ExceptionCondition : std::int32_t {
        UNSPECIFIED_CONDITION = 0 ///< no particular condition
    };

    /// @name Construction
    ///@{

    /// Stores `condition`.
    explicit CPURuntimeException(ExceptionCondition condition);
    /// Copies the condition.
    CPURuntimeException(const CPURuntimeException& other);
    /// Copies the condition.
    CPURuntimeException& operator=(const CPURuntimeException& other);
    ///@}

    /// The stored condition code.
    ExceptionCondition condition() const;
    ExceptionBase* clone() const override;

private:
    ExceptionCondition eCondition_;
};

} // namespace VOR
