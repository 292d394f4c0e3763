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
/// Each statement asks the channel once (LogManager::findLogStream), formats its text in a buffer
/// of the calling thread, and hands it to the stream with a line feed under the stream's lock,
/// as one locker of the four steps isEnabled, getLogStream, LogStreamLocker and ostr() would
/// write it (prefix and indentation included). When the channel is off, or the level is above
/// the channel's, nothing after the macro is evaluated and the statement costs the inline
/// check. When the library is not started, the statements (and the traces) write nothing.
///
/// A statement inside another's argument (say in a function the argument calls) hands its line
/// to the stream before the outer statement's line, whatever the channels; each line is whole.
///
/// A host that defines VOR_LOG_MAX_LEVEL before including this header compiles leveled
/// statements and traces whose level is above it to nothing, not even the check; their level
/// must then be a constant expression.
#pragma once

#include <vor/core/logging/FunctionLogger.h>
#include <vor/core/logging/LogManager.h>
#include <vor/core/logging/LogRecord.h>
#include <vor/core/logging/LogStream.h>

#include <cstddef>
#include <ios>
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
    LogSite site;               ///< where the statement stands
};

/// The stream of the channel `index` for a plain statement; null when the library is not
/// started.
inline LogStream* findStatementStream(const LogManager::LogIndex& index) {
    LogManager* const manager = LogManager::findInstance();
    return manager ? manager->findLogStream(index) : nullptr;
}
/// The stream of the channel `index` for a statement at `level`; null when the library is not
/// started.
inline LogStream* findStatementStream(int level, const LogManager::LogIndex& index) {
    LogManager* const manager = LogManager::findInstance();
    return manager ? manager->findLogStream(level, index) : nullptr;
}

/// The target of a plain statement at `site` on the channel `index`.
inline LogTarget logTarget(const LogSite& site, const LogManager::LogIndex& index) {
    return {findStatementStream(index), index, 0, false, site};
}
/// The target of a statement at `site` and `level` on the channel `index`.
inline LogTarget logTarget(const LogSite& site, std::true_type, int level,
                           const LogManager::LogIndex& index) {
    return {findStatementStream(level, index), index, level, true, site};
}
/// A statement above the compile-time ceiling: no target, and nothing asked.
inline LogTarget logTarget(const LogSite& site, std::false_type, int level,
                           const LogManager::LogIndex& index) {
    return {nullptr, index, level, true, site};
}
// The forms of 2.0.0, for code that made its targets itself: their lines carry no location.
/// The target of a plain statement on the channel `index`, with no site.
inline LogTarget logTarget(const LogManager::LogIndex& index) {
    return logTarget(LogSite{}, index);
}
/// The target of a statement at `level` on the channel `index`, with no site.
inline LogTarget logTarget(std::true_type compiled, int level, const LogManager::LogIndex& index) {
    return logTarget(LogSite{}, compiled, level, index);
}
/// A statement above the compile-time ceiling, with no site: no target, and nothing asked.
inline LogTarget logTarget(std::false_type compiled, int level, const LogManager::LogIndex& index) {
    return logTarget(LogSite{}, compiled, level, index);
}

/// Makes `site` (null: none) the calling thread's statement site, which the lines it writes
/// from now on carry (records, the prefix item "location"); returns the site it replaces. The
/// traces use it; a host writing through a locker may too.
VOR_CORE_API const LogSite* exchangeLogSite(const LogSite* site) noexcept;

/// Where a statement's text starts in its thread's buffer, and the format state it replaced
/// there: filled by beginLogStatement, read back by endLogStatement.
struct LogStatementMark {
    std::size_t nStart;            ///< the first character of the statement's text
    std::ios_base::fmtflags flags; ///< the format state before the statement
    std::streamsize nPrecision;    ///< ditto
    std::streamsize nWidth;        ///< ditto
    std::ios_base::iostate state;  ///< the stream state before the statement
    char cFill;                    ///< the fill before the statement
};

/// Starts a statement's text for `stream`: the calling thread's text stream, in the stream's
/// base format state. The text is formatted there, without the stream's lock.
VOR_CORE_API std::ostream& beginLogStatement(LogStream& stream, LogStatementMark& mark) noexcept;
/// Ends the text begun with `mark` with a line feed and hands it to the target's stream under
/// its lock, for the target's channel and level; the thread's text stream is as before the
/// statement again.
VOR_CORE_API void endLogStatement(const LogTarget& target, const LogStatementMark& mark) noexcept;

/// The text of one logging statement that passed: formatted in the calling thread's buffer and
/// handed to the stream, with a line feed, when the statement ends, so that the stream's lock is
/// held only to take the text. A statement inside another's argument hands its line over first.
class LogStatement {
public:
    /// Begins the text for the target, whose stream must not be null.
    explicit LogStatement(const LogTarget& target)
        : target_(target), text_(beginLogStatement(*target.pStream, mark_)) {}
    /// Ends the text also when an argument threw.
    ~LogStatement() { finish(); }
    LogStatement(const LogStatement&) = delete;
    LogStatement& operator=(const LogStatement&) = delete;

    /// Whether the text is still to be written.
    bool pending() const { return target_.pStream != nullptr; }
    /// The statement's text stream.
    std::ostream& ostr() { return text_; }
    /// Ends the text and hands it over (once).
    void finish() {
        if (target_.pStream) {
            endLogStatement(target_, mark_);
            target_.pStream = nullptr;
        }
    }

private:
    LogTarget target_;
    LogStatementMark mark_;
    std::ostream& text_;
};

/// Whether a leveled statement at `kLevel` is compiled in under the ceiling `kCeiling`.
template <int kLevel, int kCeiling>
inline constexpr bool kBelowLogCeiling = kLevel <= kCeiling;

/// A FunctionLogger whose lines carry the site of the trace. The site is set only around the
/// enter and exit lines, and only when the channel is on, so that a trace on a channel that is
/// off costs what a FunctionLogger costs.
class TracedFunction {
public:
    /// As FunctionLogger(scope, function, index), at `site`.
    TracedFunction(const char* scope, const LogSite& site, const LogManager::LogIndex& index)
        : site_(site), hold_(findStatementStream(index) ? &site_ : nullptr),
          logger_(scope, site.function, index) {
        hold_.release();
    }
    /// As FunctionLogger(scope, function, level, index), at `site`.
    TracedFunction(const char* scope, const LogSite& site, int level,
                   const LogManager::LogIndex& index)
        : site_(site), hold_(findStatementStream(level, index) ? &site_ : nullptr),
          logger_(scope, site.function, level, index) {
        hold_.release();
    }
    /// The site is set again for the exit line, which the logger writes after this body.
    ~TracedFunction() { hold_.take(); }
    TracedFunction(const TracedFunction&) = delete;
    TracedFunction& operator=(const TracedFunction&) = delete;

private:
    /// Holds the thread's site while it is taken; let go at its end.
    class SiteHold {
    public:
        explicit SiteHold(const LogSite* site) noexcept : pSite_(site) { take(); }
        ~SiteHold() { release(); }
        SiteHold(const SiteHold&) = delete;
        SiteHold& operator=(const SiteHold&) = delete;

        void take() noexcept {
            if (pSite_ && !bTaken_) {
                pPrevious_ = exchangeLogSite(pSite_);
                bTaken_ = true;
            }
        }
        void release() noexcept {
            if (bTaken_) {
                exchangeLogSite(pPrevious_);
                bTaken_ = false;
            }
        }

    private:
        const LogSite* pSite_;
        const LogSite* pPrevious_ = nullptr;
        bool bTaken_ = false;
    };

    const LogSite site_;
    SiteHold hold_; ///< destroyed after the logger: holds the site for its exit line
    const FunctionLogger logger_;
};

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
// statement's text. Safe as the body of an if without braces and beside an else, and nothing
// after the macro is evaluated when the target has no stream. The variables are named by a
// counter, so that a statement inside another's argument (in a lambda) shadows nothing.
#define VOR_LOG_STATEMENT_(target)                                                                 \
    VOR_LOG_STATEMENT_NAMED_(target, VOR_LOG_CONCAT_(vorLogTarget_, __COUNTER__),                  \
                             VOR_LOG_CONCAT_(vorLogStatement_, __COUNTER__))
#define VOR_LOG_STATEMENT_NAMED_(target, targetName, statementName)                                \
    for (::VOR::Logging::LogTarget targetName = target; targetName.pStream;                        \
         targetName.pStream = nullptr)                                                             \
        for (::VOR::Logging::LogStatement statementName(targetName); statementName.pending();      \
             statementName.finish())                                                               \
    statementName.ostr()
#define VOR_LOG_SITE_ (::VOR::Logging::LogSite{__FILE__, __LINE__, __func__})
#ifdef VOR_LOG_MAX_LEVEL
#define VOR_LOG_COMPILED_(level) (::VOR::Logging::kBelowLogCeiling<(level), (VOR_LOG_MAX_LEVEL)>)
#else
#define VOR_LOG_COMPILED_(level) true
#endif
/// @endcond

/// Writes one line to the channel `index`: `VOR_LOG(kChannel) << "filtered " << tiles;`.
/// The line feed is added at the end of the statement; text with line feeds of its own gives
/// several lines, each prefixed and indented. Nothing is evaluated when the channel is off.
#define VOR_LOG(index) VOR_LOG_STATEMENT_(::VOR::Logging::logTarget(VOR_LOG_SITE_, index))

/// Writes one line at `level` to the channel `index` when the level is not above the
/// channel's: `VOR_LOG_LEVEL(2, kChannel) << "details";`. Above VOR_LOG_MAX_LEVEL, nothing.
#define VOR_LOG_LEVEL(level, index)                                                                \
    VOR_LOG_STATEMENT_(::VOR::Logging::logTarget(                                                  \
        VOR_LOG_SITE_, ::std::bool_constant<VOR_LOG_COMPILED_(level)>(), level, index))

/// Traces the enclosing function on the channel `index` (a FunctionLogger named after it):
/// "Enter scope::function" here, "Exit  scope::function" when the scope ends.
#define VOR_TRACE_FUNCTION(scope, index)                                                           \
    [[maybe_unused]] const ::VOR::Logging::TracedFunction VOR_LOG_CONCAT_(vorTrace_, __COUNTER__)( \
        scope, VOR_LOG_SITE_, index)

/// Traces the enclosing function at `level` on the channel `index`; above VOR_LOG_MAX_LEVEL,
/// nothing.
#define VOR_TRACE_FUNCTION_LEVEL(scope, level, index)                                              \
    [[maybe_unused]] const ::std::conditional_t<VOR_LOG_COMPILED_(level),                          \
                                                ::VOR::Logging::TracedFunction,                    \
                                                ::VOR::Logging::NoFunctionLogger>                  \
    VOR_LOG_CONCAT_(vorTrace_, __COUNTER__)(scope, VOR_LOG_SITE_, level, index)
