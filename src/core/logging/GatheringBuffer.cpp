/*
 * Gathers written characters in the current vector, whose whole size is the put area; the text's
 * length is known only from the put pointer. Both write paths grow the vector through reserve(),
 * and take() and trim() must set the area anew whenever they change storage.
 */
#include "core/logging/GatheringBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace VOR {
namespace Logging {
namespace {

constexpr std::size_t kFirstSize = 256;

} // namespace

std::string_view GatheringBuffer::take() noexcept {
    const std::string_view text(pbase(), size());
    nCurrent_ = 1 - nCurrent_;
    Vector<char>& next = storage_[nCurrent_];
    // The other vector keeps its size, so its old text is overwritten without allocating.
    setp(next.data(), next.data() + next.size());
    return text;
}

void GatheringBuffer::trim(std::size_t limit) noexcept {
    Vector<char>& current = storage_[nCurrent_];
    if (size() == 0 && current.size() > limit) {
        Vector<char>().swap(current);
        setp(nullptr, nullptr);
    }
}

bool GatheringBuffer::reserve(std::size_t more) noexcept {
    Vector<char>& current = storage_[nCurrent_];
    const std::size_t used = size();
    try {
        // With 256 characters in a full 256, 300 more give max(256, 512, 556) = 556.
        current.resize(std::max({kFirstSize, 2 * current.size(), used + more}));
    } catch (const std::bad_alloc&) {
        return false;
    }
    setp(current.data(), current.data() + current.size());
    // setp() put the pointer back to the start; this moves it past the kept text.
    pbump(static_cast<int>(used));
    return true;
}

GatheringBuffer::int_type GatheringBuffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    if (!reserve(1))
        return traits_type::eof();
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize GatheringBuffer::xsputn(const char_type* text, std::streamsize count) {
    if (count <= 0 || (epptr() - pptr() < count && !reserve(static_cast<std::size_t>(count))))
        return 0;
    std::memcpy(pptr(), text, static_cast<std::size_t>(count));
    pbump(static_cast<int>(count));
    return count;
}

} // namespace Logging
} // namespace VOR
