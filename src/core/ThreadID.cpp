#include <vor/core/ThreadID.h>

#include "core/platform/Platform.h"

#include <charconv>

namespace VOR {

ThreadID::ThreadID() : nId_(platform::currentThreadId()) {}

String ThreadID::asString() const {
    char digits[16];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof(digits), nId_);
    return String(digits, end.ptr);
}

bool operator==(const ThreadID& a, const ThreadID& b) {
    return a.nId_ == b.nId_;
}

bool operator<(const ThreadID& a, const ThreadID& b) {
    return a.nId_ < b.nId_;
}

} // namespace VOR
