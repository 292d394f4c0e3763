// A stream buffer that collects text in memory, for the sinks that hand a locker's text on in
// one piece and for the statements that format their text before they take a stream's lock
// (internal).
#pragma once

#include <vor/core/memory/VORAllocator.h>

#include <cstddef>
#include <cstring>
#include <streambuf>
#include <string_view>

namespace VOR {
namespace Logging {

/// Collects text in a put area that grows as needed; writing into it is a copy into memory, with
/// a virtual call only when the area is full. Two storages take turns: take() hands out the text
/// collected so far and goes on in the other storage, so that the text taken stays valid while
/// new text is collected, until the next take(). Text that cannot get memory is refused.
class GatheringBuffer final : public std::streambuf {
public:
    GatheringBuffer() = default;
    GatheringBuffer(const GatheringBuffer&) = delete;
    GatheringBuffer& operator=(const GatheringBuffer&) = delete;

    /// The number of characters collected.
    std::size_t size() const noexcept { return static_cast<std::size_t>(pptr() - pbase()); }
    /// The text collected from `start` on.
    std::string_view textFrom(std::size_t start) const noexcept {
        return {pbase() + start, size() - start};
    }
    /// Appends `count` characters; fewer (none) when there is no memory for them.
    std::streamsize append(const char* text, std::streamsize count) {
        if (count > 0 && epptr() - pptr() >= count) {
            std::memcpy(pptr(), text, static_cast<std::size_t>(count));
            pbump(static_cast<int>(count));
            return count;
        }
        return xsputn(text, count);
    }
    /// Drops the text from `start` on.
    void truncate(std::size_t start) noexcept { pbump(-static_cast<int>(size() - start)); }
    /// The text collected so far, valid until the next take(); collecting starts again empty.
    std::string_view take() noexcept;
    /// Frees the storage when it has grown beyond `limit` bytes and holds no text.
    void trim(std::size_t limit) noexcept;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char_type* text, std::streamsize count) override;

private:
    /// Grows the storage for `more` characters after the text, which the put area has no room
    /// for; false when there is no memory.
    bool reserve(std::size_t more) noexcept;

    Vector<char> storage_[2];
    int nCurrent_ = 0; ///< the storage being collected into
};

} // namespace Logging
} // namespace VOR
