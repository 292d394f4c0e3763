/*
 * Changes environment variables through the platform's own C runtime call and tells Wine from
 * Windows by looking up an export.
 */
#include "Environment.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdlib>

namespace vor {
namespace test {

// A failed assertion returns only from this function; the calling test goes on.
void setEnv(const std::string& name, const std::string& value) {
#ifdef _WIN32
    ASSERT_EQ(_putenv_s(name.c_str(), value.c_str()), 0);
#else
    // The 1 replaces a value that is already set.
    ASSERT_EQ(::setenv(name.c_str(), value.c_str(), 1), 0);
#endif
}

void unsetEnv(const std::string& name) {
#ifdef _WIN32
    ASSERT_EQ(_putenv_s(name.c_str(), ""), 0);
#else
    ASSERT_EQ(::unsetenv(name.c_str()), 0);
#endif
}

// Wine's ntdll exports its version; Windows' does not.
bool underWine() {
#ifdef _WIN32
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

} // namespace test
} // namespace vor
