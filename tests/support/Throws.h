// The one way the tests expect a library failure: the exception class, the source file that
// raised it and its message. A check's message is the text of its condition, so the tests pin
// it exactly.
#pragma once

#include <vor/core/exceptions/ExceptionBase.h>

#include <gtest/gtest.h>

#include <exception>
#include <string>

namespace vor {
namespace test {

/// Succeeds when `action` throws an `Exception` (or a class derived from it) raised in `file`
/// with `message`; the failure says what was thrown instead. Works with any exception class that
/// has `file()` and `message()`, and outside a test as well (it only builds a result):
///
///     EXPECT_TRUE(throws<VOR::InternalException>([] { LogManager::instance(); },
///                                                "core/logging/LogManager.cpp", "pLogManager_"));
template <class Exception, class Action>
::testing::AssertionResult throws(Action&& action, const std::string& file,
                                  const std::string& message) {
    try {
        action();
    } catch (const Exception& e) {
        if (e.file() != file)
            return ::testing::AssertionFailure() << "raised in " << e.file() << ", not in " << file;
        if (e.message() != message)
            return ::testing::AssertionFailure()
                   << "message \"" << e.message() << "\", not \"" << message << "\"";
        return ::testing::AssertionSuccess();
    } catch (const VOR::ExceptionBase& e) {
        return ::testing::AssertionFailure() << "another class thrown: " << e;
    } catch (const std::exception& e) {
        return ::testing::AssertionFailure() << "another exception thrown: " << e.what();
    }
    return ::testing::AssertionFailure() << "nothing thrown, expected \"" << message << "\"";
}

} // namespace test
} // namespace vor
