// Compile-time detection of the operations a math type offers.
#pragma once

#include <type_traits>

namespace vor {
namespace test {

/// Whether Op<T> is a valid expression type, that is whether T offers the operation.
template <template <typename> class Op, typename T, typename = void>
struct Offers : std::false_type {};
template <template <typename> class Op, typename T>
struct Offers<Op, T, std::void_t<Op<T>>> : std::true_type {};

} // namespace test
} // namespace vor
