/// @file
/// Scoped "Enter " / "Exit  " lines for a traced function.
#pragma once

#include <vor/core/Export.h>
#include <vor/core/logging/LogManager.h>

namespace VOR {
namespace Logging {

/// Placed at the top of a function: when the channel is enabled it writes
/// "Enter Scope::function" and indents the thread's later lines on that stream by two blanks;
/// its destructor takes the indentation back and writes "Exit  Scope::function".
/// The name texts and the channel's name must outlive the object (string literals).
class VOR_CORE_API FunctionLogger {
public:
    /// @name Construction
    ///@{

    /// Writes when the channel is enabled.
    FunctionLogger(const char* scopeName, const char* functionName,
                   const LogManager::LogIndex& index);
    /// Writes when the channel is enabled for `level`.
    FunctionLogger(const char* scopeName, const char* functionName, int level,
                   const LogManager::LogIndex& index);
    /// Writes the exit line under the constructor's test. If the log manager is already gone
    /// the line is dropped.
    ~FunctionLogger();
    FunctionLogger(const FunctionLogger&) = delete;
    FunctionLogger& operator=(const FunctionLogger&) = delete;
    ///@}

private:
    void enter();
    bool isEnabled() const;
    void writeName(std::ostream& os) const;

    int nLevel_;
    bool bLeveled_;
    const char* pScopeName_;
    const char* pFunctionName_;
    LogManager::LogIndex index_;
};

} // namespace Logging
} // namespace VOR
