/// @file
/// Logical errors raised at a known source position.
#pragma once

#include <vor/core/Export.h>
#include <vor/core/exceptions/ExceptionBase.h>
#include <vor/core/memory/VORAllocator.h>

namespace VOR {

/// A logical error with the source file and line of the raising site and a message (for failed
/// checks, the text of the condition that should have held). "Undefined" stands for a missing
/// file or message.
class VOR_CORE_API LogicalException : public ExceptionBase {
public:
    /// @name Construction
    ///@{

    /// File "Undefined", line 0, message "Undefined".
    LogicalException();
    /// Copies `file` and `message`; null stands for "Undefined".
    LogicalException(const char* file, int line, const char* message);
    /// Copies the description, file, line and message.
    LogicalException(const LogicalException& other);
    /// Copies the description, file, line and message; on failure the object stays as it was.
    LogicalException& operator=(const LogicalException& other);
    ///@}

    /// @name Raising site
    ///@{

    /// The source file of the raising site ("core/..." for the library's own checks).
    const char* file() const;
    /// The source line of the raising site.
    int line() const;
    /// The message: for a failed check, the text of the condition that should have held.
    const char* message() const;
    ///@}

    /// Writes "<what()> <file>:<line> (<message>)".
    void write(std::ostream& os) const override;
    ExceptionBase* clone() const override;

private:
    void initialize(const char* file, int line, const char* message);

    String sFile_;
    int nLine_;
    String sMessage_;
};

} // namespace VOR
