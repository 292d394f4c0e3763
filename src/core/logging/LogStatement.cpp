// The one-line statements of Log.h: each formats its text in a buffer of its thread and hands it
// to the stream under the stream's lock.
#include <vor/core/logging/Log.h>

#include "core/logging/GatheringBuffer.h"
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
};

/// What a thread keeps of a long statement's storage once it is written.
constexpr std::size_t kKeptBytes = 4096;

ThreadText& threadText() noexcept {
    thread_local ThreadText text;
    return text;
}

} // namespace

std::ostream& beginLogStatement(LogStream& stream, LogStatementMark& mark) noexcept {
    ThreadText& text = threadText();
    std::ostream& os = text.stream;
    const FormatState outer = FormatState::of(os);
    mark = {text.buffer.size(), outer.flags,  outer.precision,
            outer.width,        os.rdstate(), outer.fill};
    LogStreamAccess::state(stream).base().applyTo(os);
    os.clear();
    return os;
}

void endLogStatement(const LogTarget& target, const LogStatementMark& mark) noexcept {
    ThreadText& text = threadText();
    text.buffer.sputc('\n');
    const std::string_view line = text.buffer.textFrom(mark.nStart);
    const auto handOver = [&] {
        target.pStream->ostr().rdbuf()->sputn(line.data(),
                                              static_cast<std::streamsize>(line.size()));
    };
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
    text.buffer.truncate(mark.nStart);
    const FormatState outer = {mark.flags, mark.nPrecision, mark.nWidth, mark.cFill};
    outer.applyTo(text.stream);
    text.stream.clear(mark.state);
    if (mark.nStart == 0)
        text.buffer.trim(kKeptBytes);
}

} // namespace Logging
} // namespace VOR
