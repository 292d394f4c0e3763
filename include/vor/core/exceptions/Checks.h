/// @file
/// Checks that throw with the source position and the text of the condition that should hold.
///
/// The condition's text, as the preprocessor spells it (`#cond`: the tokens as written, with each
/// run of blanks between them made one blank), is the exception's message, and hosts and tests
/// compare messages ("!bInitialized_", "width >= 0.0", "extent[ 0 ] >= 0.0"). So the spelling and
/// the spacing of a checked condition are part of the interface: change them only as you would
/// change a message. Where a message needs a spelling that a tool or a habit would change, the
/// check says so: a `clang-format off` block keeps the blanks inside brackets, and a comparison
/// with `NULL` rather than `nullptr` keeps the text "== NULL".
#pragma once

#include <vor/core/exceptions/InternalException.h>
#include <vor/core/exceptions/ParameterException.h>

/// Throws InternalException(__FILE__, __LINE__, "cond") when `cond` is false.
#define VOR_CHECK_INTERNAL(cond)                                                                   \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            throw ::VOR::InternalException(__FILE__, __LINE__, #cond);                             \
        }                                                                                          \
    } while (false)

/// Throws ParameterException(__FILE__, __LINE__, "cond") when `cond` is false.
#define VOR_CHECK_PARAMETER(cond)                                                                  \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            throw ::VOR::ParameterException(__FILE__, __LINE__, #cond);                            \
        }                                                                                          \
    } while (false)
