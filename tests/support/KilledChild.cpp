/*
 * Runs a registered function in a child process that kills itself, and tells the parent whether it
 * died of that kill. In the child a detached thread waits for the clock to start, sleeps for the
 * delay and ends the process, while the registered function runs beside it. On POSIX the child is
 * a fork that inherits the registry and the mapping. On Windows the program starts again and finds
 * its task in an environment variable while its registrations run. What the child wrote to the
 * shared memory stays readable in the parent.
 */
#include "KilledChild.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#endif

#include <atomic>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace vor {
namespace test {
namespace {

struct Registration {
    // Only the pointer is kept, so the text must outlive the registry, as a string literal does.
    const char* name;
    ChildMain main;
};

std::vector<Registration>& registrations() {
    // Created on first use, because registrations run during static initialization, whose order
    // between source files is not fixed.
    static std::vector<Registration> all;
    return all;
}

ChildMain registered(const char* name) {
    for (const Registration& r : registrations()) {
        if (std::strcmp(r.name, name) == 0)
            return r.main;
    }
    return nullptr;
}

#ifdef _WIN32
// The child learns what to run from a variable: "name|mapping|size|delay in microseconds".
constexpr char kChildVariable[] = "VORTEST_KILLED_CHILD";
// Must differ from the codes a child can end with otherwise, such as the 1 for a failed mapping.
constexpr UINT kKilledExitCode = 0x4B1;

[[noreturn]] void killSelf() {
    TerminateProcess(GetCurrentProcess(), kKilledExitCode);
    ExitProcess(kKilledExitCode); // not reached
}
#else
[[noreturn]] void killSelf() {
    kill(getpid(), SIGKILL);
    _exit(1); // not reached
}
#endif

/// Set by the first startKillClock of the child process.
std::promise<void> clockStarted;
std::atomic<bool> clockRunning{false};

[[noreturn]] void runChild(ChildMain main, void* shared, std::chrono::microseconds delay) {
    // get_future() may be called only once for a promise, so a process can run only one child
    // main.
    std::thread([delay, started = clockStarted.get_future()] {
        started.wait();
        std::this_thread::sleep_for(delay);
        killSelf();
    }).detach();
    main(shared);
    // A main that returns early is killed at once, without waiting for the delay, and still counts
    // as killed.
    killSelf();
}

} // namespace

void startKillClock() {
    // A second set_value() would throw; the exchange lets exactly one caller through, even when
    // several threads call together.
    if (!clockRunning.exchange(true))
        clockStarted.set_value();
}

#ifdef _WIN32

bool registerChildMain(const char* name, ChildMain main) {
    registrations().push_back({name, main});
    char value[512];
    const DWORD length = GetEnvironmentVariableA(kChildVariable, value, sizeof value);
    // In the parent the variable is normally absent, which gives length 0: registering is then all
    // that happens.
    if (length == 0 || length >= sizeof value)
        return true;
    std::vector<std::string> fields(1);
    for (const char* c = value; *c != '\0'; ++c) {
        if (*c == '|')
            fields.emplace_back();
        else
            fields.back() += *c;
    }
    // "a|m|64|500" gives four fields and runs the main registered as "a"; other registrations
    // return, and static initialization goes on to the next. A name containing '|' would never
    // match.
    if (fields.size() != 4 || fields[0] != name)
        return true;
    HANDLE mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, fields[1].c_str());
    void* shared = mapping
                       ? MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, std::stoull(fields[2]))
                       : nullptr;
    if (shared == nullptr)
        ExitProcess(1);
    runChild(main, shared, std::chrono::microseconds(std::stoll(fields[3])));
}

SharedMemory::SharedMemory(std::size_t size) : size_(size), data_(nullptr), handle_(nullptr) {
    static int count = 0;
    name_ = "Local\\vortest_shared_" + std::to_string(GetCurrentProcessId()) + "_" +
            std::to_string(++count);
    handle_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                 static_cast<DWORD>(size), name_.c_str());
    if (handle_ != nullptr)
        data_ = MapViewOfFile(handle_, FILE_MAP_ALL_ACCESS, 0, 0, size);
    // Fresh pages of a new mapping are zero.
}

SharedMemory::~SharedMemory() {
    if (data_ != nullptr)
        UnmapViewOfFile(data_);
    if (handle_ != nullptr)
        CloseHandle(handle_);
}

bool runKilledChild(const char* name, SharedMemory& shared, std::chrono::microseconds delay) {
    // Checked before the start: a child that finds no matching registration would go on to run the
    // tests.
    if (registered(name) == nullptr || shared.data() == nullptr)
        return false;
    char program[MAX_PATH];
    if (GetModuleFileNameA(nullptr, program, MAX_PATH) == 0)
        return false;
    const std::string value = std::string(name) + "|" + shared.name_ + "|" +
                              std::to_string(shared.size()) + "|" + std::to_string(delay.count());
    std::string commandLine = std::string("\"") + program + "\"";
    SetEnvironmentVariableA(kChildVariable, value.c_str());
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    const BOOL started = CreateProcessA(program, commandLine.data(), nullptr, nullptr, FALSE, 0,
                                        nullptr, nullptr, &startup, &child);
    // The child has its own copy of the environment by now; left set, the variable would reach
    // every process started later.
    SetEnvironmentVariableA(kChildVariable, nullptr);
    if (!started)
        return false;
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return code == kKilledExitCode;
}

#else

bool registerChildMain(const char* name, ChildMain main) {
    registrations().push_back({name, main});
    return true;
}

SharedMemory::SharedMemory(std::size_t size) : size_(size), data_(nullptr) {
    // MAP_SHARED lets the parent see the child's writes after the fork; a private mapping would
    // give each its own copy.
    void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    data_ = mapped == MAP_FAILED ? nullptr : mapped; // anonymous pages are zero
}

SharedMemory::~SharedMemory() {
    if (data_ != nullptr)
        munmap(data_, size_);
}

bool runKilledChild(const char* name, SharedMemory& shared, std::chrono::microseconds delay) {
    const ChildMain main = registered(name);
    if (main == nullptr || shared.data() == nullptr)
        return false;
    const pid_t child = fork();
    if (child < 0)
        return false;
    // runChild() never returns, so only the parent goes on to wait.
    if (child == 0)
        runChild(main, shared.data(), delay);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    // A normal exit, or death by another signal such as SIGSEGV, gives false.
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

#endif

} // namespace test
} // namespace vor
