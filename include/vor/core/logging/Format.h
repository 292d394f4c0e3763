/// @file
/// Format-string statements on the host's {fmt}: VOR_LOG_FORMAT and VOR_LOG_LEVEL_FORMAT.
///
/// @code
/// #include <vor/core/logging/Format.h>
///
/// VOR_LOG_FORMAT(kChannel, "tile {} took {:.1f} ms", tile, ms);
/// VOR_LOG_LEVEL_FORMAT(2, kChannel, "{} of {} tiles", done, total);
/// @endcode
///
/// The library itself does not use {fmt}: only a host that includes this header needs it (on
/// Debian, libfmt-dev; link fmt::fmt or fmt::fmt-header-only). The format string is checked
/// when the host is compiled, as {fmt} checks it; the text goes straight into the statement's
/// buffer. Everything else is as for VOR_LOG and VOR_LOG_LEVEL: one line, nothing evaluated when
/// the channel is off.
#pragma once

#include <vor/core/logging/Log.h>

#include <fmt/format.h>

#include <iterator>
#include <ostream>
#include <tuple>
#include <type_traits>
#include <utility>

namespace VOR {
namespace Logging {

/// A format string and the arguments it formats, held until the statement inserts them.
template <class... Arguments>
struct FormattedText {
    fmt::string_view format;                   ///< checked when the host was compiled
    std::tuple<const Arguments&...> arguments; ///< the statement's arguments
};

/// Formats `format` with `arguments` into the stream's buffer.
template <class... Arguments>
std::ostream& operator<<(std::ostream& os, const FormattedText<Arguments...>& text) {
    std::apply(
        [&](const Arguments&... arguments) {
            fmt::vformat_to(std::ostreambuf_iterator<char>(os), text.format,
                            fmt::make_format_args(arguments...));
        },
        text.arguments);
    return os;
}

/// The text of `format` with `arguments`, checked at compile time as {fmt} checks it; the
/// arguments are referred to, not copied, until the end of the statement.
template <class... Arguments>
FormattedText<std::remove_reference_t<Arguments>...>
formatText(fmt::format_string<Arguments...> format, Arguments&&... arguments) {
    return {format, std::forward_as_tuple(arguments...)};
}

} // namespace Logging
} // namespace VOR

/// Writes one line formatted by {fmt} to the channel `index`:
/// `VOR_LOG_FORMAT(kChannel, "tile {} took {:.1f} ms", tile, ms);`.
#define VOR_LOG_FORMAT(index, ...) VOR_LOG(index) << ::VOR::Logging::formatText(__VA_ARGS__)

/// Writes one line formatted by {fmt} at `level` to the channel `index` when the level is not
/// above the channel's.
#define VOR_LOG_LEVEL_FORMAT(level, index, ...)                                                    \
    VOR_LOG_LEVEL(level, index) << ::VOR::Logging::formatText(__VA_ARGS__)
