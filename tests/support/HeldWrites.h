// Writes held back where the test wants them, for tests of threads that wait for one another
// (Linux only): a named pipe whose reader the test controls, and threads whose blocking in the
// kernel the test can see. A test then makes a thread wait, knows that it waits, and lets the
// write go, instead of guessing with sleeps.
#pragma once

#ifdef __linux__

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace vor {
namespace test {

/// Long enough for any thread to get where a test waits for it; reached only when it never will.
constexpr std::chrono::seconds kStuckAfter{10};

/// Whether this process sees the system calls its threads sleep in, as ObservedThread needs:
/// not under an emulator that runs them as another processor's calls. Tests skip without.
bool systemCallsVisible();

/// A named pipe, made at `path`, that the test reads. A writer's open blocks until the reader is
/// open; a write blocks while the pipe is full.
class NamedPipe {
public:
    explicit NamedPipe(const std::string& path);
    ~NamedPipe();
    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;

    /// Opens the reading end (without blocking), which lets a writer's open return, and makes
    /// the pipe hold one page, 4096 bytes: a write of that size fills it when it is empty.
    void openReader();
    /// Closes the reading end: a write blocked on the full pipe then fails (EPIPE, or SIGPIPE
    /// where that is not ignored), while the pipe keeps its contents for the next reader.
    void closeReader();
    /// Fills the pipe with filler bytes of its own, so that every further write blocks.
    void fill();
    /// Reads the filler of a full pipe and nothing more: the next 4096 bytes written fill it.
    void makeRoom();
    /// Waits until the pipe holds 4096 bytes, as a blocked writer leaves it once it has filled
    /// the room made for it; false after kStuckAfter.
    bool awaitFull() const;
    /// Reads everything the pipe holds, which lets blocked writes go on; returns what the
    /// writers wrote, without the filler.
    std::string drain();
    /// Drains until the writers' text read so far holds `count` bytes; false after kStuckAfter.
    bool drainUntil(std::size_t count, std::string& text);

private:
    std::string path_;
    int reader_ = -1;
    int filler_ = -1;
};

/// A thread running `work`, whose system calls and end the test can wait for. Its destructor
/// joins it; a thread that never returns ends the process with a message, instead of hanging.
class ObservedThread {
public:
    explicit ObservedThread(std::function<void()> work);
    ~ObservedThread();
    ObservedThread(const ObservedThread&) = delete;
    ObservedThread& operator=(const ObservedThread&) = delete;

    /// Waits until the thread sleeps in the system call `number` (SYS_futex for a lock or a
    /// condition, SYS_writev, SYS_openat); false after `timeout`.
    bool blockedIn(long number, std::chrono::milliseconds timeout = kStuckAfter) const;
    /// Waits until `work` has returned; false after `timeout`.
    bool finished(std::chrono::milliseconds timeout = kStuckAfter) const;
    /// Stops the thread where it is, sleeping or not, in a signal handler (SIGUSR2) that waits
    /// for resume(); returns once it is stopped. Whatever it waited for happens meanwhile, and
    /// it sees that only when resumed.
    void pause();
    /// Lets a paused thread go on.
    void resume();

private:
    std::atomic<long> kernelId_{0};
    std::atomic<bool> done_{false};
    std::thread thread_;
};

} // namespace test
} // namespace vor

#endif
