// Checks shared by the coordinate-space tests.
#pragma once

#include <vor/core/exceptions/InternalException.h>
#include <vor/core/exceptions/LogicalException.h>
#include <vor/core/exceptions/ParameterException.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace vor {
namespace test {

/// Units that raise the coordinate-space failures.
constexpr const char* kWorldUnit = "core/coordinate_space/ExtentInWorldSpace";
constexpr const char* kPixelUnit = "core/coordinate_space/ExtentInPixelSpace";
constexpr const char* kUtilsUnit = "core/coordinate_space/CoordinateSpaceUtils";

/// Succeeds when `f` throws exactly an `Exception` raised in `unit` (its header or source) with
/// `message`.
template <class Exception, class F>
::testing::AssertionResult failsWith(F&& f, const char* unit, const char* message) {
    try {
        f();
    } catch (const VOR::LogicalException& e) {
        const std::string file = e.file();
        if (dynamic_cast<const Exception*>(&e) == nullptr)
            return ::testing::AssertionFailure() << "wrong class: " << e;
        if (file != std::string(unit) + ".h" && file != std::string(unit) + ".cpp")
            return ::testing::AssertionFailure() << "raised in " << file << ", not in " << unit;
        if (std::string(e.message()) != message)
            return ::testing::AssertionFailure() << "message \"" << e.message() << "\"";
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "nothing thrown, expected \"" << message << "\"";
}

/// The text form of any value, with default stream settings.
template <class T>
std::string textOf(const T& value) {
    std::ostringstream os;
    os << value;
    return os.str();
}

} // namespace test
} // namespace vor
