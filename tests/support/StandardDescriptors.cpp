/*
 * Changes what a descriptor number refers to with dup2; a redirection keeps a duplicate of the old
 * target to restore it.
 */
#include "StandardDescriptors.h"

#ifndef _WIN32

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace vor {
namespace test {

RedirectedDescriptor::RedirectedDescriptor(int fd, const std::string& path)
    : nFd_(fd), nSaved_(dup(fd)) {
    std::fflush(nullptr);
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    dup2(file, fd);
    close(file);
}

RedirectedDescriptor::~RedirectedDescriptor() {
    // Text still buffered belongs in the file, so it is flushed before the descriptor turns back.
    std::fflush(nullptr);
    dup2(nSaved_, nFd_);
    close(nSaved_);
}

void joinDescriptor(int fd, int to) {
    dup2(to, fd);
}

void pointAtBrokenPipe(int fd) {
    int ends[2];
    if (pipe(ends) != 0)
        return;
    dup2(ends[1], fd);
    close(ends[1]);
    close(ends[0]);
}

void closeDescriptor(int fd) {
    close(fd);
}

} // namespace test
} // namespace vor

#endif
