// Environment variables of the test process, set before the library reads them, and the
// system it runs on.
#pragma once

#include <string>

namespace vor {
namespace test {

/// Sets an environment variable of this process (setenv / _putenv_s).
void setEnv(const std::string& name, const std::string& value);
/// Removes an environment variable of this process.
void unsetEnv(const std::string& name);

/// Whether this Windows test binary runs under Wine rather than on Windows itself.
bool underWine();

} // namespace test
} // namespace vor
