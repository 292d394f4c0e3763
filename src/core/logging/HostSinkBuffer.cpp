#include "core/logging/HostSinkBuffer.h"

#include <new>

namespace VOR {
namespace Logging {

LogSink::~LogSink() = default;

void HostSinkBuffer::deliver() noexcept {
    if (bDelivering_ || pending_.empty())
        return;
    bDelivering_ = true;
    delivering_.swap(pending_);
    try {
        sink_.write(delivering_.data(), delivering_.size());
    } catch (...) {
        // The host's failure stays with the host: the statement that logged goes on.
    }
    delivering_.clear();
    bDelivering_ = false;
}

HostSinkBuffer::int_type HostSinkBuffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    const char_type text = traits_type::to_char_type(c);
    return xsputn(&text, 1) == 1 ? c : traits_type::eof();
}

std::streamsize HostSinkBuffer::xsputn(const char_type* text, std::streamsize count) {
    try {
        pending_.insert(pending_.end(), text, text + count);
    } catch (const std::bad_alloc&) {
        return 0; // dropped; the stream's state is cleared at the next delivery
    }
    return count;
}

} // namespace Logging
} // namespace VOR
