#include "core/logging/DateTimeText.h"

#include "core/platform/Platform.h"

#include <atomic>
#include <cstdint>
#include <cstring>

namespace VOR {
namespace Logging {
namespace {

constexpr std::size_t kTextWords = kDateTimeTextCapacity / sizeof(std::uint64_t);

// The last converted second and its text, published as a sequence lock: the sequence is odd
// while a writer updates the fields, and a reader that saw it change retries by converting on
// its own. Every field is atomic, so readers and writers never race on plain memory.
struct DateTimeCache {
    std::atomic<unsigned> sequence;
    std::atomic<long long> second;
    std::atomic<std::size_t> length; // 0: nothing cached yet
    std::atomic<std::uint64_t> text[kTextWords];
};

DateTimeCache cache; // zero-initialized, no constructor runs at load

// The cached text of `now` and its length, or 0 when the cache holds another second.
std::size_t readCache(long long now, DateTimeText& out) {
    const unsigned before = cache.sequence.load(std::memory_order_acquire);
    if ((before & 1u) != 0 || cache.second.load(std::memory_order_relaxed) != now)
        return 0;
    std::uint64_t words[kTextWords];
    for (std::size_t i = 0; i < kTextWords; ++i)
        words[i] = cache.text[i].load(std::memory_order_relaxed);
    const std::size_t length = cache.length.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (length == 0 || cache.sequence.load(std::memory_order_relaxed) != before)
        return 0;
    std::memcpy(out, words, sizeof words);
    return length;
}

void publish(long long now, const DateTimeText& text, std::size_t length) {
    unsigned sequence = cache.sequence.load(std::memory_order_relaxed);
    // Another writer is busy: leave the cache to it.
    if ((sequence & 1u) != 0 ||
        !cache.sequence.compare_exchange_strong(sequence, sequence + 1, std::memory_order_relaxed))
        return;
    std::atomic_thread_fence(std::memory_order_release);
    std::uint64_t words[kTextWords] = {};
    std::memcpy(words, text, length + 1);
    cache.second.store(now, std::memory_order_relaxed);
    cache.length.store(length, std::memory_order_relaxed);
    for (std::size_t i = 0; i < kTextWords; ++i)
        cache.text[i].store(words[i], std::memory_order_relaxed);
    cache.sequence.store(sequence + 2, std::memory_order_release);
}

} // namespace

std::size_t currentDateTimeText(DateTimeText& out) noexcept {
    const long long now = platform::currentTime();
    if (const std::size_t cached = readCache(now, out))
        return cached;
    std::tm local{};
    if (!platform::localTime(now, local)) {
        out[0] = '\0';
        return 0;
    }
    const std::size_t length = formatDateTime(local, out);
    publish(now, out, length);
    return length;
}

} // namespace Logging
} // namespace VOR
