// The matrix shape constants are exported data, so that a host reads the library's own constants.
#include <vor/core/math/SquareMatrix.h>

namespace VOR {

template const std::size_t SquareMatrix<2>::rows;
template const std::size_t SquareMatrix<2>::columns;
template const std::size_t SquareMatrix<2>::size;
template const std::size_t SquareMatrix<3>::rows;
template const std::size_t SquareMatrix<3>::columns;
template const std::size_t SquareMatrix<3>::size;
template const std::size_t SquareMatrix<4>::rows;
template const std::size_t SquareMatrix<4>::columns;
template const std::size_t SquareMatrix<4>::size;

} // namespace VOR
