#include <vor/core/math/region_2d/BoundingRegionBase.h>

#include <vor/core/exceptions/InternalException.h>
#include <vor/core/math/region_2d/BoundingRect.h>

namespace VOR {

namespace {

/// The rectangle from -v to v, by which outset and inset move every side.
BoundingRect symmetricRect(const float2& v) {
    return BoundingRect(-1.0f * v, v);
}

} // namespace

BoundingRegionBase::~BoundingRegionBase() = default;

void BoundingRegionBase::outset(const float2& vOutset) {
    if (!(vOutset[0] >= 0.f && vOutset[1] >= 0.f)) {
        throw InternalException(__FILE__, __LINE__, "vOutset.x >= 0.f && vOutset.y >= 0.f");
    }
    dilate(symmetricRect(vOutset));
}

void BoundingRegionBase::inset(const float2& vInset) {
    if (!(vInset[0] >= 0.f && vInset[1] >= 0.f)) {
        throw InternalException(__FILE__, __LINE__, "vInset.x >= 0.f && vInset.y >= 0.f");
    }
    erode(symmetricRect(vInset));
}

BoundingRegionBase::teRepresentation BoundingRegionBase::representation() const {
    return eUnspecified;
}

void* BoundingRegionBase::operator new(std::size_t size) {
    return operator new(size, GENERAL_MEMORY, __FILE__, __LINE__);
}

// Regions live in general memory whatever type is asked for: `delete` cannot know another type.
void* BoundingRegionBase::operator new(std::size_t size, MemoryType, const char* file, int line) {
    return ::operator new(size, GENERAL_MEMORY, file, line);
}

void BoundingRegionBase::operator delete(void* p) noexcept {
    ::operator delete(p, GENERAL_MEMORY, __FILE__, __LINE__);
}

void BoundingRegionBase::operator delete(void* p, MemoryType, const char* file, int line) noexcept {
    ::operator delete(p, GENERAL_MEMORY, file, line);
}

std::ostream& operator<<(std::ostream& os, const BoundingRegionBase& region) {
    return os << region.toString();
}

} // namespace VOR
