#include "core/logging/RecordCollector.h"

#include <vor/core/logging/Log.h>

#include "core/CurrentThread.h"
#include "core/logging/LineClock.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace VOR {
namespace Logging {
namespace {

thread_local const LogSite* tSite = nullptr;
thread_local const std::chrono::system_clock::time_point* tLineStartTime = nullptr;

/// Whether a line of the locker's channel `line` belongs to the channel named `tap`: a line
/// whose locker named no channel belongs to every channel of its stream.
bool belongs(const char* line, const char* tap) {
    return !line || line == tap || (tap && std::strcmp(line, tap) == 0);
}

} // namespace

const LogSite* currentLogSite() noexcept {
    return tSite;
}

const std::chrono::system_clock::time_point*
exchangeLineStartTime(const std::chrono::system_clock::time_point* time) noexcept {
    const std::chrono::system_clock::time_point* const previous = tLineStartTime;
    tLineStartTime = time;
    return previous;
}

const LogSite* exchangeLogSite(const LogSite* site) noexcept {
    const LogSite* const previous = tSite;
    tSite = site;
    return previous;
}

RecordSink::~RecordSink() = default;

const char* LogRecord::channelName() const noexcept {
    return pFields_->source.pChannel;
}
std::uint32_t LogRecord::channelId() const noexcept {
    return pFields_->nChannelId;
}
bool LogRecord::isLeveled() const noexcept {
    return pFields_->source.bLeveled;
}
int LogRecord::level() const noexcept {
    return pFields_->source.bLeveled ? pFields_->source.nLevel : 0;
}
ThreadID LogRecord::threadId() const noexcept {
    return ThreadID(pFields_->nThread);
}
std::chrono::system_clock::time_point LogRecord::time() const noexcept {
    return pFields_->time;
}
const char* LogRecord::file() const noexcept {
    return pFields_->site.file;
}
int LogRecord::line() const noexcept {
    return pFields_->site.line;
}
const char* LogRecord::function() const noexcept {
    return pFields_->site.function;
}
int LogRecord::indentation() const noexcept {
    return pFields_->nIndent;
}
std::string_view LogRecord::text() const noexcept {
    return pFields_->text;
}

void RecordCollector::add(const LogManager::LogIndex& index, RecordSink& sink) {
    taps_.push_back({index, &sink});
    bTapsChanged_ = true;
}

void RecordCollector::remove(std::uint32_t id, RecordSink& sink,
                             platform::RecursiveLock& lock) noexcept {
    taps_.erase(
        std::remove_if(taps_.begin(), taps_.end(),
                       [&](const Tap& tap) { return tap.index.id == id && tap.pSink == &sink; }),
        taps_.end());
    bTapsChanged_ = true;
    // A round copies the sinks when it starts: the next one no longer has this one.
    const unsigned long round = turn_.round();
    while (turn_.deliveringElsewhere() && turn_.round() == round) {
        lock.unlock();
        std::this_thread::yield();
        lock.lock();
    }
}

// The fields are written in place: a record built aside and copied in costs more than the rest of
// the line's note.
bool RecordCollector::startLine() noexcept {
    bInLine_ = true;
    try {
        lines_.emplace_back();
    } catch (...) {
        bDropping_ = true; // the line makes no record
        return false;
    }
    LogRecord::Fields& line = lines_.back();
    line.source = inserter_.lineSource();
    line.nThread = currentThread().nId;
    line.nIndent = inserter_.getIndent();
    line.time = tLineStartTime ? *tLineStartTime : lineTime();
    if (const LogSite* const site = currentLogSite())
        line.site = *site;
    line.nStart = text_.size();
    return true;
}

// A line of one thread alone goes to the sinks from the statement's own storage: copying its
// fields and text in cost as much as the rest of its hand-over.
bool RecordCollector::handOverLine(LogRecord::Fields& line, std::string_view text) noexcept {
    line.nIndent = inserter_.getIndent();
    if (!lines_.empty()) {
        addLine(line, text);
        return lockLeaving();
    }
    if (!turn_.handOver()) {
        addLine(line, text);
        return false;
    }
    line.text = text;
    takeRound(&line);
    return true;
}

void RecordCollector::addLine(const LogRecord::Fields& line, std::string_view text) noexcept {
    try {
        lines_.push_back(line);
    } catch (...) {
        return; // the line makes no record
    }
    LogRecord::Fields& added = lines_.back();
    added.nStart = text_.size();
    added.nLength = text.size();
    const auto length = static_cast<std::streamsize>(text.size());
    if (text_.append(text.data(), length) < length)
        lines_.pop_back(); // a line whose text found no memory is dropped
}

void RecordCollector::endLine(std::size_t end) noexcept {
    if (bInLine_ && !bDropping_)
        lines_.back().nLength = end - lines_.back().nStart;
    bInLine_ = false;
    bDropping_ = false;
}

RecordCollector::int_type RecordCollector::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    const char_type character = traits_type::to_char_type(c);
    xsputn(&character, 1);
    return c;
}

std::streamsize RecordCollector::xsputn(const char_type* text, std::streamsize count) {
    for (std::streamsize done = 0; done < count;) {
        if (!bInLine_)
            startLine();
        const char* const run = text + done;
        const auto left = static_cast<std::size_t>(count - done);
        const void* const lineFeed = std::memchr(run, '\n', left);
        const std::size_t length =
            lineFeed ? static_cast<std::size_t>(static_cast<const char*>(lineFeed) - run) : left;
        if (!bDropping_ && text_.append(run, static_cast<std::streamsize>(length)) <
                               static_cast<std::streamsize>(length)) {
            lines_.pop_back(); // a line whose text found no memory is dropped
            bDropping_ = true;
        }
        done += static_cast<std::streamsize>(length);
        if (lineFeed) {
            endLine(text_.size());
            ++done;
        }
    }
    return count;
}

bool RecordCollector::lockLeaving() noexcept {
    endLine(text_.size()); // text without a line feed ends its line here
    if (lines_.empty() || !turn_.handOver())
        return false;
    takeRound();
    return true;
}

void RecordCollector::takeRound(LogRecord::Fields* own) noexcept {
    bFeedsItself_ = turn_.beginRound();
    pOwnLine_ = own;
    if (!own) {
        roundText_ = text_.take();
        deliveringLines_.swap(lines_);
        lines_.clear();
    }
    if (!bTapsChanged_)
        return;
    try {
        deliveringTaps_ = taps_;
        bTapsChanged_ = false;
    } catch (...) {
        deliveringTaps_.clear(); // no memory to know the sinks: the round's records are lost
    }
}

void RecordCollector::deliverAll(platform::RecursiveLock& lock) noexcept {
    turn_.deliverRounds(
        lock, [this] { takeRound(); },
        [this] {
            if (bFeedsItself_)
                return;
            if (pOwnLine_) {
                deliver(*pOwnLine_);
                return;
            }
            for (LogRecord::Fields& line : deliveringLines_) {
                line.text = roundText_.substr(line.nStart, line.nLength);
                deliver(line);
            }
        });
}

void RecordCollector::deliver(LogRecord::Fields& line) noexcept {
    for (const Tap& tap : deliveringTaps_) {
        if (!belongs(line.source.pChannel, tap.index.name))
            continue;
        line.nChannelId = tap.index.id;
        const LogRecord record(line);
        try {
            tap.pSink->write(record);
        } catch (...) {
            // The host's failure loses this record only.
        }
    }
}

} // namespace Logging
} // namespace VOR
