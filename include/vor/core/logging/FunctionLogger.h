/// @file
/// Scoped "Enter " / "Exit  " lines for a traced function.
#pragma once

#include <vor/core/Export.h>
#include <vor/core/logging/LogManager.h>

#include <cstdint>
#include <iosfwd>

namespace VOR {
namespace Logging {

/// Placed at the top of a function: when the channel is enabled it writes
/// "Enter Scope::function" and indents the thread's later lines on that stream by two blanks;
/// its destructor takes the indentation back and writes "Exit  Scope::function".
/// The name texts and the channel's name must outlive the object (string literals).
class VOR_CORE_API FunctionLogger {
public:
    /// @name Construction
    /// Inline, so that a logger on a channel that is off costs a few loads and no call. When the
    /// library is not started the logger writes nothing.
    ///@{

    /// Writes when the channel is enabled.
    FunctionLogger(const char* scopeName, const char* functionName,
                   const LogManager::LogIndex& index)
        : pStream_(LogManager::findInstance() ? LogManager::findInstance()->findLogStream(index)
                                              : nullptr) {
        if (pStream_)
            enter(scopeName, functionName, 0, false, index);
    }
    /// Writes when the channel is enabled for `level`.
    FunctionLogger(const char* scopeName, const char* functionName, int level,
                   const LogManager::LogIndex& index)
        : pStream_(LogManager::findInstance()
                       ? LogManager::findInstance()->findLogStream(level, index)
                       : nullptr) {
        if (pStream_)
            enter(scopeName, functionName, level, true, index);
    }
    /// Writes the exit line when the constructor wrote the enter line, into the same stream
    /// (its answer is kept, so the lines stay paired also when the channel is changed
    /// meanwhile). If the log manager is gone, or was stopped and started anew, the line is
    /// dropped.
    ~FunctionLogger() {
        if (pStream_)
            leave();
    }
    FunctionLogger(const FunctionLogger&) = delete;
    FunctionLogger& operator=(const FunctionLogger&) = delete;
    ///@}

private:
    /// Keeps the names, the level and the channel (the exit line reads them again for its text
    /// and its prefix), then writes the enter line; pStream_ is null again if that fails.
    void enter(const char* scopeName, const char* functionName, int level, bool leveled,
               const LogManager::LogIndex& index);
    void leave() noexcept;
    void writeName(std::ostream& os) const;

    // Only pStream_ is set for a logger that wrote nothing; the rest is set by enter().
    LogStream* pStream_;           ///< where the enter line was written; null: nothing was written
    std::uint64_t nManagerSerial_; ///< the manager that holds pStream_ open
    int nLevel_;
    bool bLeveled_;
    const char* pScopeName_;
    const char* pFunctionName_;
    LogManager::LogIndex index_;
};

} // namespace Logging
} // namespace VOR
