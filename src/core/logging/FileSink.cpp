#include "core/logging/FileSink.h"

#include "core/platform/SpinWait.h"

#include <algorithm>
#include <charconv>
#include <new>
#include <thread>

namespace VOR {
namespace Logging {
namespace {

// The ring holds the text sealed and not yet written, and the put area. A writer that finds it
// nearly full waits until the writes under way have made room.
constexpr std::size_t kRingSize = 65536;
constexpr std::size_t kLeastRun = 4096;
static_assert(kLeastRun <= kRingSize, "an empty ring must offer the least run");

// The ring bound: text sealed up to `sealed` and written up to `written` fits the ring.
constexpr bool withinRing(std::uint64_t sealed, std::uint64_t written) {
    return written <= sealed && sealed - written <= kRingSize;
}

// How long a thread about to write waits for the text of the thread holding the stream's lock:
// about as long as a line takes to format, a fraction of what a write takes.
constexpr int kGatherLimit = 200;

} // namespace

FileSink::FileSink(const String& path, const FileOptions& options) : ring_(kRingSize), text_(this) {
    const bool rotating = options.rotateBytes > 0 && options.rotateFiles > 0;
    if (rotating) {
        path_ = path;
        nRotateBytes_ = options.rotateBytes;
        nRotateFiles_ = options.rotateFiles;
        constexpr std::size_t kNumberRoom = 12; // "." and the digits of an unsigned int, and NUL
        olderPath_.resize(path.size() + kNumberRoom);
        newerPath_.resize(path.size() + kNumberRoom);
    }
    // Opened last, so that no failure above can leave the file open.
    file_ = platform::openForAppending(path.c_str(), !options.append);
    bFailed_.store(file_ == platform::kNoFile, std::memory_order_relaxed);
    if (options.append && !failed()) {
        // A run that ended while its text went out may have left part of a line: the first line
        // of this one starts a line all the same.
        if (platform::endsInsideALine(path.c_str()) && !platform::writeAll(file_, "\n", 1))
            bFailed_.store(true, std::memory_order_relaxed);
        nFileHeld_ = platform::fileSize(file_);
    }
    bRotating_.store(rotating && !failed(), std::memory_order_relaxed);
    openPutArea();
}

FileSink::~FileSink() {
    commit(seal(), false);
    platform::closeFile(file_);
}

std::uint64_t FileSink::seal() noexcept {
    const std::uint64_t sealed = nSealed_.load(std::memory_order_relaxed);
    if (failed()) {
        setp(nullptr, nullptr); // text put while a write failed is dropped with all later text
        nPut_ = sealed;
        return sealed;
    }
    const std::uint64_t end = putEnd();
    VOR_ASSERT(withinRing(end, nWritten_.load(std::memory_order_relaxed)));
    if (end > sealed && bRotating_.load(std::memory_order_relaxed))
        planRotation(sealed, end);
    nSealed_.store(end, std::memory_order_release);
    nPut_ = end;
    setp(pptr(), epptr()); // the rest of the run stays the put area
    return end;
}

bool FileSink::commit(std::uint64_t ticket, bool gather) noexcept {
    while (nWritten_.load(std::memory_order_acquire) < ticket) {
        bool idle = false;
        if (!bWriting_.load(std::memory_order_relaxed) &&
            bWriting_.compare_exchange_strong(idle, true, std::memory_order_acquire))
            writeBatch(gather);
        else
            awaitWrite(ticket);
    }
    return !failed();
}

void FileSink::writeBatch(bool gather) noexcept {
    if (gather) {
        // Two texts in one write cost little more than one: wait for the text of the thread
        // that holds the stream's lock, if it hands it over soon.
        const unsigned phase = nLockPhase_.load(std::memory_order_acquire);
        if (phase % 2 != 0)
            platform::spinUntil(
                [&] { return nLockPhase_.load(std::memory_order_acquire) != phase; }, kGatherLimit);
    }
    const std::uint64_t end = nSealed_.load(std::memory_order_acquire);
    for (std::uint64_t from = nWritten_.load(std::memory_order_relaxed); from < end;) {
        std::uint64_t stop = end; // the text before a marked rotation goes to the current file
        const std::uint64_t rotateAt = nRotateAt_.load(std::memory_order_acquire);
        if (rotateAt == from)
            rotate();
        else if (rotateAt > from && rotateAt < end)
            stop = rotateAt;
        writeRuns(from, stop);
        from = stop;
    }
    // Sequentially consistent with the waiters' count, so that a thread about to block either
    // sees the write over or is counted and woken. A seal that waits for room reads it too.
    nWritten_.store(end);
    releaseWriting();
}

// The text wraps around the end of the ring at most once: its two runs go in one write, so that
// a line across the end is never split by another stream's or process's write. After a failed
// write nothing more goes to the file, so that it never shows a gap.
void FileSink::writeRuns(std::uint64_t from, std::uint64_t stop) noexcept {
    platform::TextRun runs[2] = {};
    std::size_t count = 0;
    for (; from < stop; ++count) {
        const std::size_t offset = from % kRingSize;
        const auto run =
            static_cast<std::size_t>(std::min<std::uint64_t>(stop - from, kRingSize - offset));
        // The text is in the caches of the cores that formatted it: fetching its lines at once
        // spares the kernel's copy a miss per line.
        platform::prefetchLines(ring_.data() + offset, run);
        runs[count] = {ring_.data() + offset, run};
        from += run;
    }
    if (count > 0 && !failed() && !platform::writeAll(file_, runs, count))
        bFailed_.store(true, std::memory_order_release);
}

void FileSink::releaseWriting() noexcept {
    bWriting_.store(false);
    if (nWaiters_.load() > 0) {
        Lock lock(mutex_);
        lock.unlock();
        writeDone_.notify_all();
    }
}

void FileSink::holdForFork() noexcept {
    for (bool idle = false; !bWriting_.compare_exchange_weak(idle, true, std::memory_order_acquire);
         idle = false) {
        if (!platform::spinUntil([&] { return !bWriting_.load(std::memory_order_relaxed); }))
            std::this_thread::yield();
    }
    mutex_.lock();
}

void FileSink::releaseAfterForkInParent() noexcept {
    mutex_.unlock();
    releaseWriting();
}

// The threads blocked on writeDone_ stayed in the parent: the child starts it afresh, since
// waking them would wait for threads that are not there.
void FileSink::releaseAfterForkInChild() noexcept {
    nWritten_.store(nSealed_.load(std::memory_order_relaxed));
    nWaiters_.store(0);
    new (&writeDone_) std::condition_variable;
    mutex_.unlock();
    bWriting_.store(false);
}

// Being woken costs more than a write takes, so spin first.
void FileSink::awaitWrite(std::uint64_t ticket) noexcept {
    const auto over = [&] { return nWritten_.load() >= ticket || !bWriting_.load(); };
    if (platform::spinUntil(over))
        return;
    Lock lock(mutex_);
    nWaiters_.fetch_add(1);
    writeDone_.wait(lock, over);
    nWaiters_.fetch_sub(1);
}

void FileSink::openPutArea() noexcept {
    if (failed()) {
        setp(nullptr, nullptr); // every further character reaches overflow, which refuses it
        return;
    }
    const std::size_t offset = nPut_ % kRingSize;
    char* const start = ring_.data() + offset;
    setp(start, start + std::min(roomAfter(nPut_), kRingSize - offset));
}

void FileSink::planRotation(std::uint64_t sealed, std::uint64_t end) noexcept {
    // Part of the locker's text may already be written: then it stays with the current file.
    if (sealed != nLockerStart_)
        return;
    const std::uint64_t before = nLockerStart_ - nFileStart_ + nFileHeld_;
    if (before == 0 || end - nFileStart_ + nFileHeld_ <= nRotateBytes_)
        return;
    // One marked point at a time: the writer passes the last one with the text sealed so far,
    // which goes on past it (a marked locker's text is never empty).
    if (nRotateAt_.load(std::memory_order_acquire) != kNoRotation)
        commit(sealed, false);
    VOR_ASSERT(failed() || nRotateAt_.load(std::memory_order_acquire) == kNoRotation);
    nFileStart_ = nLockerStart_;
    nFileHeld_ = 0;
    nRotateAt_.store(nLockerStart_, std::memory_order_release);
}

void FileSink::rotate() noexcept {
    nRotateAt_.store(kNoRotation, std::memory_order_release);
    if (failed() || !bRotating_.load(std::memory_order_relaxed))
        return;
    platform::closeFile(file_);
    const bool moved = moveNamesUp();
    file_ = moved ? platform::openForAppending(path_.c_str(), true) : platform::kNoFile;
    if (file_ == platform::kNoFile) {
        // Go on in the file the text was in, wherever it is now, and rotate no more.
        bRotating_.store(false, std::memory_order_relaxed);
        file_ =
            platform::openForAppending(moved ? numberedPath(newerPath_, 1) : path_.c_str(), false);
        if (file_ == platform::kNoFile)
            bFailed_.store(true, std::memory_order_release);
    }
}

// Only the names up to the first free number move, so a rotation costs what the files that
// exist cost, whatever the count. Every step is checked before the next: a name held by
// anything but a file, or a step that fails, stops the moves, so that no move replaces a file.
bool FileSink::moveNamesUp() noexcept {
    using platform::PathKind;
    if (platform::pathKind(path_.c_str()) != PathKind::file)
        return false;
    unsigned int top = 1; // the first number not held by a file
    while (top <= nRotateFiles_ &&
           platform::pathKind(numberedPath(newerPath_, top)) == PathKind::file)
        ++top;
    if (top > nRotateFiles_) {
        top = nRotateFiles_; // every number is taken: the oldest goes
        if (!platform::removeFile(numberedPath(newerPath_, top)))
            return false;
    } else if (platform::pathKind(numberedPath(newerPath_, top)) != PathKind::missing) {
        return false;
    }
    for (; top > 1; --top) {
        if (!platform::renameFile(numberedPath(olderPath_, top - 1), numberedPath(newerPath_, top)))
            return false;
    }
    return platform::renameFile(path_.c_str(), numberedPath(newerPath_, 1));
}

const char* FileSink::numberedPath(Vector<char>& buffer, unsigned int number) const noexcept {
    char* p = std::copy(path_.begin(), path_.end(), buffer.data());
    *p++ = '.';
    p = std::to_chars(p, buffer.data() + buffer.size() - 1, number).ptr;
    *p = '\0';
    return buffer.data();
}

std::size_t FileSink::roomAfter(std::uint64_t sealed) const noexcept {
    const std::uint64_t written = nWritten_.load(std::memory_order_acquire);
    VOR_ASSERT(withinRing(sealed, written));
    return kRingSize - static_cast<std::size_t>(sealed - written);
}

FileSink::int_type FileSink::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return failed() ? traits_type::eof() : traits_type::not_eof(c);
    if (failed()) {
        setp(nullptr, nullptr);
        return traits_type::eof();
    }
    // The run is full. The locker's text goes on unsealed, so that the rotation weighs it whole,
    // also across the ring's end. Room is made by the write of the text sealed before it; only
    // text that fills the ring alone is sealed in parts. Only the thread holding the stream's
    // lock puts text, so once all text sealed so far is written, the room is what it left.
    const std::uint64_t put = putEnd();
    if (roomAfter(put) < kLeastRun) {
        commit(nSealed_.load(std::memory_order_relaxed), false);
        if (roomAfter(put) < kLeastRun)
            commit(seal(), false);
    }
    nPut_ = put;
    openPutArea();
    if (pptr() == epptr())
        return traits_type::eof(); // the sink has failed
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize FileSink::xsputn(const char_type* text, std::streamsize count) {
    return failed() ? 0 : std::streambuf::xsputn(text, count);
}

int FileSink::sync() {
    return failed() ? -1 : 0;
}

} // namespace Logging
} // namespace VOR
