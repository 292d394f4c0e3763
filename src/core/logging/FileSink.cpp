#include "core/logging/FileSink.h"

#include "core/ThreadSafety.h"
#include "core/platform/SpinWait.h"

#include <vor/core/memory/VORMemory.h>
#include <vor/core/utility/SharedPtr.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>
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

// Text left after a write that its last writer is waited for (awaitLastWriter()): a few lines,
// and about as long as a line takes to format after a write, in pauses.
constexpr std::uint64_t kFewLines = 256;
constexpr int kLastWriterLimit = 30;

// Marks the calling thread as the writer of a sink's last write.
thread_local const char tWriterMark = 0;

// A holding sink's releasing thread writes once this much is held, so that the flusher's writes
// stay few and the lock holder seldom finds the ring full.
constexpr std::size_t kLargeWrite = kRingSize / 2;

// The held file: a header, then the ring, at a page boundary.
constexpr char kHeldMagic[8] = {'V', 'O', 'R', 'H', 'E', 'L', 'D', '1'};
constexpr std::size_t kHeldTextAt = 4096;

} // namespace

/// The header of a held file. Counts are bytes of text since the sink opened, as nSealed_ and
/// nWritten_; byte n is at n modulo the ring's size.
struct FileSink::HeldHeader {
    char sMagic[8];
    std::uint64_t nRingSize;
    std::atomic<std::uint64_t> nSealed;    ///< handed over
    std::atomic<std::uint64_t> nWritten;   ///< in the log
    std::atomic<std::uint64_t> nWriting;   ///< the end of the write under way; nWritten when none
    std::atomic<std::uint64_t> nLogBefore; ///< the log's size before the write under way
};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "counts shared with the file");

/// The one thread that writes the text of holding sinks at their intervals. It runs while there
/// is a holding sink, so a library without one starts no thread. Never destroyed: a process
/// that ends without stopping the library may still have it running.
class FileSink::Flusher {
public:
    static Flusher& instance() {
        static Flusher* const flusher = new (GENERAL_MEMORY, __FILE__, __LINE__) Flusher;
        return *flusher;
    }

    /// False when there is no thread to write the sink's text.
    bool add(FileSink& sink) noexcept {
        LockGuard<Lock> lock(mutex_);
        try {
            if (!pThread_)
                pThread_ = new (GENERAL_MEMORY, __FILE__, __LINE__)
                    std::thread(&Flusher::run, this, nGeneration_);
            sinks_.push_back(&sink);
        } catch (...) {
            return false;
        }
        sink.nextFlush_ = Clock::now() + interval(sink);
        wake_.notify_all();
        return true;
    }
    /// Returns when the flusher no longer touches `sink`; the last sink's removal ends the thread.
    void remove(FileSink& sink) {
        std::thread* ending = nullptr;
        {
            LockGuard<Lock> lock(mutex_);
            const auto found = std::find(sinks_.begin(), sinks_.end(), &sink);
            if (found != sinks_.end())
                sinks_.erase(found);
            if (sinks_.empty() && pThread_) {
                std::swap(ending, pThread_);
                ++nGeneration_;
                wake_.notify_all();
            }
        }
        if (ending) {
            ending->join();
            VORDeleter<std::thread>()(ending);
        }
    }
    /// Whether a holding sink of this process holds the file `heldPath`: this process's record
    /// lock does not keep it from taking the file a second time.
    bool holds(const char* heldPath) {
        platform::FileId file;
        if (!platform::fileIdentity(heldPath, file))
            return false;
        LockGuard<Lock> lock(mutex_);
        for (const FileSink* sink : sinks_) {
            platform::FileId held;
            if (platform::fileIdentity(sink->heldPath_.c_str(), held) && held == file)
                return true;
        }
        return false;
    }
    /// A sink's interval has changed.
    void wake() {
        LockGuard<Lock> lock(mutex_);
        for (FileSink* sink : sinks_)
            sink->nextFlush_ = std::min(sink->nextFlush_, Clock::now() + interval(*sink));
        wake_.notify_all();
    }

private:
    using Clock = std::chrono::steady_clock;
    using Lock = AnnotatedLock<std::mutex>;

    Flusher() {
        platform::callAroundFork(nullptr, nullptr, [] { instance().afterForkInChild(); });
    }

    static std::chrono::milliseconds interval(const FileSink& sink) {
        return std::chrono::milliseconds(sink.nFlushMilliseconds_.load(std::memory_order_relaxed));
    }

    // Each sink's text is written at the latest one interval after the last look, so text held
    // after that look waits no longer than the interval.
    void run(std::uint64_t generation) {
        WaitingGuard lock(mutex_);
        while (generation == nGeneration_) {
            const Clock::time_point now = Clock::now();
            Clock::time_point next = now + std::chrono::hours(1);
            for (FileSink* sink : sinks_) {
                if (sink->nextFlush_ <= now) {
                    sink->writeHeld();
                    sink->nextFlush_ = now + interval(*sink);
                }
                next = std::min(next, sink->nextFlush_);
            }
            wake_.wait_until(lock, next);
        }
    }

    // The child has no flusher thread, and its holding sinks write through from now on
    // (releaseAfterForkInChild()). The lock may have been taken by a thread that is not there,
    // so the child's one thread sets all afresh without it: the analysis is told to let it be.
    void afterForkInChild() VOR_NO_THREAD_SAFETY_ANALYSIS {
        new (&mutex_) Lock;
        new (&wake_) std::condition_variable;
        new (&sinks_) Vector<FileSink*>;
        pThread_ = nullptr;
        ++nGeneration_;
    }

    // Also guards each listed sink's nextFlush_ (the flusher's): the thread writes a sink's text
    // only under it, so that remove() returns once the thread no longer touches the sink.
    Lock mutex_;
    std::condition_variable wake_;
    Vector<FileSink*> sinks_ VOR_GUARDED_BY(mutex_);
    std::thread* pThread_ VOR_GUARDED_BY(mutex_) = nullptr;
    /// a thread runs while it is the one it was started for
    std::uint64_t nGeneration_ VOR_GUARDED_BY(mutex_) = 0;
};

FileSink::FileSink(const String& path, const FileOptions& options)
    : ring_(kRingSize), text_(this), path_(path), heldPath_(path + ".held") {
    const bool rotating = options.rotateBytes > 0 && options.rotateFiles > 0;
    if (rotating) {
        nRotateBytes_ = options.rotateBytes;
        nRotateFiles_ = options.rotateFiles;
        constexpr std::size_t kNumberRoom = 12; // "." and the digits of an unsigned int, and NUL
        olderPath_.resize(path.size() + kNumberRoom);
        newerPath_.resize(path.size() + kNumberRoom);
    }
    // Opened last, so that no failure above can leave the file open.
    file_ = platform::openForAppending(path.c_str(), !options.append);
    bFailed_.store(file_ == platform::kNoFile, std::memory_order_relaxed);
    if (!failed())
        takeOverHeldFile(options.append);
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
    if (nFlushMilliseconds_.load(std::memory_order_relaxed) != 0)
        Flusher::instance().remove(*this);
    writeUpTo(seal(), false);
    platform::closeFile(file_);
    dropHeldFile();
}

void FileSink::askFlushInterval(unsigned int milliseconds) noexcept {
    if (!lower(nFlushAsked_, milliseconds) || milliseconds == 0)
        return;
    // A holding sink takes a shorter interval at once, so that text held while the process idles
    // goes out in time; holding or not holding is the lock holder's to change.
    unsigned int current = nFlushMilliseconds_.load(std::memory_order_relaxed);
    if (current != 0 && lower(nFlushMilliseconds_, milliseconds))
        Flusher::instance().wake();
}

bool FileSink::lower(std::atomic<unsigned int>& value, unsigned int to) noexcept {
    for (unsigned int now = value.load(std::memory_order_relaxed); to < now;) {
        if (value.compare_exchange_weak(now, to, std::memory_order_relaxed))
            return true;
    }
    return false;
}

// Under the stream's lock, at a locker's start: all text is sealed, and once it is written no
// thread reads the ring, so the ring can move.
void FileSink::applyFlushInterval() noexcept {
    const unsigned int asked = nFlushAsked_.load(std::memory_order_relaxed);
    nFlushApplied_ = asked;
    const unsigned int milliseconds = asked == kNotAsked ? 0 : asked;
    const bool holding = nFlushMilliseconds_.load(std::memory_order_relaxed) != 0;
    if (milliseconds != 0 && holding) {
        nFlushMilliseconds_.store(milliseconds, std::memory_order_relaxed);
        Flusher::instance().wake();
        return;
    }
    if ((milliseconds != 0) == holding || failed())
        return;
    writeUpTo(nSealed_.load(std::memory_order_relaxed), false);
    if (holding) {
        Flusher::instance().remove(*this);
        nFlushMilliseconds_.store(0, std::memory_order_relaxed);
        pHeld_.store(nullptr, std::memory_order_relaxed);
        dropHeldFile();
    } else {
        if (!holdInFile())
            return; // the text goes on at once
        nFlushMilliseconds_.store(milliseconds, std::memory_order_relaxed);
        if (!Flusher::instance().add(*this)) {
            nFlushMilliseconds_.store(0, std::memory_order_relaxed);
            pHeld_.store(nullptr, std::memory_order_relaxed);
            dropHeldFile();
        }
    }
    openPutArea();
}

// A file of the log's permissions beside it holds the ring, so that the text not yet in the log
// is in the system, whatever ends the process. Only a regular log has one: a device or a pipe
// is written through, with nothing made beside it.
bool FileSink::holdInFile() noexcept {
    if (platform::pathKind(path_.c_str()) != platform::PathKind::file)
        return false;
    held_ = platform::mapFile(heldPath_.c_str(), kHeldTextAt + kRingSize, path_.c_str());
    if (!held_.pData)
        return false;
    static_assert(sizeof(HeldHeader) <= kHeldTextAt, "the header fits its page");
    auto* const header = new (held_.pData) HeldHeader{};
    std::memcpy(header->sMagic, kHeldMagic, sizeof kHeldMagic);
    header->nRingSize = kRingSize;
    const std::uint64_t sealed = nSealed_.load(std::memory_order_relaxed);
    header->nWritten.store(sealed, std::memory_order_relaxed);
    header->nWriting.store(sealed, std::memory_order_relaxed);
    header->nSealed.store(sealed, std::memory_order_release);
    pHeld_.store(header, std::memory_order_relaxed); // published with the next seal
    return true;
}

void FileSink::dropHeldFile() noexcept {
    if (!held_.pData)
        return;
    platform::unmapFile(held_);
    platform::removeFile(heldPath_.c_str());
}

// The held file a run left when it ended without its stop: its text goes to the log first, when
// appending, and the file goes. A file that another process holds is left to it.
void FileSink::takeOverHeldFile(bool append) noexcept {
    if (platform::pathKind(heldPath_.c_str()) != platform::PathKind::file ||
        Flusher::instance().holds(heldPath_.c_str()))
        return;
    platform::MappedFile left = platform::mapFile(heldPath_.c_str(), 0, nullptr);
    if (!left.pData)
        return;
    if (append)
        appendHeldText(left);
    platform::unmapFile(left);
    platform::removeFile(heldPath_.c_str());
}

void FileSink::appendHeldText(const platform::MappedFile& left) noexcept {
    if (left.nSize < kHeldTextAt)
        return;
    const auto& header = *static_cast<const HeldHeader*>(left.pData);
    const std::uint64_t size = header.nRingSize;
    const std::uint64_t written = header.nWritten.load(std::memory_order_relaxed);
    const std::uint64_t sealed = header.nSealed.load(std::memory_order_relaxed);
    const std::uint64_t writing = header.nWriting.load(std::memory_order_relaxed);
    if (std::memcmp(header.sMagic, kHeldMagic, sizeof kHeldMagic) != 0 || size == 0 ||
        size > left.nSize - kHeldTextAt || written > sealed || sealed - written > size ||
        writing < written || writing > sealed)
        return;
    const char* const ring = static_cast<const char*>(left.pData) + kHeldTextAt;
    std::uint64_t from = written;
    if (writing > written) {
        // The run ended during a write: what of it reached the log is not written again.
        const std::uint64_t before = header.nLogBefore.load(std::memory_order_relaxed);
        const std::uint64_t now = platform::fileSize(file_);
        for (std::uint64_t done = now > before ? now - before : 0; from < writing && done > 0;
             ++from) {
            const std::size_t bytes = ring[from % size] == '\n' ? platform::kLineFeedBytes : 1;
            done -= std::min<std::uint64_t>(done, bytes);
        }
    }
    platform::TextRun runs[2] = {};
    std::size_t count = 0;
    for (; from < sealed; ++count) {
        const std::size_t offset = static_cast<std::size_t>(from % size);
        const auto run =
            static_cast<std::size_t>(std::min<std::uint64_t>(sealed - from, size - offset));
        runs[count] = {ring + offset, run};
        from += run;
    }
    if (count > 0 && !platform::writeAll(file_, runs, count))
        bFailed_.store(true, std::memory_order_relaxed);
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
    if (HeldHeader* const held = pHeld_.load(std::memory_order_relaxed))
        held->nSealed.store(end, std::memory_order_release);
    nPut_ = end;
    setp(pptr(), epptr()); // the rest of the run stays the put area
    return end;
}

bool FileSink::commit(std::uint64_t ticket, bool gather) noexcept {
    if (nFlushMilliseconds_.load(std::memory_order_relaxed) == 0)
        return writeUpTo(ticket, gather);
    // Held: the flusher writes it, or this thread once there is much of it and no write is under
    // way. Either way the text is in the held file already.
    if (ticket - nWritten_.load(std::memory_order_relaxed) >= kLargeWrite) {
        bool idle = false;
        if (!bWriting_.load(std::memory_order_relaxed) &&
            bWriting_.compare_exchange_strong(idle, true, std::memory_order_acquire))
            writeBatch(false);
    }
    return !failed();
}

char* FileSink::ringData() noexcept {
    HeldHeader* const held = pHeld_.load(std::memory_order_relaxed);
    return held ? reinterpret_cast<char*>(held) + kHeldTextAt : ring_.data();
}

void FileSink::writeHeld() noexcept {
    writeUpTo(nSealed_.load(std::memory_order_acquire), false);
}

bool FileSink::writeUpTo(std::uint64_t ticket, bool gather) noexcept {
    while (nWritten_.load(std::memory_order_acquire) < ticket) {
        bool idle = false;
        if (!bWriting_.load(std::memory_order_relaxed) &&
            bWriting_.compare_exchange_strong(idle, true, std::memory_order_acquire)) {
            pLastWriter_.store(&tWriterMark, std::memory_order_relaxed);
            writeBatch(gather);
        } else {
            awaitWrite(ticket);
            if (gather)
                awaitLastWriter(ticket);
        }
    }
    return !failed();
}

// The file's state in the system stays in the caches of the processor that wrote last: there a
// write of a line costs about half what it costs on another one. So a thread whose few lines
// the last write left waits briefly for the thread that made it, which is soon back with its
// next line and writes them all. Not while the caller holds the stream's lock, which that
// thread needs first.
void FileSink::awaitLastWriter(std::uint64_t ticket) noexcept {
    const std::uint64_t written = nWritten_.load(std::memory_order_acquire);
    if (written >= ticket || ticket - written > kFewLines ||
        pLastWriter_.load(std::memory_order_relaxed) == &tWriterMark)
        return;
    platform::spinUntil(
        [&] {
            return bWriting_.load(std::memory_order_relaxed) ||
                   nWritten_.load(std::memory_order_acquire) >= ticket;
        },
        kLastWriterLimit);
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
    writeSealed();
    releaseWriting();
}

void FileSink::writeSealed() noexcept {
    VOR_ASSERT(bWriting_.load(std::memory_order_relaxed)); // the writer's claim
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
}

// The text wraps around the end of the ring at most once: its two runs go in one write, so that
// a line across the end is never split by another stream's or process's write. After a failed
// write nothing more goes to the file, so that it never shows a gap.
void FileSink::writeRuns(std::uint64_t from, std::uint64_t stop) noexcept {
    platform::TextRun runs[2] = {};
    std::size_t count = 0;
    HeldHeader* const held = pHeld_.load(std::memory_order_relaxed);
    char* const ring = ringData();
    const std::uint64_t end = stop; // `stop` stays, `from` moves up to it
    for (; from < stop; ++count) {
        const std::size_t offset = from % kRingSize;
        const auto run =
            static_cast<std::size_t>(std::min<std::uint64_t>(stop - from, kRingSize - offset));
        // The text is in the caches of the cores that formatted it: fetching its lines at once
        // spares the kernel's copy a miss per line.
        platform::prefetchLines(ring + offset, run);
        runs[count] = {ring + offset, run};
        from += run;
    }
    if (count == 0 || failed())
        return;
    if (held) {
        // Should the process end during the write, the next start tells what reached the log.
        held->nLogBefore.store(platform::fileSize(file_), std::memory_order_relaxed);
        held->nWriting.store(end, std::memory_order_release);
    }
    if (!platform::writeAll(file_, runs, count))
        bFailed_.store(true, std::memory_order_release);
    else if (held)
        held->nWritten.store(end, std::memory_order_release);
}

// A waiter counts itself and looks at the write under mutex_, and lets go of it only as it blocks.
// Taking and dropping mutex_ before the wake-up makes it find the write over or get the wake-up:
// without it the wake-up could fall between its look and its block and be lost.
void FileSink::releaseWriting() noexcept {
    VOR_ASSERT(bWriting_.load(std::memory_order_relaxed)); // only the writer lets go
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
    // The text handed over before the fork goes before anything the child writes, and the
    // child finds nothing held.
    writeSealed();
    mutex_.lock(); // let go of after the fork, in releaseAfterForkInParent() or ...InChild()
}

void FileSink::releaseAfterForkInParent() noexcept {
    mutex_.unlock();
    releaseWriting();
}

// The threads blocked on writeDone_ stayed in the parent: the child starts it afresh, since
// waking them would wait for threads that are not there.
// All text sealed before the fork is written (holdForFork()). The held file is the parent's: the
// child's view of it goes, and the child's text goes to the file at once. Text the forking
// thread has put and not yet sealed moves to the child's own ring.
void FileSink::releaseAfterForkInChild() noexcept {
    VOR_ASSERT(bWriting_.load(std::memory_order_relaxed)); // held since holdForFork()
    if (pHeld_.load(std::memory_order_relaxed)) {
        const char* const ring = ringData();
        std::memcpy(ring_.data(), ring, kRingSize);
        const std::ptrdiff_t put = pptr() - pbase();
        setp(ring_.data() + (pbase() - ring), ring_.data() + (epptr() - ring));
        pbump(static_cast<int>(put));
        pHeld_.store(nullptr, std::memory_order_relaxed);
        platform::unmapFile(held_);
        nFlushMilliseconds_.store(0, std::memory_order_relaxed);
        nFlushAsked_.store(kNotAsked, std::memory_order_relaxed);
        nFlushApplied_ = kNotAsked;
    }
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
    char* const start = ringData() + offset;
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
        writeUpTo(sealed, false);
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
        writeUpTo(nSealed_.load(std::memory_order_relaxed), false);
        if (roomAfter(put) < kLeastRun)
            writeUpTo(seal(), false);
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
