#include "core/logging/FileSink.h"

#include "core/logging/SpinWait.h"

#include <cstring>

namespace VOR {
namespace Logging {
namespace {

// The put area holds one writer's text until it is sealed; a longer text is sealed piecewise.
// pending_ and batch_ are swapped by each write, so sealing never allocates: text that finds
// pending_ full waits for the write under way, which empties it.
constexpr std::size_t kPutAreaSize = 4096;
constexpr std::size_t kBatchCapacity = 32768;
static_assert(kPutAreaSize <= kBatchCapacity, "a full put area must fit into an empty batch");

// How long a thread about to write waits for the text of the thread holding the stream's lock:
// about as long as a line takes to format, a fraction of what a write takes.
constexpr int kGatherLimit = 200;

} // namespace

FileSink::FileSink(const String& path)
    : putArea_(kPutAreaSize), batch_(kBatchCapacity), pending_(kBatchCapacity), text_(this) {
    // Opened last, so that no failure above can leave the file open.
    file_ = platform::openTruncated(path.c_str());
    bFailed_.store(file_ == platform::kNoFile, std::memory_order_relaxed);
    resetPutArea();
}

FileSink::~FileSink() {
    commit(seal(), false);
    platform::closeFile(file_);
}

std::uint64_t FileSink::seal() noexcept {
    const auto count = static_cast<std::size_t>(pptr() - pbase());
    if (count > 0) {
        Lock lock(mutex_, std::defer_lock);
        lockSpinning(lock);
        if (nPendingSize_ + count > pending_.size()) {
            // Only this thread can seal, so once all text sealed so far is written, pending_ is
            // empty.
            const std::uint64_t all = nSealed_;
            lock.unlock();
            commit(all, false);
            lockSpinning(lock);
        }
        if (!failed()) {
            std::memcpy(pending_.data() + nPendingSize_, pbase(), count);
            nPendingSize_ += count;
            nSealed_ += count;
        }
    }
    resetPutArea();
    return nSealed_;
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
            spinUntil([&] { return nLockPhase_.load(std::memory_order_acquire) != phase; },
                      kGatherLimit);
    }
    Lock lock(mutex_, std::defer_lock);
    lockSpinning(lock);
    batch_.swap(pending_);
    const std::size_t size = nPendingSize_;
    nPendingSize_ = 0;
    const std::uint64_t end = nSealed_;
    lock.unlock();
    // After a failed write nothing more goes to the file, so that it never shows a gap.
    if (size > 0 && !failed() && !platform::writeAll(file_, batch_.data(), size))
        bFailed_.store(true, std::memory_order_release);
    // Sequentially consistent with the waiters' count, so that a thread about to block either
    // sees the write over or is counted and woken.
    nWritten_.store(end);
    bWriting_.store(false);
    if (nWaiters_.load() > 0) {
        lock.lock();
        lock.unlock();
        writeDone_.notify_all();
    }
}

// Being woken costs more than a write takes, so spin first.
void FileSink::awaitWrite(std::uint64_t ticket) noexcept {
    const auto over = [&] { return nWritten_.load() >= ticket || !bWriting_.load(); };
    if (spinUntil(over))
        return;
    Lock lock(mutex_);
    nWaiters_.fetch_add(1);
    writeDone_.wait(lock, over);
    nWaiters_.fetch_sub(1);
}

void FileSink::resetPutArea() noexcept {
    if (failed())
        setp(nullptr, nullptr); // every further character reaches overflow, which refuses it
    else
        setp(putArea_.data(), putArea_.data() + putArea_.size());
}

FileSink::int_type FileSink::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return failed() ? traits_type::eof() : traits_type::not_eof(c);
    seal();
    if (failed())
        return traits_type::eof();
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
