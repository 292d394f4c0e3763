/*
 * Lets a test hold a thread at a chosen point and know that it got there. The pipe is shrunk to
 * one page, so filling it blocks writers and reading it lets them go on, while a thread's current
 * system call is read from /proc by its kernel id. Waiting is done by polling with a time limit,
 * and check turns a failed call into an exception that carries errno. On a NamedPipe, openReader
 * has to come before fill, makeRoom and the drains.
 */
#include "HeldWrites.h"

#ifdef __linux__

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace vor {
namespace test {
namespace {

constexpr char kFiller = '\x7f'; // never in a writer's text

/// Polls `done` every millisecond until it holds or `timeout` has passed.
template <class Done>
bool within(std::chrono::milliseconds timeout, Done done) {
    // The condition is tested before the clock, so even a zero timeout asks once.
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void check(bool ok, const char* what) {
    if (!ok)
        throw std::runtime_error(std::string(what) + ": " + std::to_string(errno));
}

// Paused threads wait in the signal handler for a byte from this pipe, one byte per thread.
int pauseGate[2] = {-1, -1};

// Runs on the interrupted thread, which may be about to look at errno, so the value is put back. A
// read cut short by another signal is tried again.
void waitAtTheGate(int) {
    const int savedErrno = errno;
    char byte;
    while (read(pauseGate[0], &byte, 1) < 0 && errno == EINTR) {
    }
    errno = savedErrno;
}

void installPauseHandler() {
    static const bool installed = [] {
        check(pipe2(pauseGate, O_CLOEXEC) == 0, "pipe");
        struct sigaction action {};
        action.sa_handler = waitAtTheGate;
        sigemptyset(&action.sa_mask);
        check(sigaction(SIGUSR2, &action, nullptr) == 0, "sigaction");
        return true;
    }();
    static_cast<void>(installed);
}

} // namespace

bool systemCallsVisible() {
    static const bool visible = [] {
        int ends[2];
        check(pipe2(ends, O_CLOEXEC) == 0, "pipe");
        bool seen = false;
        {
            // The probe sleeps in a read of an empty pipe, a call known in advance. The inner
            // scope joins it before the ends are closed.
            ObservedThread reader([&] {
                char byte;
                static_cast<void>(read(ends[0], &byte, 1));
            });
            seen = reader.blockedIn(SYS_read, std::chrono::seconds(2));
            check(write(ends[1], "x", 1) == 1, "write");
        }
        close(ends[0]);
        close(ends[1]);
        return seen;
    }();
    return visible;
}

NamedPipe::NamedPipe(const std::string& path) : path_(path) {
    check(mkfifo(path.c_str(), 0600) == 0, "mkfifo");
}

NamedPipe::~NamedPipe() {
    if (filler_ >= 0)
        close(filler_);
    if (reader_ >= 0)
        close(reader_);
    unlink(path_.c_str());
}

void NamedPipe::openReader() {
    reader_ = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    check(reader_ >= 0, "open the reader");
    check(fcntl(reader_, F_SETPIPE_SZ, 4096) == 4096, "shrink the pipe");
}

void NamedPipe::closeReader() {
    close(reader_);
    reader_ = -1;
}

void NamedPipe::fill() {
    if (filler_ < 0) {
        filler_ = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        check(filler_ >= 0, "open the filler");
    }
    // Big writes first, then single bytes into the room they leave.
    const std::string block(4096, kFiller);
    // A 4096-byte write to a pipe goes in whole or not at all: with 100 bytes held it is refused,
    // and 3996 single bytes fill the rest.
    for (std::size_t size : {block.size(), std::size_t(1)}) {
        while (write(filler_, block.data(), size) > 0) {
        }
        check(errno == EAGAIN, "fill");
    }
}

void NamedPipe::makeRoom() {
    char filler[4096];
    check(read(reader_, filler, sizeof filler) == sizeof filler, "make room");
}

bool NamedPipe::awaitFull() const {
    return within(kStuckAfter, [&] {
        int held = 0;
        return ioctl(reader_, FIONREAD, &held) == 0 && held == 4096;
    });
}

std::string NamedPipe::drain() {
    std::string text;
    char buffer[4096];
    // The reader does not block: an empty pipe gives -1 while a writer has it open and 0 when none
    // has, and either ends the loop.
    for (ssize_t got; (got = read(reader_, buffer, sizeof buffer)) > 0;) {
        for (ssize_t i = 0; i < got; ++i) {
            if (buffer[i] != kFiller)
                text += buffer[i];
        }
    }
    return text;
}

bool NamedPipe::drainUntil(std::size_t count, std::string& text) {
    return within(kStuckAfter, [&] {
        text += drain();
        return text.size() >= count;
    });
}

ObservedThread::ObservedThread(std::function<void()> work)
    : thread_([this, work = std::move(work)] {
          // The atomics are declared before thread_, so they are initialised when this runs; an id
          // of 0 means not started yet.
          kernelId_ = static_cast<long>(syscall(SYS_gettid));
          work();
          done_ = true;
      }) {}

ObservedThread::~ObservedThread() {
    if (!finished()) {
        // Joining would hang here, and a normal exit would run static destructors under the
        // running thread.
        std::fprintf(stderr, "a thread of the test is stuck: giving up\n");
        std::_Exit(EXIT_FAILURE);
    }
    thread_.join();
}

bool ObservedThread::blockedIn(long number, std::chrono::milliseconds timeout) const {
    return within(timeout, [&] {
        const long id = kernelId_;
        if (id == 0)
            return false;
        // The first field is the number of the system call the thread sleeps in, or "running".
        std::ifstream file("/proc/self/task/" + std::to_string(id) + "/syscall");
        std::string first;
        return file >> first && first == std::to_string(number);
    });
}

bool ObservedThread::finished(std::chrono::milliseconds timeout) const {
    return within(timeout, [&] { return done_.load(); });
}

void ObservedThread::pause() {
    // The handler must be in place first, since SIGUSR2 by default ends the process.
    installPauseHandler();
    check(within(kStuckAfter, [&] { return kernelId_ != 0; }), "thread started");
    check(syscall(SYS_tgkill, getpid(), kernelId_.load(), SIGUSR2) == 0, "tgkill");
    check(blockedIn(SYS_read), "paused");
}

void ObservedThread::resume() {
    const char byte = 0;
    // Paused threads read the same pipe, so with several paused the kernel decides which one this
    // byte frees.
    check(write(pauseGate[1], &byte, 1) == 1, "resume");
}

} // namespace test
} // namespace vor

#endif
