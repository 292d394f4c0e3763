// The file sink of a log stream: text that is in the operating system when the writer's lock
// is released, with one system call for the lines of many threads (internal).
#pragma once

#include <vor/core/memory/VORAllocator.h>

#include "core/platform/Platform.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <streambuf>

namespace VOR {
namespace Logging {

/// A stream buffer into a file, emptied when it is opened, that writes by group commit.
///
/// Writers put their text into the buffer while they hold their log stream's lock, and hand
/// it over with seal() before they let the lock go. Once out of the lock, commit() returns
/// when the text is in the operating system: the calling thread either writes everything
/// handed over so far in one system call, or waits while another thread's write covers its
/// text. While one thread writes, the others append, so under load one write carries the
/// lines of many threads. The text reaches the file whole and in the order it was sealed, so
/// in the order the stream's lock was taken.
///
/// A file that cannot be opened, and the first write that fails, make the sink refuse all
/// text from then on (failed()); no thread waits for a write that will never come.
class FileSink final : public std::streambuf {
public:
    /// @name Construction
    ///@{
    /// Opens `path` (text mode, emptied); a file that cannot be opened leaves the sink failed.
    explicit FileSink(const String& path);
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
    /// returns the ticket that commit() waits for. Allocates nothing; it waits only when the
    /// text already handed over fills the sink's buffers.
    std::uint64_t seal() noexcept;
    /// Returns when all text sealed up to `ticket` is in the operating system or was dropped by
    /// a failed write. Called with or without the stream's lock.
    /// @param gather whether a thread about to write may first wait briefly for the text of the
    ///        thread that holds the stream's lock; false while the caller holds it itself
    /// @return false when the sink has failed, so that the text may be lost
    bool commit(std::uint64_t ticket, bool gather) noexcept;
    /// Tell the sink when a thread takes the stream's lock (not again for nested lockers) and
    /// when it is about to let the lock go, after its seal().
    void lockTaken() noexcept { nLockPhase_.fetch_add(1, std::memory_order_release); }
    void lockLeaving() noexcept { nLockPhase_.fetch_add(1, std::memory_order_release); }
    /// Whether the file could not be opened or a write failed: the sink then drops all text.
    bool failed() const noexcept { return bFailed_.load(std::memory_order_acquire); }
    ///@}

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char_type* text, std::streamsize count) override;
    /// Reports a failed sink; otherwise nothing to do: commit() writes the text.
    int sync() override;

private:
    using Lock = std::unique_lock<std::mutex>;

    /// Writes everything handed over; the calling thread has claimed bWriting_.
    void writeBatch(bool gather) noexcept;
    /// Waits while another thread writes, until `ticket` is covered or that write is over.
    void awaitWrite(std::uint64_t ticket) noexcept;
    void resetPutArea() noexcept;

    Vector<char> putArea_; ///< filled under the stream's lock
    Vector<char> batch_;   ///< the text being written; only its writer touches it
    std::atomic<bool> bFailed_{true};
    std::atomic<unsigned> nLockPhase_{0}; ///< odd while a thread holds the stream's lock
    platform::FileHandle file_ = platform::kNoFile;

    std::mutex mutex_; ///< guards pending_ and nPendingSize_, and nSealed_ with the stream's lock
    Vector<char> pending_;         ///< handed over, not yet taken by a writer
    std::size_t nPendingSize_ = 0; ///< bytes of pending_ in use
    std::uint64_t nSealed_ = 0;    ///< bytes ever handed over
    std::condition_variable writeDone_;

    std::ostream text_; ///< also keeps the fields below off the cache lines above

    // The threads that wait for a write spin on these; only the writer changes them.
    std::atomic<bool> bWriting_{false};      ///< a thread has claimed the right to write
    std::atomic<std::uint64_t> nWritten_{0}; ///< bytes whose write is over (done or dropped)
    std::atomic<int> nWaiters_{0};           ///< threads blocked on writeDone_
};

} // namespace Logging
} // namespace VOR
