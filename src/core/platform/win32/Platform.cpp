// Win32 implementation of the platform layer: critical sections, VirtualAlloc,
// QueryPerformanceCounter, the debugger API, the CRT's low-level file functions, its 64-bit time
// functions, GetCurrentThreadId and FlushInstructionCache.
#include "core/platform/Platform.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <time.h>

#include <new>

namespace VOR {
namespace platform {

static_assert(sizeof(CRITICAL_SECTION) <= 64, "RecursiveLock storage too small");

namespace {
CRITICAL_SECTION* nativeSection(unsigned char* storage) {
    return std::launder(reinterpret_cast<CRITICAL_SECTION*>(storage));
}
} // namespace

RecursiveLock::RecursiveLock() noexcept {
    InitializeCriticalSection(new (storage_) CRITICAL_SECTION);
}

RecursiveLock::~RecursiveLock() {
    DeleteCriticalSection(nativeSection(storage_));
}

void RecursiveLock::lock() noexcept {
    EnterCriticalSection(nativeSection(storage_));
}

void RecursiveLock::unlock() noexcept {
    LeaveCriticalSection(nativeSection(storage_));
}

bool RecursiveLock::try_lock() noexcept {
    return TryEnterCriticalSection(nativeSection(storage_)) != 0;
}

void* allocateExecutable(std::size_t size) noexcept {
    return VirtualAlloc(nullptr, size, MEM_COMMIT, PAGE_EXECUTE_READWRITE);
}

void releaseExecutable(void* p) noexcept {
    if (p != nullptr) {
        VirtualFree(p, 0, MEM_RELEASE);
    }
}

void flushInstructionCache(void* p, std::size_t size) noexcept {
    FlushInstructionCache(GetCurrentProcess(), p, size);
}

int availableProcessors() noexcept {
    return 0; // Windows sets NUMBER_OF_PROCESSORS for every process
}

long long performanceCounter() noexcept {
    LARGE_INTEGER value;
    QueryPerformanceCounter(&value);
    return value.QuadPart;
}

long long performanceFrequency() noexcept {
    LARGE_INTEGER value;
    return QueryPerformanceFrequency(&value) ? value.QuadPart : 0;
}

bool debuggerPresent() noexcept {
    return IsDebuggerPresent() != 0;
}

void debuggerOutput(const char* text) noexcept {
    OutputDebugStringA(text);
}

// The CRT's descriptors in text mode write a line feed as CR LF, as a text-mode std::ofstream
// does; _open shares the file for reading and writing.
FileHandle openTruncated(const char* path) noexcept {
    const int fd = _open(path, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_TEXT, _S_IREAD | _S_IWRITE);
    return fd < 0 ? kNoFile : fd;
}

// In text mode _write returns how many of the caller's bytes it wrote, not counting the added
// carriage returns.
bool writeAll(FileHandle file, const char* data, std::size_t size) noexcept {
    constexpr std::size_t kLargestWrite = 1u << 30;
    while (size > 0) {
        const unsigned int chunk =
            static_cast<unsigned int>(size < kLargestWrite ? size : kLargestWrite);
        const int written = _write(file, data, chunk);
        if (written <= 0)
            return false;
        const std::size_t done =
            static_cast<std::size_t>(written) < size ? static_cast<std::size_t>(written) : size;
        data += done;
        size -= done;
    }
    return true;
}

void closeFile(FileHandle file) noexcept {
    if (file != kNoFile)
        _close(file);
}

FileHandle openAppending(const char* path) noexcept {
    const int fd = _open(path, _O_WRONLY | _O_CREAT | _O_APPEND | _O_TEXT, _S_IREAD | _S_IWRITE);
    return fd < 0 ? kNoFile : fd;
}

std::uint64_t fileSize(FileHandle file) noexcept {
    const __int64 size = _filelengthi64(file);
    return size < 0 ? 0 : static_cast<std::uint64_t>(size);
}

bool renameFile(const char* from, const char* to) noexcept {
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0;
}

void removeFile(const char* path) noexcept {
    DeleteFileA(path);
}

long long currentTime() noexcept {
    return static_cast<long long>(_time64(nullptr));
}

bool localTime(long long seconds, std::tm& out) noexcept {
    const __time64_t t = static_cast<__time64_t>(seconds);
    return _localtime64_s(&out, &t) == 0;
}

std::uint32_t currentThreadId() noexcept {
    return static_cast<std::uint32_t>(GetCurrentThreadId());
}

void callInChildAfterFork(void (*)()) noexcept {}

} // namespace platform
} // namespace VOR
