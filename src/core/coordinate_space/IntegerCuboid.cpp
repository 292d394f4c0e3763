/*
 * Turns a cuboid into text; its first label must open the bracket boxText closes.
 */
#include <vor/core/coordinate_space/IntegerCuboid.h>

#include "BoxText.h"

namespace VOR {

String IntegerCuboid::toString() const {
    return detail::boxText(isEmpty(), "[offset=", vOffset_, ", size=", vSize_);
}

} // namespace VOR
