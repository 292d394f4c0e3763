// The text a value writes to a stream.
#pragma once

#include <sstream>
#include <string>

namespace vor {
namespace test {

/// The text form of any value, with default stream settings.
template <class T>
std::string textOf(const T& value) {
    std::ostringstream os;
    os << value;
    return os.str();
}

} // namespace test
} // namespace vor
