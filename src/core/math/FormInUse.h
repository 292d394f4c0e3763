// Which instruction-set form of a family of math routines runs (internal). The half conversions
// and the batch vector routines each keep one: the fastest form the machine supports, chosen at
// first use, or the one a test forced.
#pragma once

#include <atomic>

namespace VOR {
namespace detail {

/// The index of the form in use in the family's constant table of forms. Constant-initialized,
/// so that no code runs at load time; the table is constant, so relaxed accesses are enough.
class FormInUse {
public:
    /// The form in use: at the first call `best()`, unless another thread has chosen or forced
    /// a form meanwhile, which then stays.
    template <class Best>
    int get(Best best) {
        int index = index_.load(std::memory_order_relaxed);
        if (index == kUnchosen) {
            const int chosen = best();
            return index_.compare_exchange_strong(index, chosen, std::memory_order_relaxed) ? chosen
                                                                                            : index;
        }
        return index;
    }

    /// Makes every later get(), on every thread, answer `index`.
    void force(int index) { index_.store(index, std::memory_order_relaxed); }

private:
    static constexpr int kUnchosen = -1;
    std::atomic<int> index_{kUnchosen};
};

} // namespace detail
} // namespace VOR
