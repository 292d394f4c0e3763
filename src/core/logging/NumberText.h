// Numbers in log text through std::to_chars (internal): the same text as the standard
// formatting gives, at a fraction of its cost.
#pragma once

#include <ios>

namespace VOR {
namespace Logging {

/// Imbues `stream` with its own locale plus a number formatting that writes integers and
/// doubles with std::to_chars wherever that gives the standard formatting's text (decimal
/// integers; doubles in the default, fixed and scientific notations; no padding, sign or point
/// flags; a locale with '.' and no digit grouping), and leaves every other case to the standard
/// formatting. A locale the host imbues later replaces it.
void imbueNumberText(std::ios& stream);

} // namespace Logging
} // namespace VOR
