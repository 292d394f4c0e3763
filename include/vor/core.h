// vor_core: the whole exported interface of the library.
#pragma once

#include <vor/core/Export.h>

// Library frame: state and life cycle, exceptions, memory services, system utilities.

// Logging and tracing.

// Vector math.

// Coordinate spaces.

// Regions.
