#include "core/logging/FileSink.h"

#include <immintrin.h>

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

// A write of a batch takes a few microseconds: a thread waiting for one spins about that long
// before it blocks, since being woken from a block costs more than the write itself.
constexpr int kSpins = 4000;

} // namespace

FileSink::FileSink(const String& path)
    : putArea_(kPutAreaSize), batch_(kBatchCapacity), pending_(kBatchCapacity), text_(this) {
    // Opened last, so that no failure above can leave the file open.
    file_ = platform::openTruncated(path.c_str());
    bFailed_.store(file_ == platform::kNoFile, std::memory_order_relaxed);
    resetPutArea();
}

FileSink::~FileSink() {
    commit(seal());
    platform::closeFile(file_);
}

std::uint64_t FileSink::seal() noexcept {
    const auto count = static_cast<std::size_t>(pptr() - pbase());
    Lock lock(mutex_);
    if (count > 0) {
        writeUntil(lock, [&] { return nPendingSize_ + count <= pending_.size() || failed(); });
        if (!failed()) {
            std::memcpy(pending_.data() + nPendingSize_, pbase(), count);
            nPendingSize_ += count;
            nSealed_ += count;
        }
    }
    const std::uint64_t ticket = nSealed_;
    lock.unlock();
    resetPutArea();
    return ticket;
}

bool FileSink::commit(std::uint64_t ticket) noexcept {
    if (nWritten_.load(std::memory_order_acquire) < ticket) {
        Lock lock(mutex_);
        writeUntil(lock, [&] { return nWritten_.load(std::memory_order_relaxed) >= ticket; });
    }
    return !failed();
}

template <class Done>
void FileSink::writeUntil(Lock& lock, Done done) noexcept {
    while (!done()) {
        if (!bWriting_) {
            writeBatch(lock);
            continue;
        }
        // Every write advances nWritten_: wait for the one under way, then look again.
        const std::uint64_t before = nWritten_.load(std::memory_order_relaxed);
        lock.unlock();
        const bool finished = spinWhileWriting(before);
        lock.lock();
        if (!finished && nWritten_.load(std::memory_order_relaxed) == before) {
            ++nWaiters_;
            writeDone_.wait(lock);
            --nWaiters_;
        }
    }
}

void FileSink::writeBatch(Lock& lock) noexcept {
    bWriting_ = true;
    batch_.swap(pending_);
    const std::size_t size = nPendingSize_;
    nPendingSize_ = 0;
    const std::uint64_t end = nSealed_;
    const bool drop = failed();
    lock.unlock();
    const bool written = drop || platform::writeAll(file_, batch_.data(), size);
    lock.lock();
    if (!written)
        bFailed_.store(true, std::memory_order_release);
    bWriting_ = false;
    nWritten_.store(end, std::memory_order_release);
    if (nWaiters_ > 0)
        writeDone_.notify_all();
}

bool FileSink::spinWhileWriting(std::uint64_t writtenBefore) const noexcept {
    for (int spin = 0; spin < kSpins; ++spin) {
        if (nWritten_.load(std::memory_order_acquire) != writtenBefore)
            return true;
        _mm_pause();
    }
    return false;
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
