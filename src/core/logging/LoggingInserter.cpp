#include <vor/core/logging/LoggingInserter.h>

#include "core/CurrentThread.h"
#include "core/logging/DateTimeText.h"
#include "core/logging/RecordCollector.h"
#include "core/platform/Platform.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace VOR {
namespace Logging {
namespace {

constexpr char kBlanks[] = "                                                                ";
constexpr std::streamsize kBlankRun = sizeof kBlanks - 1;

/// Puts `count` blanks, none when it is zero or negative; stops once `dest` refuses them.
void putBlanks(std::streambuf& dest, int count) {
    for (std::streamsize left = count; left > 0; left -= kBlankRun) {
        const std::streamsize run = std::min(left, kBlankRun);
        if (dest.sputn(kBlanks, run) < run)
            return;
    }
}

} // namespace

LoggingInserter::LoggingInserter() : bLineStart_(true), nPrefixItems_(0), dateTime_{0, 0, {}} {}

LoggingInserter::LoggingInserter(const LoggingInserter& other)
    : bLineStart_(other.bLineStart_), indentByThread_(other.indentByThread_),
      nPrefixItems_(other.nPrefixItems_.load()), dateTime_(other.dateTime_),
      lineSource_(other.lineSource_) {}

LoggingInserter& LoggingInserter::operator=(const LoggingInserter& other) {
    if (this != &other) {
        // Copy first: a failing allocation must leave this inserter's indentations as they were.
        IndentMap indents(other.indentByThread_);
        indentByThread_.swap(indents);
        bLineStart_ = other.bLineStart_;
        nPrefixItems_.store(other.nPrefixItems_.load());
        dateTime_ = other.dateTime_;
        lineSource_ = other.lineSource_;
    }
    return *this;
}

LoggingInserter::~LoggingInserter() = default;

void LoggingInserter::setPrefixItems(unsigned int items) {
    nPrefixItems_.fetch_or(items);
}

int LoggingInserter::getIndent() const {
    const auto found = indentByThread_.find(ThreadID());
    return found == indentByThread_.end() ? 0 : found->second;
}

// A thread back at zero leaves no entry behind, so a stream's table holds only the threads
// that are indented now, however many threads ever logged. One freed entry stays as the spare,
// under the id 0 that no thread has: the next thread to indent takes it without an allocation,
// and setting zero without an entry makes sure there is one, so that a caller can get the
// allocation over before it writes.
void LoggingInserter::setIndent(int indent) {
    const ThreadID self;
    const ThreadID spareId(0);
    const auto found = indentByThread_.find(self);
    if (found != indentByThread_.end() && indent != 0) {
        found->second = indent;
        return;
    }
    const auto spare = indentByThread_.find(spareId);
    const auto move = [&](IndentMap::iterator entry, const ThreadID& to) {
        IndentMap::node_type node = indentByThread_.extract(entry);
        node.key() = to;
        node.mapped() = indent;
        indentByThread_.insert(std::move(node));
    };
    if (found != indentByThread_.end()) {
        if (spare == indentByThread_.end())
            move(found, spareId);
        else
            indentByThread_.erase(found);
    } else if (spare == indentByThread_.end()) {
        indentByThread_.emplace(indent != 0 ? self : spareId, indent);
    } else if (indent != 0) {
        move(spare, self);
    }
}

int LoggingInserter::operator()(std::streambuf& dest, int c) {
    if (bLineStart_)
        writeLineStart(dest);
    bLineStart_ = c == '\n';
    return dest.sputc(static_cast<char>(c));
}

std::streamsize LoggingInserter::write(std::streambuf& dest, const char* text,
                                       std::streamsize count) {
    std::streamsize done = 0;
    while (done < count) {
        if (bLineStart_)
            writeLineStart(dest);
        const char* run = text + done;
        const void* lineFeed = std::memchr(run, '\n', static_cast<std::size_t>(count - done));
        const std::streamsize length =
            lineFeed ? static_cast<const char*>(lineFeed) - run + 1 : count - done;
        bLineStart_ = lineFeed != nullptr;
        const std::streamsize accepted = dest.sputn(run, length);
        done += accepted;
        if (accepted < length) {
            // As the character-wise filter leaves it: the refused character decided the flag.
            bLineStart_ = run[accepted] == '\n';
            break;
        }
    }
    return done;
}

void LoggingInserter::writeLineStart(std::streambuf& dest) {
    const unsigned int items = nPrefixItems_.load(std::memory_order_acquire);
    // One read of the thread's record serves the id text and the indentation key.
    const CurrentThread& self = currentThread();
    if (items & PREFIX_THREADID) {
        dest.sputn(self.aText, self.nTextLength);
        dest.sputc(' ');
    }
    if (items & PREFIX_DATETIME) {
        dest.sputn(dateTime_.aText, static_cast<std::streamsize>(refreshDateTime()));
        dest.sputc(' ');
    }
    if ((items & PREFIX_CHANNEL) && lineSource_.pChannel && *lineSource_.pChannel) {
        dest.sputn(lineSource_.pChannel,
                   static_cast<std::streamsize>(std::strlen(lineSource_.pChannel)));
        dest.sputc(' ');
    }
    if ((items & PREFIX_LEVEL) && lineSource_.bLeveled) {
        char level[16];
        const char* const end = std::to_chars(level, level + sizeof level, lineSource_.nLevel).ptr;
        dest.sputn(level, end - level);
        dest.sputc(' ');
    }
    if (items & PREFIX_LOCATION) {
        if (const LogSite* site = currentLogSite()) {
            if (site->file)
                dest.sputn(site->file, static_cast<std::streamsize>(std::strlen(site->file)));
            char line[16] = {':'};
            const char* const end = std::to_chars(line + 1, line + sizeof line, site->line).ptr;
            dest.sputn(line, end - line);
            dest.sputc(' ');
        }
    }
    const auto found = indentByThread_.find(ThreadID(self.nId));
    if (found != indentByThread_.end())
        putBlanks(dest, found->second);
}

/// The current local date-time text, converted only when the second has changed since the
/// last line. Returns its length: 0 when the local time cannot be had.
std::size_t LoggingInserter::refreshDateTime() {
    static_assert(sizeof dateTime_.aText == kDateTimeTextCapacity, "room for a DateTimeText");
    const long long now = platform::currentTime();
    if (dateTime_.nLength == 0 || dateTime_.nSecond != now) {
        std::tm local{};
        dateTime_.nSecond = now;
        dateTime_.nLength =
            platform::localTime(now, local) ? formatDateTime(local, dateTime_.aText) : 0;
    }
    return dateTime_.nLength;
}

} // namespace Logging
} // namespace VOR
