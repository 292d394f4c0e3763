#include "ForkedChild.h"

#ifndef _WIN32

#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace vor {
namespace test {

// The child ends with the system call itself: a sanitizer's exit checks would take the
// parent's other threads, copied in its books but not in the child, for leaked ones.
ForkedChild::ForkedChild(const std::function<int()>& main) : nPid_(fork()) {
    if (nPid_ == 0)
        syscall(SYS_exit_group, main());
}

ForkedChild::~ForkedChild() {
    if (nPid_ > 0)
        wait(std::chrono::milliseconds(0));
}

int ForkedChild::wait(std::chrono::milliseconds limit) {
    if (nPid_ <= 0)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(nPid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(nPid_, SIGKILL);
            waitpid(nPid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    nPid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace test
} // namespace vor

#endif
