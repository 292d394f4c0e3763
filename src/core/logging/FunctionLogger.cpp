#include <vor/core/logging/FunctionLogger.h>

#include <vor/core/logging/LogStream.h>

#include <ostream>

namespace VOR {
namespace Logging {

namespace {
constexpr int kIndentStep = 2;
} // namespace

FunctionLogger::FunctionLogger(const char* scopeName, const char* functionName,
                               const LogManager::LogIndex& index)
    : nLevel_(0), bLeveled_(false), pScopeName_(scopeName), pFunctionName_(functionName),
      index_(index) {
    enter();
}

FunctionLogger::FunctionLogger(const char* scopeName, const char* functionName, int level,
                               const LogManager::LogIndex& index)
    : nLevel_(level), bLeveled_(true), pScopeName_(scopeName), pFunctionName_(functionName),
      index_(index) {
    enter();
}

FunctionLogger::~FunctionLogger() {
    try {
        if (!isEnabled())
            return;
        LogStream& stream = LogManager::instance().getLogStream(index_);
        LogStreamLocker locker(&stream);
        stream.setIndent(stream.getIndent() - kIndentStep);
        stream.ostr() << "Exit  ";
        writeName(stream.ostr());
        stream.ostr().flush();
    } catch (...) {
        // Typically the log manager was stopped while this logger was alive: the exit line has
        // nowhere to go, and a destructor must not throw.
    }
}

void FunctionLogger::enter() {
    if (!isEnabled())
        return;
    LogStream& stream = LogManager::instance().getLogStream(index_);
    LogStreamLocker locker(&stream);
    // Give the thread its indentation entry before writing: should that allocation fail, no
    // enter line without its exit line is left in the log.
    const int indent = stream.getIndent();
    stream.setIndent(indent);
    stream.ostr() << "Enter ";
    writeName(stream.ostr());
    if (bLeveled_)
        stream.ostr().flush();
    stream.setIndent(indent + kIndentStep);
}

bool FunctionLogger::isEnabled() const {
    LogManager& manager = LogManager::instance();
    return bLeveled_ ? manager.isEnabled(nLevel_, index_) : manager.isEnabled(index_);
}

void FunctionLogger::writeName(std::ostream& os) const {
    // A null name would put the shared stream into its failed state for good.
    os << (pScopeName_ ? pScopeName_ : "") << "::" << (pFunctionName_ ? pFunctionName_ : "")
       << '\n';
}

} // namespace Logging
} // namespace VOR
