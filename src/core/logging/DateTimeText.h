// The local date-time text of log line prefixes (internal).
#pragma once

#include <charconv>
#include <cstddef>
#include <ctime>

namespace VOR {
namespace Logging {

/// Room for any date-time text, its terminating zero included.
constexpr std::size_t kDateTimeTextCapacity = 32;
using DateTimeText = char[kDateTimeTextCapacity];

/// Writes `local` as year/mm/dd hh:mm:ss (the year without leading zeros, every other field
/// zero-padded to two digits) and a terminating zero; returns the length.
inline std::size_t formatDateTime(const std::tm& local, DateTimeText& out) {
    char* p = out;
    char* const end = out + kDateTimeTextCapacity - 1;
    const auto number = [&](int value, bool padded) {
        if (padded && value >= 0 && value < 10)
            *p++ = '0';
        p = std::to_chars(p, end, value).ptr;
    };
    number(local.tm_year + 1900, false);
    *p++ = '/';
    number(local.tm_mon + 1, true);
    *p++ = '/';
    number(local.tm_mday, true);
    *p++ = ' ';
    number(local.tm_hour, true);
    *p++ = ':';
    number(local.tm_min, true);
    *p++ = ':';
    number(local.tm_sec, true);
    *p = '\0';
    return static_cast<std::size_t>(p - out);
}

} // namespace Logging
} // namespace VOR
