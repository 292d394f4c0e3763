// The sinks of the log streams: a file, a host's LogSink, the standard output and error, and the
// debugger.
#include "core/logging/StreamSink.h"

#include <vor/core/logging/DebuggerStream.h>
#include <vor/core/logging/LogSink.h>
#include <vor/core/memory/VORMemory.h>

#include "core/logging/DeliveryTurn.h"
#include "core/logging/FileSink.h"
#include "core/logging/GatheringBuffer.h"

#include <iostream> // the "cout" and "cerr" sinks: the only library source that includes it
#ifdef __GLIBCXX__
#include <ext/stdio_sync_filebuf.h>
#endif
#include <atomic>
#include <cstdio>
#include <new>
#include <thread>
#include <typeinfo>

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
    // Held text is copied under the lock and awaited by nobody: its waiters sleep at once.
    bool waitersSpin() const noexcept override { return !file_.holding(); }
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

/// The C stream that `buffer` writes into when it is the C library's own (as std::cout's and
/// std::cerr's are in step with stdio, unless the host replaced them); null elsewhere. The type
/// is compared exactly: a match costs one comparison of two pointers.
std::FILE* cStreamOf(std::streambuf* buffer) noexcept {
#ifdef __GLIBCXX__
    using StdioBuffer = __gnu_cxx::stdio_sync_filebuf<char>;
    if (buffer && typeid(*buffer) == typeid(StdioBuffer))
        return static_cast<StdioBuffer*>(buffer)->file();
#endif
    return nullptr;
}

/// Whether flushing `buffer` may write: unless it is the C library's and holds no text.
bool flushMayWrite(std::streambuf* buffer) noexcept {
    std::FILE* const file = cStreamOf(buffer);
    return buffer && (!file || platform::holdsUnflushedText(file));
}

/// Flushes `buffer` where that may write; false when the flush failed.
bool flush(std::streambuf& buffer) {
    return !flushMayWrite(&buffer) || buffer.pubsync() == 0;
}

/// The process's standard output or error: each outermost locker's text in one write, so that
/// lines of several threads, and of the host's own writes, do not mix within a line.
class StandardStream {
public:
    /// `stream` writes into `descriptor`.
    StandardStream(std::ostream& stream, int descriptor) : stream_(stream), pipes_(descriptor) {}

    /// Writes `text` into the stream's buffer in one put and flushes it, after the stream it is
    /// tied to (standard error's is standard output), so that the text comes after what the host
    /// wrote there. The stream's own state is not touched: a failed write costs this text only,
    /// and the host's stream stays as the host had it. A write into a pipe, the tied stream's
    /// flush included, is made with SIGPIPE kept from the process.
    void write(std::string_view text) noexcept {
        Write write{stream_, text};
        try {
            const unsigned pipes = pipes_();
            const std::ostream* tied = stream_.tie();
            if ((pipes & kPipe) || ((pipes & kTiedPipe) && tied && flushMayWrite(tied->rdbuf())))
                platform::callWithoutSigpipe(&Write::run, &write);
            else
                Write::run(&write);
        } catch (...) {
            // A host's stream buffer that throws loses this text only.
        }
    }

private:
    enum : unsigned { kPipe = 1, kTiedPipe = 2 };

    /// Which of the descriptors the writes reach are pipes (kPipe, kTiedPipe), looked at again
    /// in each second that has a write: a host that points one at a pipe later is guarded from
    /// the next second on, for one system call a second. Lines of several threads may ask at once.
    class Pipes {
    public:
        explicit Pipes(int descriptor) noexcept : nDescriptor_(descriptor) {}

        unsigned operator()() noexcept {
            const long long now = platform::currentTime();
            if (now == nCheckedAt_.load(std::memory_order_relaxed))
                return nPipes_.load(std::memory_order_relaxed);
            const unsigned pipes =
                (platform::descriptorIsPipe(nDescriptor_) ? kPipe : 0u) |
                (nDescriptor_ == 2 && platform::descriptorIsPipe(1) ? kTiedPipe : 0u);
            nPipes_.store(pipes, std::memory_order_relaxed);
            nCheckedAt_.store(now, std::memory_order_relaxed);
            return pipes;
        }

    private:
        const int nDescriptor_;
        std::atomic<long long> nCheckedAt_{-1}; ///< the second of the last look (-1: none)
        std::atomic<unsigned> nPipes_{0};
    };

private:
    struct Write {
        std::ostream& stream;
        std::string_view text;
        // Whether every write succeeded, the tied stream's flush included.
        static bool run(void* context) {
            const Write& write = *static_cast<Write*>(context);
            bool written = true;
            if (std::ostream* tied = write.stream.tie())
                if (std::streambuf* buffer = tied->rdbuf())
                    written = flush(*buffer);
            std::streambuf* buffer = write.stream.rdbuf();
            if (!buffer)
                return false;
            const auto size = static_cast<std::streamsize>(write.text.size());
            return buffer->sputn(write.text.data(), size) == size && flush(*buffer) && written;
        }
    };

    std::ostream& stream_;
    Pipes pipes_;
};

/// A standard stream as a log stream's sink.
class StandardStreamSink final : public StreamSink {
public:
    StandardStreamSink(std::ostream& stream, int descriptor) : stream_(stream, descriptor) {}

    std::streambuf& text() noexcept override { return text_; }
    bool lockLeaving(platform::RecursiveLock& lock, bool outermost) noexcept override {
        if (outermost && text_.size() > 0)
            stream_.write(text_.take());
        lock.unlock();
        return true;
    }

private:
    StandardStream stream_;
    GatheringBuffer text_;
};

/// The sink of a channel that has only record sinks: its text goes nowhere.
class DiscardingSink final : public LogSink {
public:
    void write(const char*, std::size_t) override {}
};

/// A stream buffer that drops its text, for the stream of the discarding sink: it spares that
/// stream the host sink's delivery.
class DiscardingStreamSink final : public StreamSink {
public:
    std::streambuf& text() noexcept override { return buffer_; }
    bool dropsText() const noexcept override { return true; }
    bool lockLeaving(platform::RecursiveLock& lock, bool) noexcept override {
        lock.unlock();
        return true;
    }

private:
    class Buffer final : public std::streambuf {
    public:
        Buffer() { setp(aRoom_, aRoom_ + sizeof aRoom_); }

    protected:
        int_type overflow(int_type c) override {
            setp(aRoom_, aRoom_ + sizeof aRoom_);
            return traits_type::not_eof(c);
        }

    private:
        char aRoom_[256];
    } buffer_;
};

} // namespace

/// A host's LogSink, called outside the stream's lock (DeliveryTurn), one call per locker's text,
/// in lock order. Text the sink logs to its own channel is delivered right after its call;
/// what it logs while that text is delivered goes to standard error instead.
class HostSinkBuffer final : public StreamSink {
public:
    explicit HostSinkBuffer(LogSink& sink) : sink_(sink) {}

    std::streambuf& text() noexcept override { return pending_; }

    bool lockLeaving(platform::RecursiveLock& lock, bool outermost) noexcept override;

    void afterForkInChild() noexcept override { turn_.afterForkInChild(); }

private:
    std::size_t endOfHandedOver() const noexcept {
        return pendingEnds_.empty() ? 0 : pendingEnds_.back();
    }

    /// Under the lock: takes what is pending as the next round.
    void takeRound() noexcept {
        bToStandardError_ = turn_.beginRound();
        roundText_ = pending_.take();
        deliveringEnds_.swap(pendingEnds_);
        pendingEnds_.clear();
    }
    /// Without the lock: the round's texts, one call each.
    void deliverRound() noexcept {
        std::size_t start = 0;
        for (const std::size_t end : deliveringEnds_) {
            deliver(roundText_.substr(start, end - start), bToStandardError_);
            start = end;
        }
        if (start < roundText_.size())
            deliver(roundText_.substr(start), bToStandardError_);
    }

    void deliver(std::string_view text, bool toStandardError) noexcept {
        if (toStandardError) {
            writeToStandardError(text);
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
    DeliveryTurn turn_;
    // The delivering thread's round:
    bool bToStandardError_ = false;
    std::string_view roundText_;
    Vector<std::size_t> deliveringEnds_;
};

bool HostSinkBuffer::lockLeaving(platform::RecursiveLock& lock, bool outermost) noexcept {
    if (outermost && pending_.size() > endOfHandedOver()) {
        try {
            pendingEnds_.push_back(pending_.size());
        } catch (const std::bad_alloc&) {
            // This locker's text goes in one call with the next locker's.
        }
        if (turn_.handOver()) {
            takeRound();
            lock.unlock();
            turn_.deliverRounds(
                lock, [this] { takeRound(); }, [this] { deliverRound(); });
            return true;
        }
    }
    lock.unlock();
    return true;
}

void writeToStandardError(std::string_view text) noexcept {
    static StandardStream standardError(std::cerr, 2);
    standardError.write(text);
}

LogSink& discardingSink() noexcept {
    static DiscardingSink sink;
    return sink;
}

bool namesFile(const String& sinkName) noexcept {
    return sinkName != "cout" && sinkName != "cerr" && sinkName != "debugger";
}

StreamSinkPointer makeStreamSink(const String& sinkName, const FileOptions& options) {
    if (namesFile(sinkName)) {
        // A standard descriptor closed now must not become this file, or the standard stream's
        // lines would land in it.
        platform::reserveStandardDescriptors();
        return make<FileStreamSink>(sinkName, options);
    }
    if (sinkName == "cout")
        return make<StandardStreamSink>(std::cout, 1);
    if (sinkName == "cerr")
        return make<StandardStreamSink>(std::cerr, 2);
    return make<DebuggerStreamSink>();
}

StreamSinkPointer makeHostStreamSink(LogSink& sink) {
    if (&sink == &discardingSink())
        return make<DiscardingStreamSink>();
    return make<HostSinkBuffer>(sink);
}

} // namespace Logging
} // namespace VOR
