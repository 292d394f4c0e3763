// POSIX (Linux) implementation of the platform layer: futexes, pthreads, mmap, clock_gettime,
// /proc/self/status, open/writev/close with signal masks, stat/unlink/rename, record
// locks and shared file mappings, localtime_r, gettid
// and sched_getaffinity.
#include "core/platform/Platform.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <stdio_ext.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace VOR {
namespace platform {

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
                  std::atomic<std::uint32_t>::is_always_lock_free,
              "a futex is a plain 32-bit word");

namespace {
long futex(const std::atomic<std::uint32_t>& word, int operation, std::uint32_t value) {
    return syscall(SYS_futex, reinterpret_cast<const std::uint32_t*>(&word), operation, value,
                   nullptr, nullptr, 0);
}
} // namespace

void waitWhileEqual(const std::atomic<std::uint32_t>& word, std::uint32_t value) noexcept {
    futex(word, FUTEX_WAIT_PRIVATE, value);
}

void wakeOneWaiter(std::atomic<std::uint32_t>& word) noexcept {
    futex(word, FUTEX_WAKE_PRIVATE, 1);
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
// starts. O_APPEND makes each write land at the end of the file.
FileHandle openForAppending(const char* path, bool truncate) noexcept {
    const int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (truncate ? O_TRUNC : 0);
    int fd;
    do
        fd = open(path, flags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return kNoFile;
    return {fd, descriptorIsPipe(fd)};
}

namespace {

// Each call takes as many runs as a writev can; a partial write goes on where it stopped.
bool writeRetrying(int fd, const TextRun* runs, std::size_t count) noexcept {
    constexpr std::size_t kRunsPerCall = 16;
    iovec pieces[kRunsPerCall];
    std::size_t first = 0;
    std::size_t filled = 0;
    std::size_t next = 0; // the first run not yet in `pieces`
    for (;;) {
        while (first < filled && pieces[first].iov_len == 0)
            ++first;
        if (first == filled) {
            if (next == count)
                return true;
            for (first = 0, filled = 0; filled < kRunsPerCall && next < count; ++filled, ++next)
                pieces[filled] = {const_cast<char*>(runs[next].pData), runs[next].nSize};
            continue;
        }
        // One run goes by write(), which costs less than writev() of one piece.
        ssize_t written = filled - first == 1
                              ? write(fd, pieces[first].iov_base, pieces[first].iov_len)
                              : writev(fd, pieces + first, static_cast<int>(filled - first));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        for (; written > 0; ++first) {
            const std::size_t done =
                std::min(static_cast<std::size_t>(written), pieces[first].iov_len);
            pieces[first].iov_base = static_cast<char*>(pieces[first].iov_base) + done;
            pieces[first].iov_len -= done;
            written -= static_cast<ssize_t>(done);
            if (pieces[first].iov_len > 0)
                break;
        }
    }
}

struct WriteRuns {
    int fd;
    const TextRun* runs;
    std::size_t count;
    static bool run(void* context) {
        const WriteRuns& write = *static_cast<const WriteRuns*>(context);
        return writeRetrying(write.fd, write.runs, write.count);
    }
};

} // namespace

// Only a pipe or a socket can raise SIGPIPE: writes to other files take no extra system call.
bool writeAll(FileHandle file, const TextRun* runs, std::size_t count) noexcept {
    WriteRuns write = {file.nDescriptor, runs, count};
    return file.bPipe ? callWithoutSigpipe(&WriteRuns::run, &write)
                      : writeRetrying(file.nDescriptor, runs, count);
}

bool descriptorIsPipe(int fd) noexcept {
    struct stat info;
    return fstat(fd, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode));
}

// A write into a pipe without a reader raises SIGPIPE, which ends the process unless the host
// handles it. So SIGPIPE is blocked around the call, and one the call raised is taken away
// before the mask is restored. Such a write fails, so a call that succeeded raised none: it costs
// the two changes of the mask and nothing more. A SIGPIPE that was already pending came from
// elsewhere and is left for the host; one can be pending only where the thread blocked it
// itself, and then the mask needs no restoring either.
bool callWithoutSigpipe(bool (*call)(void*), void* context) noexcept {
    sigset_t sigpipe;
    sigemptyset(&sigpipe);
    sigaddset(&sigpipe, SIGPIPE);
    sigset_t previousMask;
    pthread_sigmask(SIG_BLOCK, &sigpipe, &previousMask);
    const bool blockedBefore = sigismember(&previousMask, SIGPIPE) == 1;
    const auto sigpipePending = [] {
        sigset_t pending;
        return sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    };
    const bool pendingBefore = blockedBefore && sigpipePending();
    const bool done = call(context);
    if (!done && !pendingBefore && sigpipePending()) {
        const timespec noWait = {0, 0};
        while (sigtimedwait(&sigpipe, nullptr, &noWait) < 0 && errno == EINTR) {
        }
    }
    if (!blockedBefore)
        pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    return done;
}

bool holdsUnflushedText(std::FILE* file) noexcept {
    return __fpending(file) != 0;
}

void reserveStandardDescriptors() noexcept {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        // The lowest free number is this one: open takes it.
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd)
            close(opened);
    }
}

void closeFile(FileHandle file) noexcept {
    if (file != kNoFile)
        close(file.nDescriptor);
}

std::uint64_t fileSize(FileHandle file) noexcept {
    struct stat status;
    return fstat(file.nDescriptor, &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
}

bool renameFile(const char* from, const char* to) noexcept {
    return std::rename(from, to) == 0;
}

bool removeFile(const char* path) noexcept {
    return unlink(path) == 0;
}

PathKind pathKind(const char* path) noexcept {
    struct stat info;
    if (stat(path, &info) == 0)
        return S_ISREG(info.st_mode) ? PathKind::file : PathKind::other;
    return errno == ENOENT ? PathKind::missing : PathKind::other;
}

bool endsInsideALine(const char* path) noexcept {
    int fd;
    do
        fd = open(path, O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    struct stat info;
    char last = '\n';
    if (fstat(fd, &info) == 0 && info.st_size > 0) {
        while (pread(fd, &last, 1, info.st_size - 1) < 0 && errno == EINTR) {
        }
    }
    close(fd);
    return last != '\n';
}

// The hold is a record lock over the whole file: the system lets go of it when the process ends,
// however it ends, before the process counts as ended (a flock() lock lives on with the
// mapping, which the system may tear down later).
MappedFile mapFile(const char* path, std::size_t size, const char* like) noexcept {
    struct stat info;
    const mode_t mode = like && stat(like, &info) == 0 ? (info.st_mode & 07777) : 0666;
    int fd;
    do
        fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return {};
    MappedFile mapped;
    mapped.nFile = fd;
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (fcntl(fd, F_SETLK, &whole) != 0 || fstat(fd, &info) != 0) {
        unmapFile(mapped);
        return {};
    }
    if (like && info.st_uid == geteuid())
        fchmod(fd, mode); // the mode asked at creation was narrowed by the umask
    if (size == 0)
        size = static_cast<std::size_t>(info.st_size);
    else if (static_cast<std::size_t>(info.st_size) != size &&
             ftruncate(fd, static_cast<off_t>(size)) != 0)
        size = 0;
    void* data =
        size > 0 ? mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    if (data == MAP_FAILED) {
        unmapFile(mapped);
        return {};
    }
    mapped.pData = data;
    mapped.nSize = size;
    return mapped;
}

void unmapFile(MappedFile& file) noexcept {
    if (file.pData)
        munmap(file.pData, file.nSize);
    if (file.nFile >= 0)
        close(static_cast<int>(file.nFile));
    file = MappedFile();
}

bool fileIdentity(const char* path, FileId& id) noexcept {
    struct stat info;
    if (stat(path, &info) != 0)
        return false;
    id = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
    return true;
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

void callAroundFork(void (*prepare)(), void (*parent)(), void (*child)()) noexcept {
    pthread_atfork(prepare, parent, child);
}

} // namespace platform
} // namespace VOR
