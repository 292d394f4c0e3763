// The file sink of a log stream: text that is in the operating system when the writer's lock
// is released, with one system call for the lines of many threads, or held in a file beside
// the log up to an interval (internal).
//
// Invariants. The threads of a sink: the lock holder (the thread that holds the stream's lock),
// the writer (the one thread that has claimed bWriting_; any committer may become it) and the
// waiters (committers whose text another thread's write is to cover).
// - The ring bound: nWritten_ <= nSealed_ <= nPut_ <= nWritten_ + the ring's size. The writer
//   writes only text it has seen sealed, and the put area ends where the text not yet written
//   begins, so the lock holder never overwrites it. roomAfter() relies on it; seal() and
//   roomAfter() check it.
// - The lock holder alone writes the put area, the ring from nSealed_ on, nSealed_, nPut_,
//   nLockPhase_, nLockerStart_, nFileStart_, nFileHeld_, and nRotateAt_ when it marks a point.
//   The writer alone writes file_, nWritten_, pLastWriter_, the rotation's names, nRotateAt_ when
//   it clears the mark, and bRotating_ when rotation ends (a lock holder that still reads it set
//   marks a point that the writer skips). bFailed_ is set by the writer and only ever goes from
//   false to true. The waiters change nWaiters_, under mutex_. writeSealed() and releaseWriting()
//   check that bWriting_ is claimed (in builds with assertions), though not by whom; the other
//   rules are too wide for a check.
// - Release/acquire pairs:
//   seal() stores nSealed_, writeBatch() loads it: the writer finds the text it writes, and the
//   rotation mark set before that seal.
//   writeBatch() stores nWritten_ after its write, commit() loads it: a committer's text is in
//   the system when commit() returns; roomAfter() loads it too: the writer has done reading the
//   bytes of the ring that the lock holder then fills again.
//   releaseWriting() clears bWriting_, the next claim (commit(), holdForFork()) sets it: one
//   writer's fields pass to the next.
//   nextLockPhase() stores nLockPhase_, the gathering writer loads it: a writer that sees the
//   lock holder leave finds its seal.
//   rotate() clears nRotateAt_, planRotation() loads it: a point is marked only once the last
//   one is passed (else the lock holder first commits the text sealed so far, whose write
//   passes it).
//   nWritten_, bWriting_ and nWaiters_ are sequentially consistent among themselves, so that a
//   waiter that has counted itself either finds the write over or is woken (awaitWrite(),
//   releaseWriting()).
// - Writers never take the stream's lock, only mutex_, to block and to wake: a thread may wait
//   in commit() while it holds the stream's lock (overflow(), planRotation(), a nested locker)
//   and the write it waits for still comes. The writer's wait for the lock holder's text
//   (gather) is bounded.
// - Holding: the ring moves into the held file and back (pHeld_, nFlushMilliseconds_) only
//   under the stream's lock at a locker's start, once all text sealed so far is written, so no
//   thread reads the ring meanwhile; a writer finds the new place by the nSealed_ it acquires.
//   The flusher thread writes as any committer does, and a sink leaves its list before it goes.
//   The held file's header follows nSealed_ and nWritten_, and tells of a write under way.
// - Fork: the forking thread holds the stream's lock; holdForFork() then claims bWriting_,
//   writes the text sealed so far and takes mutex_, so that no write and no wait is half done at
//   the fork and the child's text follows all that the parent had handed over.
#pragma once

#include <vor/core/logging/LogManager.h>
#include <vor/core/memory/VORAllocator.h>

#include "core/Assert.h"
#include "core/platform/CacheLines.h"
#include "core/platform/Platform.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <streambuf>

namespace VOR {
namespace Logging {

/// A stream buffer into a file, emptied or appended to when it is opened, that appends by group
/// commit, or holds its text for up to an interval in a file beside the log (askFlushInterval()).
///
/// Writers put their text into a ring while they hold their log stream's lock, and hand it
/// over with seal() before they let the lock go. Once out of the lock, commit() returns when
/// the text is in the operating system: the calling thread either writes everything handed
/// over so far in one system call, or waits while another thread's write covers its text.
/// While one thread writes, the others append, so under load one write carries the lines of
/// many threads. The text reaches the file whole and in the order it was sealed, so in the
/// order the stream's lock was taken.
///
/// The ring is the put area itself: text is formatted into the place it is written from, and
/// a seal only publishes how far the text reaches. The thread holding the stream's lock is the
/// only one that adds text and the thread that has claimed the write the only one that takes
/// it, so neither needs a lock.
///
/// A file that cannot be opened, and the first write that fails, make the sink refuse all
/// text from then on (failed()); no thread waits for a write that will never come.
///
/// Rotation: a locker's text is handed over whole when the lock is let go (only text that
/// fills the ring alone goes in parts, the first weighed alone). A locker's first seal that
/// would take the file past its size marks the start of its text as the point where the writer
/// starts the next file, so a locker's text stays in one file. One marked point is open at a
/// time: a new one waits for the write past the last. A name that is not a file, or a rename,
/// remove or open that fails, keeps the current file and ends rotation.
class FileSink final : public std::streambuf {
public:
    /// @name Construction
    ///@{
    /// Opens `path` (text mode, emptied or appended to as `options` say); a file that cannot be
    /// opened leaves the sink failed.
    explicit FileSink(const String& path, const FileOptions& options = FileOptions());
    /// Writes out all text still held, then closes the file. No other thread may be using it.
    ~FileSink() override;
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;
    ///@}

    /// @name Writing
    ///@{
    /// A text stream over this buffer.
    std::ostream& text() noexcept { return text_; }
    /// Under the stream's lock: hands the text put since the last call to the writers and
    /// returns the ticket that commit() waits for. Allocates nothing and never waits.
    std::uint64_t seal() noexcept;
    /// Returns when all text sealed up to `ticket` is in the operating system or was dropped by
    /// a failed write. Called with or without the stream's lock.
    /// @param gather whether a thread about to write may first wait briefly for the text of the
    ///        thread that holds the stream's lock; false while the caller holds it itself
    /// @return false when the sink has failed, so that the text may be lost
    bool commit(std::uint64_t ticket, bool gather) noexcept;
    /// Tell the sink when a thread takes the stream's lock (not again for nested lockers) and
    /// when it is about to let the lock go, after its seal(). A thread taking the lock also
    /// asks for the lines of the put area it is about to fill.
    void lockTaken() noexcept {
        platform::prefetchLinesToWrite(static_cast<std::streambuf*>(this), sizeof(std::streambuf));
        platform::prefetchLinesToWrite(&nLockPhase_);
        if (const HeldHeader* const held = pHeld_.load(std::memory_order_relaxed))
            platform::prefetchLinesToWrite(held); // seal() stores how far the held text goes
        platform::prefetchLinesToWrite(pptr(), 2 * platform::kCacheLine);
        nextLockPhase();
        // Odd while the lock is held: nested lockers call neither hook.
        VOR_ASSERT(nLockPhase_.load(std::memory_order_relaxed) % 2 != 0);
        nLockerStart_ = nSealed_.load(std::memory_order_relaxed); // all earlier text is sealed
        if (nFlushAsked_.load(std::memory_order_relaxed) != nFlushApplied_)
            applyFlushInterval();
    }
    void lockLeaving() noexcept {
        VOR_ASSERT(nLockPhase_.load(std::memory_order_relaxed) % 2 != 0);
        nextLockPhase();
    }
    /// Whether the file could not be opened or a write failed: the sink then drops all text.
    bool failed() const noexcept { return bFailed_.load(std::memory_order_acquire); }
    ///@}

    /// @name Holding text
    ///@{
    /// Asks that text reach the file at the latest `milliseconds` after its commit() instead of
    /// before it returns; 0 asks for the latter. Any thread; the smallest interval asked holds,
    /// from the next locker on. While held, the text is in a file beside the log (its name
    /// followed by ".held"), so that it outlives the process, and a later appending sink on
    /// that file writes it to the log first.
    void askFlushInterval(unsigned int milliseconds) noexcept;
    /// Whether text is held from the lock holder's last locker on. Any thread.
    bool holding() const noexcept {
        return nFlushMilliseconds_.load(std::memory_order_relaxed) != 0;
    }
    ///@}

    /// @name Fork
    ///@{
    /// Under the stream's lock, before a fork: waits for the write under way, claims the right
    /// to write, writes all text sealed so far and takes mutex_ until the release below, so that
    /// the child inherits no write or wait half done and its text follows the parent's.
    void holdForFork() noexcept;
    /// After the fork, in the parent: lets go of mutex_ and the claim; the committers of the text
    /// written at the fork find it written.
    void releaseAfterForkInParent() noexcept;
    /// After the fork, in the child: lets go of mutex_ and the claim; a holding sink writes
    /// through from now on, since its held file is the parent's.
    void releaseAfterForkInChild() noexcept;
    ///@}

protected:
    /// Seals the text put so far and opens the next run of the ring, waiting for a write when
    /// the ring is nearly full.
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char_type* text, std::streamsize count) override;
    /// Reports a failed sink; otherwise nothing to do: commit() writes the text.
    int sync() override;

private:
    using Lock = std::unique_lock<std::mutex>;
    struct HeldHeader;
    class Flusher;

    static constexpr unsigned int kNotAsked = ~0u;

    /// Only the thread holding the stream's lock changes the phase, so no atomic increment.
    void nextLockPhase() noexcept {
        nLockPhase_.store(nLockPhase_.load(std::memory_order_relaxed) + 1,
                          std::memory_order_release);
    }
    /// Returns when all text sealed up to `ticket` is in the operating system, or dropped.
    bool writeUpTo(std::uint64_t ticket, bool gather) noexcept;
    /// The flusher's: writes all text sealed so far.
    void writeHeld() noexcept;
    /// Writes everything sealed and lets go of bWriting_, which the calling thread has claimed.
    void writeBatch(bool gather) noexcept;
    /// Writes everything sealed, holding bWriting_.
    void writeSealed() noexcept;
    /// Writes the text sealed in [from, stop), in one system call where the system allows.
    void writeRuns(std::uint64_t from, std::uint64_t stop) noexcept;
    /// Gives up the claim on bWriting_ and wakes the threads blocked on writeDone_.
    void releaseWriting() noexcept;
    /// Waits while another thread writes, until `ticket` is covered or that write is over.
    void awaitWrite(std::uint64_t ticket) noexcept;
    /// After a write that left only a few lines up to `ticket`, made by another thread: waits
    /// briefly for that thread to write again, or for the lines to be written.
    void awaitLastWriter(std::uint64_t ticket) noexcept;
    /// Where the text put so far ends: the lock holder's text before nPut_ is put, not sealed.
    std::uint64_t putEnd() const noexcept {
        return nPut_ + static_cast<std::uint64_t>(pptr() - pbase());
    }
    /// Makes the put area the ring's free run after the text put (none once failed).
    void openPutArea() noexcept;
    /// Bytes of the ring left free by the text sealed up to `sealed` that is not yet written.
    std::size_t roomAfter(std::uint64_t sealed) const noexcept;
    /// Under the stream's lock, before the text up to `end` is sealed after `sealed`: marks the
    /// start of the locker's text for rotation when the file would pass its size.
    void planRotation(std::uint64_t sealed, std::uint64_t end) noexcept;
    /// The writer, at the marked point: closes the file, moves the names up and opens anew.
    void rotate() noexcept;
    /// Renames path.N-1 to path.N and so on, and path to path.1; false when a step failed.
    bool moveNamesUp() noexcept;
    /// Stores `to` in `value` when it is smaller; whether it was.
    static bool lower(std::atomic<unsigned int>& value, unsigned int to) noexcept;
    /// Under the stream's lock: moves the ring into a held file or back as asked.
    void applyFlushInterval() noexcept;
    /// Maps the held file as the ring; false when it cannot be had.
    bool holdInFile() noexcept;
    /// Unmaps the held file and removes it.
    void dropHeldFile() noexcept;
    /// At the opening: the held file of an earlier run that did not stop, appended or dropped.
    void takeOverHeldFile(bool append) noexcept;
    void appendHeldText(const platform::MappedFile& left) noexcept;
    /// The ring: ring_, or the held file's.
    char* ringData() noexcept;
    /// `path_` followed by "." and `number`, in `buffer`.
    const char* numberedPath(Vector<char>& buffer, unsigned int number) const noexcept;

    Vector<char> ring_; ///< byte n of the text is at n modulo its size
    /// Set by the writer (or while the sink is built). A committer that acquires nWritten_ past
    /// its text finds the failure of that text's write by then.
    std::atomic<bool> bFailed_{true};
    platform::FileHandle file_ = platform::kNoFile; ///< the writer's
    // Written only by the thread that holds the stream's lock, like the put area.
    std::atomic<unsigned> nLockPhase_{0};   ///< odd while a thread holds the stream's lock
    std::atomic<std::uint64_t> nSealed_{0}; ///< bytes ever handed over
    std::uint64_t nPut_ = 0; ///< where the put area starts (the text before it since nSealed_ is
                             ///< the lock holder's, not yet handed over)
    // Rotation, also the lock holder's (the writer only ends it).
    std::atomic<bool> bRotating_{false};
    std::uint64_t nLockerStart_ = 0; ///< where the text of the lock holder's locker starts
    std::uint64_t nFileStart_ = 0;   ///< where the text of the current file starts
    std::uint64_t nFileHeld_ = 0;    ///< what the current file held before that text
    std::uint64_t nRotateBytes_ = 0;

    std::ostream text_; ///< also keeps the fields below off the cache lines above

    // The threads that wait for a write spin on these. A committer claims bWriting_ and so
    // becomes the writer, which alone stores nWritten_ and clears bWriting_; the waiters change
    // nWaiters_.
    std::atomic<bool> bWriting_{false};             ///< a thread has claimed the right to write
    std::atomic<std::uint64_t> nWritten_{0};        ///< bytes whose write is over (done or dropped)
    std::atomic<int> nWaiters_{0};                  ///< threads blocked on writeDone_, under mutex_
    std::atomic<const char*> pLastWriter_{nullptr}; ///< the mark of the last writer's thread
    /// For blocking on writeDone_ only. No field is guarded by it in full (releaseWriting() reads
    /// nWaiters_ without it), so the analysis is not told of it. Across a fork it is held from
    /// holdForFork() to releaseAfterForkInParent() or releaseAfterForkInChild(), with the claim.
    std::mutex mutex_;
    std::condition_variable writeDone_;

    static constexpr std::uint64_t kNoRotation = ~std::uint64_t(0);
    std::atomic<std::uint64_t> nRotateAt_{kNoRotation}; ///< the marked point; set by the lock
                                                        ///< holder, cleared by the writer
    // The writer's, for rotation only.
    String path_;
    unsigned int nRotateFiles_ = 0;
    Vector<char> olderPath_; ///< room for the numbered names, so that rotating allocates nothing
    Vector<char> newerPath_;

    // Holding text: asked by any thread, applied by the lock holder. The atomics below are all
    // relaxed: each publishes only its own value, and what they tell of passes by other means.
    /// Lowered by any thread, read by the lock holder at a locker's start.
    std::atomic<unsigned int> nFlushAsked_{kNotAsked};
    unsigned int nFlushApplied_ = kNotAsked;
    /// 0: text goes out before commit() returns. Set by the lock holder; lowered by any thread
    /// while holding (never to 0). A committer reads it after it sealed under the stream's lock,
    /// which orders the read after the lock holder's store; the flusher reads it under its own
    /// lock, which add() and wake() take after the stores.
    std::atomic<unsigned int> nFlushMilliseconds_{0};
    /// The held file's header, the ring behind it. Set by the lock holder; the writer finds it
    /// by the nSealed_ it acquires.
    std::atomic<HeldHeader*> pHeld_{nullptr};
    platform::MappedFile held_;
    String heldPath_;
    std::chrono::steady_clock::time_point nextFlush_; ///< the flusher's, under its lock
};

} // namespace Logging
} // namespace VOR
