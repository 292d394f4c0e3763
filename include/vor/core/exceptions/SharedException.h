/// @file
/// A standard exception carried as a library exception.
#pragma once

#include <vor/core/Export.h>
#include <vor/core/exceptions/ExceptionBase.h>

#include <boost/shared_ptr.hpp>

#include <exception>

namespace VOR {

/// Shares ownership of a wrapped standard exception; the description is a copy of its what().
class VOR_CORE_API SharedException : public ExceptionBase {
public:
    /// @name Construction
    ///@{

    /// Throws ParameterException when `e` is empty.
    explicit SharedException(boost::shared_ptr<std::exception> e);
    /// Copies share the same wrapped exception.
    SharedException(const SharedException& other);
    /// Shares the other's wrapped exception and copies its description.
    SharedException& operator=(const SharedException& other);
    ///@}

    /// The wrapped exception.
    const std::exception* get() const;
    ExceptionBase* clone() const override;

private:
    boost::shared_ptr<std::exception> pException_;
};

} // namespace VOR
