// The vector dimensions are exported data, so that a host reads the library's own constants.
#include <vor/core/math/SmallVector.h>

namespace VOR {

template const std::size_t SmallVector<float, 2>::dimension;
template const std::size_t SmallVector<float, 3>::dimension;
template const std::size_t SmallVector<float, 4>::dimension;
template const std::size_t SmallVector<int, 2>::dimension;
template const std::size_t SmallVector<int, 3>::dimension;
template const std::size_t SmallVector<int, 4>::dimension;
template const std::size_t SmallVector<std::size_t, 2>::dimension;
template const std::size_t SmallVector<std::size_t, 3>::dimension;
template const std::size_t SmallVector<std::size_t, 4>::dimension;
template const std::size_t SmallVector<bool, 2>::dimension;
template const std::size_t SmallVector<bool, 3>::dimension;
template const std::size_t SmallVector<bool, 4>::dimension;

} // namespace VOR
