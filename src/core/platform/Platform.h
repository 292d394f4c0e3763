// The operating-system services the library needs, behind one small interface (internal).
// posix/Platform.cpp and win32/Platform.cpp implement it; no other file of the library
// includes an operating-system header. Nothing here is exported from the library.
#pragma once

#include "core/platform/RecursiveLock.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace VOR {
namespace platform {

/// Fresh committed pages that can be read, written and executed; null for size 0 and when the
/// system has none.
void* allocateExecutable(std::size_t size) noexcept;
/// Releases the whole region that allocateExecutable returned; null is ignored.
void releaseExecutable(void* p) noexcept;

/// The high-resolution monotonic counter and its ticks per second (0: no counter).
long long performanceCounter() noexcept;
long long performanceFrequency() noexcept;

/// Whether a debugger is attached to the process, and text for its output channel.
bool debuggerPresent() noexcept;
void debuggerOutput(const char* text) noexcept;

// Files written by the log streams' file sinks.

/// An open file of openForAppending, or kNoFile.
struct FileHandle {
    int nDescriptor;
    bool bPipe; ///< a pipe or socket, whose reader may leave

    friend constexpr bool operator==(FileHandle a, FileHandle b) {
        return a.nDescriptor == b.nDescriptor;
    }
    friend constexpr bool operator!=(FileHandle a, FileHandle b) { return !(a == b); }
};
constexpr FileHandle kNoFile = {-1, false};

/// Opens `path` for writing in text mode (on Windows a line feed is written as CR LF), creating
/// it when missing and, when `truncate`, emptying it when present. Every write goes to the end
/// of the file, also when other streams or processes write it meanwhile, so that their texts
/// interleave and none overwrites another. Other processes may read and write the file while it
/// is open. An open interrupted by a signal is tried again. kNoFile when it cannot be opened.
FileHandle openForAppending(const char* path, bool truncate) noexcept;
/// Bytes to write.
struct TextRun {
    const char* pData;
    std::size_t nSize;
};

/// Writes all bytes of the `count` runs one after the other, with as few system calls as the
/// system allows, retrying interrupted and partial writes. On POSIX the runs go to a regular
/// file in one call, so that no write of another stream or process lands between them; on
/// Windows each call carries whole lines. False on an error; part of the text may then be
/// written. A pipe whose reader has gone is an error like any other: the process gets no
/// SIGPIPE from it, and the calling thread's signal mask is as it was.
bool writeAll(FileHandle file, const TextRun* runs, std::size_t count) noexcept;
/// Writes one run, as above.
inline bool writeAll(FileHandle file, const char* data, std::size_t size) noexcept {
    const TextRun run = {data, size};
    return writeAll(file, &run, 1);
}
/// Closes the file; kNoFile is ignored.
void closeFile(FileHandle file) noexcept;
/// The size of the open file in bytes (0 when it cannot be had).
std::uint64_t fileSize(FileHandle file) noexcept;
/// Renames the closed file `from` to `to`, replacing a file named `to`. False when it failed.
bool renameFile(const char* from, const char* to) noexcept;
/// Removes the closed file `path`, never a folder. False when it failed.
bool removeFile(const char* path) noexcept;

/// What a name stands for: nothing, a regular file (also through a symbolic link), or something
/// else (a folder, a device, a pipe; or a name that cannot be looked at).
enum class PathKind { missing, file, other };
PathKind pathKind(const char* path) noexcept;
/// Whether the file `path` ends inside a line: it is not empty and its last byte is not a line
/// feed. False when it cannot be read.
bool endsInsideALine(const char* path) noexcept;

/// A file mapped whole into memory, shared with the system's file cache: what is stored in it is
/// in the file when the process ends, however it ends (a fatal signal, SIGKILL,
/// TerminateProcess). One process holds it at a time, until unmapFile() or its end.
struct MappedFile {
    void* pData = nullptr; ///< null: not mapped
    std::size_t nSize = 0;
    std::intptr_t nFile = -1;    ///< the descriptor (POSIX) or handle (Windows) of the file
    std::intptr_t nMapping = -1; ///< the mapping's handle (Windows)
};
/// Opens `path` for reading and writing by this process alone, creating it when missing with
/// the permissions of the file `like` (on Windows those its folder gives), sets its size to
/// `size` bytes (0: keeps its size) and maps it. Not mapped when another process holds the file,
/// when it is empty, or when a step fails.
MappedFile mapFile(const char* path, std::size_t size, const char* like) noexcept;
/// Unmaps and closes the file (not mapped: nothing to do); the data stays in the file.
void unmapFile(MappedFile& file) noexcept;

/// The bytes a line feed takes in a file written by writeAll (text mode).
#ifdef _WIN32
constexpr std::size_t kLineFeedBytes = 2;
#else
constexpr std::size_t kLineFeedBytes = 1;
#endif

/// The identity of a file, the same for every name of it: device and inode on POSIX, volume
/// serial number and file index on Windows.
struct FileId {
    std::uint64_t nVolume;
    std::uint64_t nIndex;

    friend constexpr bool operator==(FileId a, FileId b) {
        return a.nVolume == b.nVolume && a.nIndex == b.nIndex;
    }
};
/// The identity of the existing file `path` into `id`; false when there is no such file.
bool fileIdentity(const char* path, FileId& id) noexcept;

// The standard streams, as the "cout" and "cerr" log sinks write them.

/// Whether descriptor `fd` refers to a pipe or socket, whose reader may leave. Windows: false.
bool descriptorIsPipe(int fd) noexcept;
/// Runs `call(context)` with SIGPIPE kept from the process: a write in it into a pipe whose
/// reader has gone fails instead of ending the process, and the calling thread's signal mask is
/// as it was afterwards. `call` returns false when any of its writes failed (only then is a
/// raised SIGPIPE looked for). Windows, which has no SIGPIPE, just calls. Returns what `call`
/// returns.
bool callWithoutSigpipe(bool (*call)(void*), void* context) noexcept;
/// Whether the C stream `file` holds written text not yet handed to the system, which its next
/// flush writes. Windows, which has no SIGPIPE to guard such a write from, is not asked: true.
bool holdsUnflushedText(std::FILE* file) noexcept;
/// Points each of the standard descriptors 0, 1 and 2 that is closed at the null device, so
/// that a file opened later never takes its number (and the standard stream's text). Windows:
/// nothing, its C runtime does not hand out those numbers.
void reserveStandardDescriptors() noexcept;

/// Seconds since the epoch, and their broken-down local time (false when it cannot be had).
long long currentTime() noexcept;
bool localTime(long long seconds, std::tm& out) noexcept;

/// The operating system's identity of the calling thread.
std::uint32_t currentThreadId() noexcept;
/// Has the handlers called around every later fork() (any of them may be null): `prepare` in
/// the forking thread before the fork, `parent` after it in the parent and `child` in the one
/// thread the child has, so that locks can be held across the fork and state cached per thread
/// dropped in the child. Windows has no fork: this does nothing.
void callAroundFork(void (*prepare)(), void (*parent)(), void (*child)()) noexcept;

/// How many processors the calling thread may run on (Linux: its CPU affinity, normally that of
/// the whole process); 0 where the layer does not ask (Windows, whose environment carries the
/// count in NUMBER_OF_PROCESSORS).
int availableProcessors() noexcept;

/// Makes the processor see machine code just written to [p, p + size) before it runs it:
/// aarch64 fetches instructions through a cache of its own; x86-64 needs nothing.
void flushInstructionCache(void* p, std::size_t size) noexcept;

// The processor: x86/Processor.cpp on x86-64 (CPUID, XGETBV), portable/Processor.cpp elsewhere.

#if defined(__x86_64__) || defined(_M_X64)
/// Runs the processor identification instruction for `leaf`: regs = eax, ebx, ecx, edx.
void cpuid(unsigned leaf, unsigned regs[4]) noexcept;
#endif

/// Whether the processor runs the library's SSE forms: on x86-64 the SSE2 flag of CPUID leaf 1
/// (EDX bit 26), asked on every call; elsewhere always, since those forms are built from the
/// processor's own instructions there.
bool supportsSse2() noexcept;

/// Whether the processor has a counter that runs at one constant rate on every core, in every
/// power state, readable in a few nanoseconds: on x86-64 the time-stamp counter when CPUID
/// reports it invariant (leaf 0x80000007, EDX bit 8); none on other processors.
bool hasInvariantTicks() noexcept;
/// That counter's value; 0 where hasInvariantTicks() is false.
unsigned long long invariantTicks() noexcept;

/// Instruction-set extensions beyond the x86-64 baseline (SSE2) that this process can use:
/// the processor offers them and, for the 256-bit ones, the operating system saves the YMM
/// registers with a thread's state. None on other processors.
struct ProcessorFeatures {
    bool avx2;
    bool f16c;
};
ProcessorFeatures processorFeatures() noexcept;

} // namespace platform
} // namespace VOR
