// POSIX (Linux) implementation of the platform layer: pthreads, mmap, clock_gettime,
// /proc/self/status, open/write/close, localtime_r, gettid and sched_getaffinity.
#include "core/platform/Platform.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace VOR {
namespace platform {

static_assert(sizeof(pthread_mutex_t) <= 64, "RecursiveLock storage too small");

namespace {
pthread_mutex_t* nativeMutex(unsigned char* storage) {
    return std::launder(reinterpret_cast<pthread_mutex_t*>(storage));
}
} // namespace

RecursiveLock::RecursiveLock() noexcept {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(new (storage_) pthread_mutex_t, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

RecursiveLock::~RecursiveLock() {
    pthread_mutex_destroy(nativeMutex(storage_));
}

void RecursiveLock::lock() noexcept {
    pthread_mutex_lock(nativeMutex(storage_));
}

void RecursiveLock::unlock() noexcept {
    pthread_mutex_unlock(nativeMutex(storage_));
}

bool RecursiveLock::try_lock() noexcept {
    return pthread_mutex_trylock(nativeMutex(storage_)) == 0;
}

// munmap needs the length of the mapping, so each region starts with one page that records
// it; the caller gets the page-aligned address just behind that page. Like VirtualAlloc, an
// empty request gets nothing.
void* allocateExecutable(std::size_t size) noexcept {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    if (size == 0 || size > static_cast<std::size_t>(-1) - 2 * page) {
        return nullptr;
    }
    const std::size_t length = page + (size + page - 1) / page * page;
    void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE | PROT_EXEC,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) {
        return nullptr;
    }
    *static_cast<std::size_t*>(base) = length;
    return static_cast<unsigned char*>(base) + page;
}

void releaseExecutable(void* p) noexcept {
    if (p == nullptr) {
        return;
    }
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* base = static_cast<unsigned char*>(p) - page;
    munmap(base, *static_cast<std::size_t*>(base));
}

void flushInstructionCache(void* p, std::size_t size) noexcept {
    char* begin = static_cast<char*>(p);
    __builtin___clear_cache(begin, begin + size);
}

int availableProcessors() noexcept {
    // The set grows until it holds every processor the kernel knows of.
    for (int capacity = 1024; capacity <= (1 << 20); capacity *= 2) {
        cpu_set_t* set = CPU_ALLOC(capacity);
        if (set == nullptr) {
            return 0;
        }
        const std::size_t size = CPU_ALLOC_SIZE(capacity);
        const bool known = sched_getaffinity(0, size, set) == 0;
        const int count = known ? CPU_COUNT_S(size, set) : 0;
        CPU_FREE(set);
        if (known || errno != EINVAL) {
            return count;
        }
    }
    return 0;
}

long long performanceCounter() noexcept {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

long long performanceFrequency() noexcept {
    return 1000000000LL;
}

bool debuggerPresent() noexcept {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) {
        return false;
    }
    bool traced = false;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            traced = std::atoi(line + 10) != 0;
            break;
        }
    }
    std::fclose(status);
    return traced;
}

void debuggerOutput(const char* text) noexcept {
    std::fputs(text, stderr);
}

// Text mode is the only mode here. The descriptor is not inherited by programs the process
// starts.
FileHandle openTruncated(const char* path) noexcept {
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return fd < 0 ? kNoFile : fd;
}

bool writeAll(FileHandle file, const char* data, std::size_t size) noexcept {
    while (size > 0) {
        const ssize_t written = write(file, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

void closeFile(FileHandle file) noexcept {
    if (file != kNoFile)
        close(file);
}

FileHandle openAppending(const char* path) noexcept {
    const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    return fd < 0 ? kNoFile : fd;
}

std::uint64_t fileSize(FileHandle file) noexcept {
    struct stat status;
    return fstat(file, &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
}

bool renameFile(const char* from, const char* to) noexcept {
    return std::rename(from, to) == 0;
}

void removeFile(const char* path) noexcept {
    std::remove(path);
}

long long currentTime() noexcept {
    return static_cast<long long>(std::time(nullptr));
}

bool localTime(long long seconds, std::tm& out) noexcept {
    const std::time_t t = static_cast<std::time_t>(seconds);
    return localtime_r(&t, &out) != nullptr;
}

std::uint32_t currentThreadId() noexcept {
    return static_cast<std::uint32_t>(gettid());
}

void callInChildAfterFork(void (*handler)()) noexcept {
    pthread_atfork(nullptr, nullptr, handler);
}

} // namespace platform
} // namespace VOR
