// The x86-64 extensions the operating system reports for this machine, read apart from the
// library's own CPUID reading: every form of a routine gives the same results, so only such a
// comparison shows a misread processor.
#pragma once

#if defined(__x86_64__)

#ifdef __linux__
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#endif

namespace vor {
namespace test {

/// Extensions that programs may use: the processor has them and the system saves their
/// register state.
struct ReportedFeatures {
    bool avx2;
    bool f16c;
};

inline ReportedFeatures reportedFeatures() {
#ifdef __linux__
    // The kernel leaves out of the flags the features whose register state it does not save.
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);) {
        if (line.compare(0, 5, "flags") != 0)
            continue;
        std::istringstream flags(line.substr(line.find(':') + 1));
        const std::set<std::string> names{std::istream_iterator<std::string>(flags), {}};
        return {names.count("avx2") != 0, names.count("f16c") != 0};
    }
    ADD_FAILURE() << "no flags in /proc/cpuinfo";
    return {false, false};
#else
    // GCC's own reading of the processor, which asks for the saved register state as well.
    __builtin_cpu_init();
    return {__builtin_cpu_supports("avx2") != 0, __builtin_cpu_supports("f16c") != 0};
#endif
}

} // namespace test
} // namespace vor

#endif
