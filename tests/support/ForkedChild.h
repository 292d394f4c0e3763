// Forked child processes, for tests of what a child inherits from its parent (POSIX only:
// Windows has no fork). The operating-system calls stay in ForkedChild.cpp.
#pragma once

#ifndef _WIN32

#include <chrono>
#include <functional>

namespace vor {
namespace test {

/// A child process forked from the calling thread.
class ForkedChild {
public:
    /// Forks; the child runs `main` and ends at once with its result as exit code, running no
    /// destructors and no handlers of the parent's.
    explicit ForkedChild(const std::function<int()>& main);
    /// Kills the child when it is still running.
    ~ForkedChild();
    ForkedChild(const ForkedChild&) = delete;
    ForkedChild& operator=(const ForkedChild&) = delete;

    /// Waits at most `limit` for the child to end, then kills it. Its exit code, or -1 when it
    /// had to be killed or died of a signal.
    int wait(std::chrono::milliseconds limit);

private:
    int nPid_;
};

} // namespace test
} // namespace vor

#endif
