#include "Environment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vor {
namespace test {

void setEnv(const std::string& name, const std::string& value) {
#ifdef _WIN32
    ASSERT_EQ(_putenv_s(name.c_str(), value.c_str()), 0);
#else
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

} // namespace test
} // namespace vor
