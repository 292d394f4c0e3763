// Machine code of the processor the tests run on, for the tests of executable memory: a
// function that returns a constant.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vor {
namespace test {

/// The bytes writeReturnConstant writes; 0 on a processor whose code is not known here.
#if defined(__x86_64__) || defined(_M_X64)
constexpr std::size_t kReturnConstantSize = 6;
#elif defined(__aarch64__)
constexpr std::size_t kReturnConstantSize = 12;
#else
constexpr std::size_t kReturnConstantSize = 0;
#endif

/// Writes at `code` a function `std::uint32_t f()` that returns `value`. Before it runs, the
/// instruction cache must be told (VOR_private::executableFlush).
inline void writeReturnConstant(unsigned char* code, std::uint32_t value) {
#if defined(__x86_64__) || defined(_M_X64)
    code[0] = 0xb8; // mov eax, imm32
    std::memcpy(code + 1, &value, sizeof value);
    code[5] = 0xc3; // ret
#elif defined(__aarch64__)
    const std::uint32_t instructions[] = {
        0x52800000u | ((value & 0xffffu) << 5), // movz w0, #low
        0x72a00000u | ((value >> 16) << 5),     // movk w0, #high, lsl #16
        0xd65f03c0u,                            // ret
    };
    std::memcpy(code, instructions, sizeof instructions);
#else
    static_cast<void>(code);
    static_cast<void>(value);
#endif
}

/// Calls the function at `code`.
inline std::uint32_t callReturnConstant(const unsigned char* code) {
    std::uint32_t (*function)();
    std::memcpy(&function, &code, sizeof function);
    return function();
}

} // namespace test
} // namespace vor
