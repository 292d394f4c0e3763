// The sinks of the log streams: a file, a host's LogSink, the standard output and error, and the
// debugger.
#include "core/logging/StreamSink.h"

#include <vor/core/logging/DebuggerStream.h>
#include <vor/core/logging/LogSink.h>
#include <vor/core/memory/VORMemory.h>

#include "core/logging/FileSink.h"
#include "core/logging/GatheringBuffer.h"

#include <iostream> // the "cout" and "cerr" sinks: the only library source that includes it
#include <new>
#include <thread>

namespace VOR {
namespace Logging {

LogSink::~LogSink() = default;

#ifdef _WIN32
// The released DLL exported the type descriptions of its host sink buffer and of the two
// standard exceptions it caught; its export table keeps every name it had.
__asm__(".section .drectve\n"
        "\t.ascii \" -export:\\\"_ZTIN3VOR7Logging14HostSinkBufferE\\\",data\"\n"
        "\t.ascii \" -export:\\\"_ZTISt9bad_alloc\\\",data\"\n"
        "\t.ascii \" -export:\\\"_ZTISt9exception\\\",data\"\n"
        "\t.text\n");
#endif

namespace {

template <class Sink, class... Arguments>
StreamSinkPointer make(Arguments&&... arguments) {
    return StreamSinkPointer(new (GENERAL_MEMORY, __FILE__, __LINE__)
                                 Sink(std::forward<Arguments>(arguments)...));
}

/// A file: the text of every locker reaches the operating system when the locker lets go; the
/// releasing threads share the writes (FileSink).
class FileStreamSink final : public StreamSink {
public:
    FileStreamSink(const String& path, const FileOptions& options) : file_(path, options) {}

    std::streambuf& text() noexcept override { return file_; }
    bool failed() const noexcept override { return file_.failed(); }
    void lockTaken() noexcept override { file_.lockTaken(); }

    // The text goes to the file's writers before the lock is let go, and the wait for its write
    // comes after, so that other threads add their text meanwhile and one write carries it all.
    // Under an outer locker of the same thread the lock is still held while waiting, which is as
    // safe: the writers never take the stream's lock.
    bool lockLeaving(platform::RecursiveLock& lock, bool outermost) noexcept override {
        const std::uint64_t ticket = file_.seal();
        if (outermost)
            file_.lockLeaving();
        lock.unlock();
        return file_.commit(ticket, outermost);
    }
    void askFlushInterval(unsigned int milliseconds) noexcept override {
        file_.askFlushInterval(milliseconds);
    }

    void prepareFork() noexcept override { file_.holdForFork(); }
    void afterForkInParent() noexcept override { file_.releaseAfterForkInParent(); }
    void afterForkInChild() noexcept override { file_.releaseAfterForkInChild(); }

private:
    FileSink file_;
};

/// The debugger's output channel, character by character (DebuggerOstream).
class DebuggerStreamSink final : public StreamSink {
public:
    std::streambuf& text() noexcept override { return *debugger_.rdbuf(); }
    bool lockLeaving(platform::RecursiveLock& lock, bool) noexcept override {
        lock.unlock();
        return true;
    }

private:
    DebuggerOstream debugger_;
};

/// Writes `text` into the buffer of the process's `stream` in one put and flushes it, after the
/// stream it is tied to (standard error's is standard output), so that the text comes after
/// what the host wrote there. The stream's own state is not touched: a failed write costs this
/// text only, and the host's stream stays as the host had it. A stream into a pipe is written
/// with SIGPIPE kept from the process.
void writeToStandardStream(std::ostream& stream, bool pipe, std::string_view text) noexcept {
    struct Write {
        std::ostream& stream;
        std::string_view text;
        static bool run(void* context) {
            const Write& write = *static_cast<Write*>(context);
            if (std::ostream* tied = write.stream.tie())
                if (std::streambuf* buffer = tied->rdbuf())
                    buffer->pubsync();
            std::streambuf* buffer = write.stream.rdbuf();
            if (!buffer)
                return false;
            const auto size = static_cast<std::streamsize>(write.text.size());
            return buffer->sputn(write.text.data(), size) == size && buffer->pubsync() == 0;
        }
    } write{stream, text};
    try {
        if (pipe)
            platform::callWithoutSigpipe(&Write::run, &write);
        else
            Write::run(&write);
    } catch (...) {
        // A host's stream buffer that throws loses this text only.
    }
}

/// The process's standard output or error: each outermost locker's text in one write, so that
/// lines of several threads, and of the host's own writes, do not mix within a line.
class StandardStreamSink final : public StreamSink {
public:
    StandardStreamSink(std::ostream& stream, int descriptor)
        : stream_(stream), bPipe_(platform::descriptorIsPipe(descriptor)) {}

    std::streambuf& text() noexcept override { return text_; }
    bool lockLeaving(platform::RecursiveLock& lock, bool outermost) noexcept override {
        if (outermost && text_.size() > 0)
            writeToStandardStream(stream_, bPipe_, text_.take());
        lock.unlock();
        return true;
    }

private:
    std::ostream& stream_;
    const bool bPipe_;
    GatheringBuffer text_;
};

bool standardErrorIsPipe() {
    static const bool bPipe = platform::descriptorIsPipe(2);
    return bPipe;
}

} // namespace

/// A host's LogSink. The sink is called outside the stream's lock, so that it may log to any
/// channel, its own too, without waiting for a lock its caller holds: one thread at a time
/// delivers, in a loop, everything the stream's lockers handed over, one call per locker's text,
/// and a locker that finds a delivery under way leaves its text to it. So the sink is called once
/// at a time, in lock order. Text the sink logs to its own channel during a call is delivered
/// right after; what it logs while that text is delivered goes to standard error instead, so
/// that a sink which logs on every call does not feed itself for ever.
class HostSinkBuffer final : public StreamSink {
public:
    explicit HostSinkBuffer(LogSink& sink) : sink_(sink) {}

    std::streambuf& text() noexcept override { return pending_; }

    bool lockLeaving(platform::RecursiveLock& lock, bool outermost) noexcept override {
        if (!outermost || pending_.size() == endOfDelivered()) {
            lock.unlock();
            return true;
        }
        try {
            pendingEnds_.push_back(pending_.size());
        } catch (const std::bad_alloc&) {
            // This locker's text goes in one call with the next locker's.
        }
        const std::thread::id self = std::this_thread::get_id();
        bForeignPending_ = bForeignPending_ || !bDelivering_ || deliverer_ != self;
        if (!bDelivering_)
            deliverAll(lock, self);
        lock.unlock();
        return true;
    }

    // A delivery under way in another thread of the parent is the parent's: the child's next
    // locker delivers what is pending.
    void afterForkInChild() noexcept override {
        if (deliverer_ != std::this_thread::get_id())
            bDelivering_ = false;
    }

private:
    std::size_t endOfDelivered() const noexcept {
        return pendingEnds_.empty() ? 0 : pendingEnds_.back();
    }

    /// Under `lock`, which it lets go of during each call and holds again at its return.
    void deliverAll(platform::RecursiveLock& lock, std::thread::id self) noexcept {
        bDelivering_ = true;
        deliverer_ = self;
        bool lastOwn = false;
        while (pending_.size() > 0) {
            const bool own = !bForeignPending_;
            bForeignPending_ = false;
            const std::string_view text = pending_.take();
            deliveringEnds_.swap(pendingEnds_);
            pendingEnds_.clear();
            lock.unlock();
            std::size_t start = 0;
            for (const std::size_t end : deliveringEnds_) {
                deliver(text.substr(start, end - start), own && lastOwn);
                start = end;
            }
            if (start < text.size())
                deliver(text.substr(start), own && lastOwn);
            lastOwn = own;
            lock.lock();
        }
        bDelivering_ = false;
    }

    void deliver(std::string_view text, bool toStandardError) noexcept {
        if (toStandardError) {
            writeToStandardStream(std::cerr, standardErrorIsPipe(), text);
            return;
        }
        try {
            sink_.write(text.data(), text.size());
        } catch (...) {
            // The host's failure stays with the host: the statement that logged goes on.
        }
    }

    LogSink& sink_;
    // Under the stream's lock:
    GatheringBuffer pending_;
    Vector<std::size_t> pendingEnds_; ///< where each locker's pending text ends
    bool bDelivering_ = false;
    bool bForeignPending_ = false; ///< some pending text comes from beyond the sink's own call
    std::thread::id deliverer_;
    // The delivering thread's:
    Vector<std::size_t> deliveringEnds_;
};

StreamSinkPointer makeStreamSink(const String& sinkName, const FileOptions& options) {
    if (sinkName == "cout")
        return make<StandardStreamSink>(std::cout, 1);
    if (sinkName == "cerr")
        return make<StandardStreamSink>(std::cerr, 2);
    if (sinkName == "debugger")
        return make<DebuggerStreamSink>();
    // A standard descriptor closed now must not become this file, or the standard stream's
    // lines would land in it.
    platform::reserveStandardDescriptors();
    return make<FileStreamSink>(sinkName, options);
}

StreamSinkPointer makeHostStreamSink(LogSink& sink) {
    return make<HostSinkBuffer>(sink);
}

} // namespace Logging
} // namespace VOR
