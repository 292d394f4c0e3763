/// @file
/// One-line logging statements: VOR_LOG, VOR_LOG_LEVEL, VOR_TRACE_FUNCTION and
/// VOR_TRACE_FUNCTION_LEVEL.
///
/// @code
/// const VOR::Logging::LogManager::LogIndex kChannel = {0, "MyHost"};
///
/// void filter(int tiles) {
///     VOR_TRACE_FUNCTION("Filters", kChannel);           // "Enter Filters::filter" ... "Exit ..."
///     VOR_LOG(kChannel) << "filtered " << tiles << " tiles";   // one line
///     VOR_LOG_LEVEL(2, kChannel) << "details";                 // written at level 2 and up
/// }
/// @endcode
///
/// Each statement asks the channel once (LogManager::findLogStream), holds the stream's lock
/// for its text and ends the text with a line feed, as the four steps isEnabled, getLogStream,
/// LogStreamLocker and ostr() do. When the channel is off, or the level is above the channel's,
/// nothing after the macro is evaluated and the statement costs the inline check.
///
/// A host that defines VOR_LOG_MAX_LEVEL before including this header compiles leveled
/// statements and traces whose level is above it to nothing, not even the check; their level
/// must then be a constant expression.
#pragma once

#include <vor/core/logging/FunctionLogger.h>
#include <vor/core/logging/LogManager.h>
#include <vor/core/logging/LogStream.h>

#include <optional>
#include <ostream>
#include <type_traits>

namespace VOR {
namespace Logging {

/// The text of one logging statement: asks the channel once, holds the stream's lock from the
/// statement's start and ends its text with a line feed. Made by the VOR_LOG macros; when the
/// channel is off it has no stream and calls nothing more.
class LogStatement {
public:
    /// A line of the channel `index`, locked when the channel is on.
    explicit LogStatement(const LogManager::LogIndex& index)
        : pStream_(LogManager::instance().findLogStream(index)) {
        if (pStream_)
            locker_.emplace(pStream_, index);
    }
    /// A line of the channel `index` at `level`, locked when the level passes.
    LogStatement(std::true_type, int level, const LogManager::LogIndex& index)
        : pStream_(LogManager::instance().findLogStream(level, index)) {
        if (pStream_)
            locker_.emplace(pStream_, level, index);
    }
    /// A leveled line above the compile-time ceiling: nothing at all.
    LogStatement(std::false_type, int, const LogManager::LogIndex&) : pStream_(nullptr) {}
    /// Ends the text also when an argument threw; then releases the lock.
    ~LogStatement() { finish(); }
    LogStatement(const LogStatement&) = delete;
    LogStatement& operator=(const LogStatement&) = delete;

    /// Whether the text is still to be written.
    bool pending() const { return pStream_ != nullptr; }
    /// The text stream of the statement's stream.
    std::ostream& ostr() { return pStream_->ostr(); }
    /// Ends the text with a line feed (once).
    void finish() {
        if (pStream_) {
            pStream_->ostr().put('\n');
            pStream_ = nullptr;
        }
    }

private:
    LogStream* pStream_;
    std::optional<LogStreamLocker> locker_;
};

/// Whether a leveled statement at `kLevel` is compiled in under the ceiling `kCeiling`.
template <int kLevel, int kCeiling>
constexpr bool kBelowLogCeiling = kLevel <= kCeiling;

/// Stands for a leveled trace above the compile-time ceiling: makes nothing, writes nothing.
struct NoFunctionLogger {
    /// Takes the arguments of a FunctionLogger and ignores them.
    template <class... Arguments>
    explicit NoFunctionLogger(const Arguments&...) {}
};

} // namespace Logging
} // namespace VOR

/// @cond internal
#define VOR_LOG_CONCAT_INNER_(a, b) a##b
#define VOR_LOG_CONCAT_(a, b) VOR_LOG_CONCAT_INNER_(a, b)
// A for statement that runs its body once when the statement has a stream: safe as the body of
// an if without braces and beside an else, and its arguments are not evaluated otherwise.
#define VOR_LOG_STATEMENT_(...)                                                                    \
    for (::VOR::Logging::LogStatement vorLogStatement_(__VA_ARGS__); vorLogStatement_.pending();   \
         vorLogStatement_.finish())                                                                \
    vorLogStatement_.ostr()
#ifdef VOR_LOG_MAX_LEVEL
#define VOR_LOG_COMPILED_(level) (::VOR::Logging::kBelowLogCeiling<(level), (VOR_LOG_MAX_LEVEL)>)
#else
#define VOR_LOG_COMPILED_(level) true
#endif
/// @endcond

/// Writes one line to the channel `index`: `VOR_LOG(kChannel) << "filtered " << tiles;`.
/// The line feed is added at the end of the statement; text with line feeds of its own gives
/// several lines, each prefixed and indented. Nothing is evaluated when the channel is off.
#define VOR_LOG(index) VOR_LOG_STATEMENT_(index)

/// Writes one line at `level` to the channel `index` when the level is not above the
/// channel's: `VOR_LOG_LEVEL(2, kChannel) << "details";`. Above VOR_LOG_MAX_LEVEL, nothing.
#define VOR_LOG_LEVEL(level, index)                                                                \
    VOR_LOG_STATEMENT_(::std::bool_constant<VOR_LOG_COMPILED_(level)>(), level, index)

/// Traces the enclosing function on the channel `index` (a FunctionLogger named after it):
/// "Enter scope::function" here, "Exit  scope::function" when the scope ends.
#define VOR_TRACE_FUNCTION(scope, index)                                                           \
    [[maybe_unused]] const ::VOR::Logging::FunctionLogger VOR_LOG_CONCAT_(vorTrace_, __LINE__)(    \
        scope, __func__, index)

/// Traces the enclosing function at `level` on the channel `index`; above VOR_LOG_MAX_LEVEL,
/// nothing.
#define VOR_TRACE_FUNCTION_LEVEL(scope, level, index)                                              \
    [[maybe_unused]] const ::std::conditional_t<VOR_LOG_COMPILED_(level),                          \
                                                ::VOR::Logging::FunctionLogger,                    \
                                                ::VOR::Logging::NoFunctionLogger>                  \
    VOR_LOG_CONCAT_(vorTrace_, __LINE__)(scope, __func__, level, index)
