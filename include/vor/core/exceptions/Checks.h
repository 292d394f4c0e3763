// Checks that throw with the source position and the text of the condition that should hold.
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
