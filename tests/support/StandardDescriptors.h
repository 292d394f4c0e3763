// The process's standard output and error descriptors pointed elsewhere for a while, for tests of
// what the log streams do when their standard stream fails or is closed (POSIX only). The
// operating-system calls stay in StandardDescriptors.cpp.
#pragma once

#ifndef _WIN32

#include <string>

namespace vor {
namespace test {

/// Points descriptor `fd` at the file `path` (opened for writing and emptied; "/dev/full" fails
/// every write) until destroyed, then back at what it was.
class RedirectedDescriptor {
public:
    RedirectedDescriptor(int fd, const std::string& path);
    ~RedirectedDescriptor();
    RedirectedDescriptor(const RedirectedDescriptor&) = delete;
    RedirectedDescriptor& operator=(const RedirectedDescriptor&) = delete;

private:
    int nFd_;
    int nSaved_;
};

/// Points descriptor `fd` at what descriptor `to` refers to (until a RedirectedDescriptor of
/// `fd` made before restores it).
void joinDescriptor(int fd, int to);
/// Points descriptor `fd` at a pipe whose reader is gone: a write into it fails with EPIPE and
/// raises SIGPIPE. For a forked child: the descriptor is not restored.
void pointAtBrokenPipe(int fd);
/// Closes descriptor `fd`. For a forked child.
void closeDescriptor(int fd);

} // namespace test
} // namespace vor

#endif
