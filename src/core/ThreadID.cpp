#include <vor/core/ThreadID.h>

#include "core/CurrentThread.h"
#include "core/platform/Platform.h"

#include <charconv>

namespace VOR {

namespace {
// No thread of a process has the id 0, so 0 marks a record not filled yet.
// The library is built with -ftls-model=initial-exec, which reads this with one instruction but
// takes the storage from the small static TLS reserve the loader keeps for libraries: a library
// loaded with dlopen fails to load once its thread-local data does not fit there. So the
// library's thread-local data stays a few bytes.
static_assert(sizeof(CurrentThread) <= 16, "thread-local data must stay a few bytes");
thread_local CurrentThread tCurrentThread = {0, 0, {}};

// The thread that forks goes on in the child under an id of its own, so its record must be
// filled again there.
void forgetForkingThread() {
    tCurrentThread.nId = 0;
}
} // namespace

const CurrentThread& currentThread() noexcept {
    CurrentThread& self = tCurrentThread;
    if (self.nId == 0) {
        // Registered at the first fill, not at load: no record can be stale before it.
        static const bool bForgetInForkChild =
            (platform::callAroundFork(nullptr, nullptr, &forgetForkingThread), true);
        static_cast<void>(bForgetInForkChild);
        const std::uint32_t id = platform::currentThreadId();
        const std::to_chars_result end =
            std::to_chars(self.aText, self.aText + sizeof self.aText, id);
        self.nTextLength = static_cast<unsigned char>(end.ptr - self.aText);
        self.nId = id;
    }
    return self;
}

ThreadID::ThreadID() : nId_(currentThread().nId) {}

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
