// Running one piece of work on several threads at once, the way every thread test starts its
// threads and waits for them.
#pragma once

#include <thread>
#include <vector>

namespace vor {
namespace test {

/// Runs `work(thread)` on `count` threads at once, with `thread` from 0 to count - 1, and
/// returns when every one has finished. Each thread gets its own copy of `work`.
template <class Work>
void onThreads(int count, Work work) {
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(count));
    for (int thread = 0; thread < count; ++thread)
        threads.emplace_back(work, thread);
    for (std::thread& thread : threads)
        thread.join();
}

} // namespace test
} // namespace vor
