// The library's debug checks of its own invariants (internal).
#pragma once

#include <cstdio>
#include <cstdlib>

/// VOR_ASSERT(cond) checks a rule the library's own code keeps (a bound between counters, a
/// lock phase), never the input of a caller: those are checked with VOR_CHECK_PARAMETER.
///
/// In builds with VOR_ASSERTIONS (the build sets it for Debug and for the sanitizer
/// configurations) a false `cond` writes "file:line: assertion failed: cond" to standard error
/// and aborts. Elsewhere `cond` is compiled but never evaluated, so a check costs nothing in a
/// release build and cannot go stale unnoticed. The failure path allocates nothing and takes no
/// lock: checks may stand inside allocation hooks and under the library's locks.
#ifdef VOR_ASSERTIONS
#define VOR_ASSERT(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            ::VOR::detail::assertionFailed(__FILE__, __LINE__, #cond);                             \
        }                                                                                          \
    } while (false)

namespace VOR {
namespace detail {
[[noreturn]] inline void assertionFailed(const char* file, int line, const char* condition) {
    std::fprintf(stderr, "%s:%d: assertion failed: %s\n", file, line, condition);
    std::abort();
}
} // namespace detail
} // namespace VOR
#else
#define VOR_ASSERT(cond)                                                                           \
    do {                                                                                           \
        if (false) {                                                                               \
            static_cast<void>(cond);                                                               \
        }                                                                                          \
    } while (false)
#endif
