// Child processes that die without any clean-up, for tests of what survives a crash. The
// operating-system parts are here and nowhere else in the tests: fork, a shared mapping and
// SIGKILL on POSIX; on Windows a named file mapping, this test binary started again and
// TerminateProcess.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace vor {
namespace test {

/// What a child process runs; it receives the shared memory and need not return.
using ChildMain = void (*)(void* shared);

/// Registers `main` under `name` and returns true. Call it from the initializer of a
/// namespace-scope constant: on Windows the child is this test binary started again, and the
/// registration runs the child's main in place of the tests.
bool registerChildMain(const char* name, ChildMain main);

/// Zeroed memory that this process shares with the child processes it runs.
class SharedMemory {
public:
    explicit SharedMemory(std::size_t size);
    ~SharedMemory();
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

    void* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    friend bool runKilledChild(const char*, SharedMemory&, std::chrono::microseconds);

    std::size_t size_;
    void* data_;
#ifdef _WIN32
    void* handle_;     // the mapping object
    std::string name_; // by which the child opens it
#endif
};

/// Called by a child, from any of its threads, once it has done what must happen before its
/// kill may come (its first line written, say): the kill's delay counts from the first call, so
/// that a slow start (an emulator, a loaded machine) does not eat it. A child that never calls
/// it is killed when its main returns.
void startKillClock();

/// Runs the child registered as `name` with `shared`; `delay` after the child starts its kill
/// clock, it kills itself the hard way (SIGKILL, TerminateProcess), whatever its threads are
/// doing. Returns when the child is gone: true if it died of that kill.
bool runKilledChild(const char* name, SharedMemory& shared, std::chrono::microseconds delay);

} // namespace test
} // namespace vor
