/*
 * Turns a rectangle into text with shorter labels than the cuboid's.
 */
#include <vor/core/coordinate_space/IntegerRect.h>

#include "BoxText.h"

namespace VOR {

String IntegerRect::toString() const {
    return detail::boxText(isEmpty(), "[o=", vOffset_, ", s=", vSize_);
}

} // namespace VOR
