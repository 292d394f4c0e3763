// Win32 implementation of the platform layer: WaitOnAddress, VirtualAlloc,
// QueryPerformanceCounter, the debugger API, CreateFileA and the file information calls with
// the CRT's low-level file functions, its 64-bit time functions, GetCurrentThreadId and
// FlushInstructionCache.
#include "core/platform/Platform.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <time.h>

#include <atomic>
#include <cstring>

namespace VOR {
namespace platform {

void waitWhileEqual(const std::atomic<std::uint32_t>& word, std::uint32_t value) noexcept {
    WaitOnAddress(const_cast<std::atomic<std::uint32_t>*>(&word), &value, sizeof value, INFINITE);
}

void wakeOneWaiter(std::atomic<std::uint32_t>& word) noexcept {
    WakeByAddressSingle(&word);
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

// Only the right to append makes the system put each write at the end of the file, whatever
// other handles write meanwhile; the CRT's own _O_APPEND merely seeks there first. That right
// cannot empty the file, so emptying takes an open of its own. The CRT's descriptor only
// holds the handle (writeAll writes text mode itself). Both opens share the file for reading
// and writing.
FileHandle openForAppending(const char* path, bool truncate) noexcept {
    constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
    if (truncate) {
        const HANDLE emptied = CreateFileA(path, GENERIC_WRITE, kShare, nullptr, CREATE_ALWAYS,
                                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (emptied == INVALID_HANDLE_VALUE)
            return kNoFile;
        CloseHandle(emptied);
    }
    const HANDLE file = CreateFileA(path, FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                    kShare, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return kNoFile;
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(file);
        return kNoFile;
    }
    return {fd, false};
}

namespace {

bool writeWhole(HANDLE file, const char* data, std::size_t size) noexcept {
    constexpr std::size_t kLargestWrite = 1u << 30;
    while (size > 0) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(size < kLargestWrite ? size : kLargestWrite);
        if (!WriteFile(file, data, chunk, &written, nullptr) || written == 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

} // namespace

// The CRT's text mode splits one write into system calls at the size of its own buffer, so a
// write of another handle could land inside a line. So line feeds become CR LF here, and each
// system call carries whole lines; only a line longer than the buffer takes more than one.
bool writeAll(FileHandle file, const TextRun* runs, std::size_t count) noexcept {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.nDescriptor));
    char buffer[16384];
    std::size_t used = 0;
    std::size_t wholeLines = 0; // bytes of the buffer up to its last line end
    for (const TextRun* run = runs; run != runs + count; ++run) {
        for (std::size_t at = 0; at < run->nSize; ++at) {
            if (used + 2 > sizeof buffer) {
                const std::size_t out = wholeLines > 0 ? wholeLines : used;
                if (!writeWhole(handle, buffer, out))
                    return false;
                std::memmove(buffer, buffer + out, used - out);
                used -= out;
                wholeLines = 0;
            }
            if (run->pData[at] == '\n') {
                buffer[used++] = '\r';
                buffer[used++] = '\n';
                wholeLines = used;
            } else {
                buffer[used++] = run->pData[at];
            }
        }
    }
    return writeWhole(handle, buffer, used);
}

bool descriptorIsPipe(int) noexcept {
    return false;
}

bool callWithoutSigpipe(bool (*call)(void*), void* context) noexcept {
    return call(context);
}

bool holdsUnflushedText(std::FILE*) noexcept {
    return true;
}

void reserveStandardDescriptors() noexcept {}

void closeFile(FileHandle file) noexcept {
    if (file != kNoFile)
        _close(file.nDescriptor);
}

std::uint64_t fileSize(FileHandle file) noexcept {
    LARGE_INTEGER size;
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.nDescriptor));
    return GetFileSizeEx(handle, &size) ? static_cast<std::uint64_t>(size.QuadPart) : 0;
}

bool renameFile(const char* from, const char* to) noexcept {
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0;
}

bool removeFile(const char* path) noexcept {
    return DeleteFileA(path) != 0; // refuses folders
}

PathKind pathKind(const char* path) noexcept {
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? PathKind::missing
                                                                              : PathKind::other;
    }
    return attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE) ? PathKind::other
                                                                           : PathKind::file;
}

namespace {

// An open that takes nothing from the log's own handles: they share reading and writing.
HANDLE openShared(const char* path, DWORD access) noexcept {
    return CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

} // namespace

bool endsInsideALine(const char* path) noexcept {
    const HANDLE file = openShared(path, GENERIC_READ);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size;
    char last = '\n';
    DWORD read = 0;
    if (GetFileSizeEx(file, &size) && size.QuadPart > 0) {
        LARGE_INTEGER at;
        at.QuadPart = size.QuadPart - 1;
        if (SetFilePointerEx(file, at, nullptr, FILE_BEGIN))
            ReadFile(file, &last, 1, &read, nullptr);
    }
    CloseHandle(file);
    return last != '\n';
}

// The hold is the file's sharing: while this handle is open no other may open the file. The
// system closes it when the process ends, however it ends, and writes the mapped pages out.
MappedFile mapFile(const char* path, std::size_t size, const char*) noexcept {
    const HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    MappedFile mapped;
    mapped.nFile = reinterpret_cast<std::intptr_t>(file);
    LARGE_INTEGER current;
    if (!GetFileSizeEx(file, &current)) {
        unmapFile(mapped);
        return {};
    }
    if (size == 0)
        size = static_cast<std::size_t>(current.QuadPart);
    const std::uint64_t wide = size;
    // A mapping larger than the file makes the file that large; a smaller one leaves it longer.
    const HANDLE mapping =
        size > 0 ? CreateFileMappingA(file, nullptr, PAGE_READWRITE, static_cast<DWORD>(wide >> 32),
                                      static_cast<DWORD>(wide), nullptr)
                 : nullptr;
    if (mapping == nullptr) {
        unmapFile(mapped);
        return {};
    }
    mapped.nMapping = reinterpret_cast<std::intptr_t>(mapping);
    mapped.pData = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, size);
    if (mapped.pData == nullptr) {
        unmapFile(mapped);
        return {};
    }
    mapped.nSize = size;
    return mapped;
}

void unmapFile(MappedFile& file) noexcept {
    if (file.pData)
        UnmapViewOfFile(file.pData);
    if (file.nMapping != -1)
        CloseHandle(reinterpret_cast<HANDLE>(file.nMapping));
    if (file.nFile != -1)
        CloseHandle(reinterpret_cast<HANDLE>(file.nFile));
    file = MappedFile();
}

bool fileIdentity(const char* path, FileId& id) noexcept {
    const HANDLE file = openShared(path, 0);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    if (known)
        id = {info.dwVolumeSerialNumber,
              (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    return known;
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

void callAroundFork(void (*)(), void (*)(), void (*)()) noexcept {}

} // namespace platform
} // namespace VOR
