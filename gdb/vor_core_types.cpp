// The debug information of the region types, for gdb against a library built without its own
// (see CMakeLists.txt): compiled, never linked, and it holds no code.
#include <vor/core/math/region_2d/BoundingRegion.h>

namespace vor_core_gdb_types {

// A pointer makes the compiler describe the class it points to; nothing reads these.
VOR::BoundingRect* rect;
VOR::BoundingRegion* region;

} // namespace vor_core_gdb_types
