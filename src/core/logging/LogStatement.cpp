// The one-line statements of Log.h: each formats its text in a buffer of its thread and hands it
// to the stream under the stream's lock.
#include <vor/core/logging/Log.h>

#include "core/CurrentThread.h"
#include "core/logging/GatheringBuffer.h"
#include "core/logging/LineClock.h"
#include "core/logging/LogStreamState.h"
#include "core/logging/NumberText.h"

#include <ostream>

namespace VOR {
namespace Logging {
namespace {

/// A thread's statement text. Statements nested in another's argument go on after the outer
/// one's text and are cut off again when they hand their text over.
struct ThreadText {
    ThreadText() {
        try {
            imbueNumberText(stream);
        } catch (...) {
            // Without memory for the locale the numbers take the standard formatting.
        }
    }

    GatheringBuffer buffer;
    std::ostream stream{&buffer};
    /// The time of the statement whose text starts at timeStart, for its records: read as the
    /// statement begins, the clock's latency passes while its text is formatted.
    std::chrono::system_clock::time_point time;
    std::size_t timeStart = kNoTime;

    static constexpr std::size_t kNoTime = ~std::size_t(0);
};

/// Gives the lines that start during its life the time it holds (null: their own readings).
class LineStartTimeHold {
public:
    explicit LineStartTimeHold(const std::chrono::system_clock::time_point* time) noexcept
        : pOuter_(exchangeLineStartTime(time)) {}
    ~LineStartTimeHold() { exchangeLineStartTime(pOuter_); }
    LineStartTimeHold(const LineStartTimeHold&) = delete;
    LineStartTimeHold& operator=(const LineStartTimeHold&) = delete;

private:
    const std::chrono::system_clock::time_point* const pOuter_;
};

/// What a thread keeps of a long statement's storage once it is written.
constexpr std::size_t kKeptBytes = 4096;

ThreadText& threadText() noexcept {
    thread_local ThreadText text;
    return text;
}

/// Cuts the statement's text off its thread's buffer and gives the buffer back the format of
/// the text it goes on with.
void endStatementText(ThreadText& text, const LogStatementMark& mark) noexcept {
    text.buffer.truncate(mark.nStart);
    const FormatState outer = {mark.flags, mark.nPrecision, mark.nWidth, mark.cFill};
    if (!(outer == FormatState::of(text.stream)))
        outer.applyTo(text.stream);
    if (text.stream.rdstate() != mark.state)
        text.stream.clear(mark.state);
    if (mark.nStart == 0)
        text.buffer.trim(kKeptBytes);
}

} // namespace

std::ostream& beginLogStatement(LogStream& stream, LogStatementMark& mark) noexcept {
    ThreadText& text = threadText();
    std::ostream& os = text.stream;
    const FormatState outer = FormatState::of(os);
    mark = {text.buffer.size(), outer.flags,  outer.precision,
            outer.width,        os.rdstate(), outer.fill};
    auto& state = LogStreamAccess::state(stream);
    if (state.hasRecordSinks()) {
        text.time = lineTime();
        text.timeStart = mark.nStart;
    }
    const FormatState base = state.base();
    if (!(base == outer))
        base.applyTo(os);
    if (!os.good())
        os.clear();
    return os;
}

void endLogStatement(const LogTarget& target, const LogStatementMark& mark) noexcept {
    ThreadText& text = threadText();
    text.buffer.sputc('\n');
    const std::string_view line = text.buffer.textFrom(mark.nStart);
    auto& state = LogStreamAccess::state(*target.pStream);
    std::chrono::system_clock::time_point time;
    const bool timed = state.hasRecordSinks();
    // The reading of the statement's start, unless a statement in its arguments took it.
    if (timed)
        time = text.timeStart == mark.nStart ? text.time : lineTime();
    text.timeStart = ThreadText::kNoTime;
    // The time is the records' while the text is handed over, not that of what the stream's
    // sinks log when it lets go of the lock.
    const auto handOver = [&] {
        const LineStartTimeHold hold(timed ? &time : nullptr);
        state.filter().rdbuf()->sputn(line.data(), static_cast<std::streamsize>(line.size()));
    };
    // A stream that takes records only gets a one-line text as a record made before its lock.
    if (timed && state.takesRecordsOnly() && line.find('\n') == line.size() - 1) {
        LogRecord::Fields record{};
        record.source = {target.index.name, target.bLeveled ? target.nLevel : 0, target.bLeveled};
        record.nThread = currentThread().nId;
        record.time = time;
        record.site = target.site;
        if (state.handOverRecordLine(record, line.substr(0, line.size() - 1))) {
            endStatementText(text, mark);
            return;
        }
    }
    const LogSite* const outerSite = exchangeLogSite(&target.site);
    try {
        if (target.bLeveled) {
            LogStreamLocker locker(target.pStream, target.nLevel, target.index);
            handOver();
        } else {
            LogStreamLocker locker(target.pStream, target.index);
            handOver();
        }
    } catch (...) {
        // A stream buffer that throws loses this text only.
    }
    exchangeLogSite(outerSite);
    endStatementText(text, mark);
}

} // namespace Logging
} // namespace VOR
