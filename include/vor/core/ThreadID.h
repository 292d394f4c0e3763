/// @file
/// The identity of a thread, usable as a key of ordered containers.
#pragma once

#include <vor/core/Export.h>
#include <vor/core/memory/VORAllocator.h>

#include <cstdint>

namespace VOR {

/// A thread's identity: the operating system's thread id, 0 for no thread.
class VOR_CORE_API ThreadID {
public:
    /// Tag that selects the value 0, no thread.
    struct no_such_thread {};

    /// @name Construction
    ///@{

    /// The identity of the calling thread.
    ThreadID();
    /// No thread (0).
    ThreadID(no_such_thread) noexcept : nId_(0) {}
    /// A thread id obtained elsewhere, e.g. read back from a log.
    explicit ThreadID(std::uint32_t id) noexcept : nId_(id) {}
    /// Copies the id.
    ThreadID(const ThreadID& other) noexcept = default;
    /// Copies the id.
    ThreadID& operator=(const ThreadID& other) noexcept = default;
    ///@}

    /// The id in unsigned decimal digits ("0" for no thread).
    String asString() const;

private:
    friend bool operator==(const ThreadID& a, const ThreadID& b);
    friend bool operator<(const ThreadID& a, const ThreadID& b);

    std::uint32_t nId_;
};

/// @name Comparisons
///@{

/// The same thread.
VOR_CORE_API bool operator==(const ThreadID& a, const ThreadID& b);
/// Unsigned order of the ids.
VOR_CORE_API bool operator<(const ThreadID& a, const ThreadID& b);
///@}

} // namespace VOR
