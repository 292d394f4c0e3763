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

/// What a logging statement writes to: the channel's stream when the statement passes (null
/// otherwise), with the channel and level its lines are named by. Made by the VOR_LOG macros;
/// a plain value, so that a statement that does not pass costs the test of the stream alone.
struct LogTarget {
    LogStream* pStream;         ///< null: the statement writes nothing
    LogManager::LogIndex index; ///< a copy: the macro's argument may be a temporary
    int nLevel;                 ///< the level, for a leveled statement
    bool bLeveled;              ///< whether the statement has a level
};

/// The target of a plain statement on the channel `index`.
inline LogTarget logTarget(const LogManager::LogIndex& index) {
    return {LogManager::instance().findLogStream(index), index, 0, false};
}
/// The target of a statement at `level` on the channel `index`.
inline LogTarget logTarget(std::true_type, int level, const LogManager::LogIndex& index) {
    return {LogManager::instance().findLogStream(level, index), index, level, true};
}
/// A statement above the compile-time ceiling: no target, and nothing asked.
inline LogTarget logTarget(std::false_type, int level, const LogManager::LogIndex& index) {
    return {nullptr, index, level, true};
}

/// The text of one logging statement that passed: holds the stream's lock from the statement's
/// start and ends its text with a line feed.
class LogStatement {
public:
    /// Locks the target's stream, which must not be null, for its channel and level.
    explicit LogStatement(const LogTarget& target)
        : pStream_(target.pStream), index_(target.index) {
        // The locker is given this copy, so that the target itself never needs a place in
        // memory: a statement that does not pass then costs no stores.
        if (target.bLeveled)
            locker_.emplace(pStream_, target.nLevel, index_);
        else
            locker_.emplace(pStream_, index_);
    }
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
    const LogManager::LogIndex index_;
    std::optional<LogStreamLocker> locker_;
};

/// Whether a leveled statement at `kLevel` is compiled in under the ceiling `kCeiling`.
template <int kLevel, int kCeiling>
inline constexpr bool kBelowLogCeiling = kLevel <= kCeiling;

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
// Two for statements: the outer runs once when the target has a stream, the inner holds the
// lock for the text. Safe as the body of an if without braces and beside an else, and nothing
// after the macro is evaluated when the target has no stream.
#define VOR_LOG_STATEMENT_(target)                                                                 \
    for (::VOR::Logging::LogTarget vorLogTarget_ = target; vorLogTarget_.pStream;                  \
         vorLogTarget_.pStream = nullptr)                                                          \
        for (::VOR::Logging::LogStatement vorLogStatement_(vorLogTarget_);                         \
             vorLogStatement_.pending(); vorLogStatement_.finish())                                \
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
#define VOR_LOG(index) VOR_LOG_STATEMENT_(::VOR::Logging::logTarget(index))

/// Writes one line at `level` to the channel `index` when the level is not above the
/// channel's: `VOR_LOG_LEVEL(2, kChannel) << "details";`. Above VOR_LOG_MAX_LEVEL, nothing.
#define VOR_LOG_LEVEL(level, index)                                                                \
    VOR_LOG_STATEMENT_(                                                                            \
        ::VOR::Logging::logTarget(::std::bool_constant<VOR_LOG_COMPILED_(level)>(), level, index))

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
