#include <vor/core/logging/FunctionLogger.h>

#include <vor/core/logging/LogStream.h>

#include <climits>
#include <optional>
#include <ostream>

namespace VOR {
namespace Logging {

namespace {

constexpr int kIndentStep = 2;

/// `indent` moved by `step`, held at the ends of int instead of overflowing.
int steppedIndent(int indent, int step) {
    if (step > 0)
        return indent > INT_MAX - step ? INT_MAX : indent + step;
    return indent < INT_MIN - step ? INT_MIN : indent + step;
}

/// The lock of `stream` for the lines of the channel, with the level of a leveled logger.
std::optional<LogStreamLocker> lockFor(LogStream& stream, bool leveled, int level,
                                       const LogManager::LogIndex& index) {
    if (leveled)
        return std::optional<LogStreamLocker>(std::in_place, &stream, level, index);
    return std::optional<LogStreamLocker>(std::in_place, &stream, index);
}

} // namespace

void FunctionLogger::enter(const char* scopeName, const char* functionName, int level, bool leveled,
                           const LogManager::LogIndex& index) {
    nLevel_ = level;
    bLeveled_ = leveled;
    pScopeName_ = scopeName;
    pFunctionName_ = functionName;
    index_ = index;
    nManagerSerial_ = LogManager::instance().nSerial_;
    LogStream& stream = *pStream_;
    pStream_ = nullptr; // until the enter line is written
    const std::optional<LogStreamLocker> locker = lockFor(stream, bLeveled_, nLevel_, index_);
    // Give the thread its indentation entry before writing: should that allocation fail, no
    // enter line without its exit line is left in the log.
    const int indent = stream.getIndent();
    stream.setIndent(indent);
    stream.ostr() << "Enter ";
    writeName(stream.ostr());
    if (bLeveled_)
        stream.ostr().flush();
    stream.setIndent(steppedIndent(indent, kIndentStep));
    pStream_ = &stream;
}

void FunctionLogger::leave() noexcept {
    try {
        // The manager keeps every stream it opened: a manager of a later start has closed it.
        if (LogManager::instance().nSerial_ != nManagerSerial_)
            return;
        LogStream& stream = *pStream_;
        const std::optional<LogStreamLocker> locker = lockFor(stream, bLeveled_, nLevel_, index_);
        stream.setIndent(steppedIndent(stream.getIndent(), -kIndentStep));
        stream.ostr() << "Exit  ";
        writeName(stream.ostr());
        stream.ostr().flush();
    } catch (...) {
        // Typically the log manager was stopped while this logger was alive: the exit line has
        // nowhere to go, and a destructor must not throw.
    }
}

void FunctionLogger::writeName(std::ostream& os) const {
    // A null name would put the shared stream into its failed state for good.
    os << (pScopeName_ ? pScopeName_ : "") << "::" << (pFunctionName_ ? pFunctionName_ : "")
       << '\n';
}

} // namespace Logging
} // namespace VOR
