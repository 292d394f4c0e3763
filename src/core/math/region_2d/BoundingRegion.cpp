/*
 * Holds a region of some shape by value, behind one owned pointer, pRegion_, where null stands for
 * nowhere. Queries answer for null directly and otherwise forward to the held object, so they
 * allocate no region. Changes other than makeNowhere and assignment pass through change(), which
 * first has internalRegion() put an empty rectangle in place of null. Copies are deep, so two
 * regions do not share a held object.
 */
#include <vor/core/math/region_2d/BoundingRegion.h>

#include "core/memory/GeneralMemory.h"

#include <memory>
#include <new>

namespace VOR {

namespace {

/// A new rectangle for a region value to own. Running out of memory throws: a value must never
/// come out silently empty.
BoundingRegionBase* newOwnedRect(const BoundingRect& rect) {
    BoundingRegionBase* owned = detail::newTagged<BoundingRect>(__FILE__, __LINE__, rect);
    if (owned == nullptr) {
        throw std::bad_alloc();
    }
    return owned;
}

/// A clone of `region` for a region to own, null for null; throws when cloning yields none.
BoundingRegionBase* ownedClone(const BoundingRegionBase* region) {
    if (region == nullptr) {
        return nullptr;
    }
    BoundingRegionBase* owned = region->clone();
    if (owned == nullptr) {
        throw std::bad_alloc();
    }
    return owned;
}

} // namespace

BoundingRegion::BoundingRegion() : pRegion_(nullptr) {}

BoundingRegion::BoundingRegion(const BoundingRegion& other)
    : BoundingRegionBase(other), pRegion_(ownedClone(other.pRegion_)) {}

BoundingRegion::BoundingRegion(const float2& a, const float2& b)
    : BoundingRegion(BoundingRect(a, b)) {}

BoundingRegion::BoundingRegion(const BoundingRect& rect) : pRegion_(newOwnedRect(rect)) {}

BoundingRegion::~BoundingRegion() {
    delete pRegion_;
}

BoundingRegion& BoundingRegion::operator=(const BoundingRegion& other) {
    if (this != &other) {
        // Copy first, so that a failed copy leaves this region as it was.
        BoundingRegionBase* copy = ownedClone(other.pRegion_);
        delete pRegion_;
        pRegion_ = copy;
    }
    return *this;
}

BoundingRegion* BoundingRegion::clone() const {
    // Unlike a copy, a clone reports missing memory as null, whichever allocation lacks it.
    std::unique_ptr<BoundingRegionBase> region(pRegion_ ? pRegion_->clone() : nullptr);
    // A null `region` has two meanings here: nothing was held, which still yields a valid empty
    // clone, or cloning failed, which must not pass for empty.
    if (pRegion_ != nullptr && region == nullptr) {
        return nullptr;
    }
    BoundingRegion* copy = detail::newTagged<BoundingRegion>(__FILE__, __LINE__);
    if (copy != nullptr) {
        // Ownership moves only once the wrapper exists; until then the unique_ptr frees the cloned
        // region if that allocation gives null or throws.
        copy->pRegion_ = region.release();
    }
    return copy;
}

BoundingRegionBase& BoundingRegion::internalRegion() {
    if (pRegion_ == nullptr) {
        pRegion_ = newOwnedRect(BoundingRect());
    }
    return *pRegion_;
}

template <class Change>
void BoundingRegion::change(Change&& apply) {
    // Noted before internalRegion() fills the pointer. If `apply` throws, a rectangle made just
    // for this call is dropped and the region is null again; a region held earlier stays, with
    // whatever `apply` had already done to it.
    const bool created = pRegion_ == nullptr;
    BoundingRegionBase& region = internalRegion();
    try {
        apply(region);
    } catch (...) {
        if (created) {
            makeNowhere();
        }
        throw;
    }
}

bool BoundingRegion::isEmpty() const {
    return pRegion_ == nullptr || pRegion_->isEmpty();
}

void BoundingRegion::makeNowhere() {
    delete pRegion_;
    pRegion_ = nullptr;
}

void BoundingRegion::makeEverywhere() {
    change([](BoundingRegionBase& region) { region.makeEverywhere(); });
}

void BoundingRegion::include(const BoundingRegionBase& other) {
    change([&](BoundingRegionBase& region) { region.include(other); });
}

void BoundingRegion::include(const float2& point) {
    change([&](BoundingRegionBase& region) { region.include(point); });
}

bool BoundingRegion::contains(const BoundingRegionBase& other) const {
    return pRegion_ != nullptr && pRegion_->contains(other);
}

bool BoundingRegion::contains(const float2& point) const {
    return pRegion_ != nullptr && pRegion_->contains(point);
}

void BoundingRegion::intersect(const BoundingRegionBase& other) {
    change([&](BoundingRegionBase& region) { region.intersect(other); });
}

void BoundingRegion::subtract(const BoundingRegionBase& other) {
    change([&](BoundingRegionBase& region) { region.subtract(other); });
}

void BoundingRegion::dilate(const BoundingRegionBase& other) {
    change([&](BoundingRegionBase& region) { region.dilate(other); });
}

// Null cannot be skipped as already empty: eroding by an empty rectangle turns even an empty
// BoundingRect into the whole plane.
void BoundingRegion::erode(const BoundingRect& rect) {
    change([&](BoundingRegionBase& region) { region.erode(rect); });
}

void BoundingRegion::transform(const float2x2& matrix) {
    change([&](BoundingRegionBase& region) { region.transform(matrix); });
}

void BoundingRegion::translate(const float2& offset) {
    change([&](BoundingRegionBase& region) { region.translate(offset); });
}

Vector<float2> BoundingRegion::convexHull() const {
    return pRegion_ ? pRegion_->convexHull() : Vector<float2>();
}

BoundingRect BoundingRegion::boundingRect() const {
    return pRegion_ ? pRegion_->boundingRect() : BoundingRect();
}

BoundingRegionBase::teRepresentation BoundingRegion::representation() const {
    return pRegion_ ? pRegion_->representation() : eUnspecified;
}

// Null prints "[]" but a held empty rectangle prints "Empty", so two regions that compare equal
// can differ in text, as they can in representation().
String BoundingRegion::toString() const {
    return pRegion_ ? pRegion_->toString() : String("[]");
}

bool operator==(const BoundingRegion& a, const BoundingRegion& b) {
    // Needed before the containment test: a null region contains nothing, so two null regions
    // would otherwise compare unequal.
    if (a.isEmpty() && b.isEmpty()) {
        return true;
    }
    const BoundingRegionBase& baseA = a;
    const BoundingRegionBase& baseB = b;
    // Equal means each contains the other. For squares from 0 to 2 and from 0 to 1 on both axes,
    // the first contains the second, but the second lacks the corner (2, 0), so they differ.
    return a.contains(baseB) && b.contains(baseA);
}

bool operator!=(const BoundingRegion& a, const BoundingRegion& b) {
    return !(a == b);
}

} // namespace VOR
