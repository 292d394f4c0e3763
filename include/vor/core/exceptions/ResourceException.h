/// @file
/// Resource problems raised at a known source position.
#pragma once

#include <vor/core/Export.h>
#include <vor/core/exceptions/ExceptionBase.h>

#include <cstddef>

namespace VOR {

/// A resource problem with the raising site's file, line and a message. The two texts are held
/// as the given pointers, not copied: they must outlive the exception and its copies (pass
/// string literals).
class VOR_CORE_API ResourceException : public ExceptionBase {
public:
    /// @name Construction
    ///@{

    /// Empty file and message, line 0.
    ResourceException();
    /// Keeps the pointers as given; null stands for the empty text.
    ResourceException(const char* file, std::size_t line, const char* message);
    /// Copies the description and the two pointers.
    ResourceException(const ResourceException& other);
    /// Copies the description and the two pointers.
    ResourceException& operator=(const ResourceException& other);
    ///@}

    /// @name Raising site
    ///@{

    /// The source file of the raising site, as given.
    const char* file() const;
    /// The source line of the raising site.
    std::size_t line() const;
    /// The message, as given.
    const char* message() const;
    ///@}

    /// Writes "<what()>: <file>:<line>: <message>".
    void write(std::ostream& os) const override;
    ExceptionBase* clone() const override;

private:
    const char* pFile_;
    std::size_t nLine_;
    const char* pMessage_;
};

} // namespace VOR
