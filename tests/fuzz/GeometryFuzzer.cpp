// Fuzzes sequences of region, world-rectangle and space-conversion operations on arbitrary float
// bit patterns. Every operation must give a result, or throw a library exception that left its
// object as it was; anything else (another exception, a sanitizer report, a failed check) is a
// finding. The input is read with FuzzedDataProvider, so every byte string is a valid input.
#include "FuzzSupport.h"

#include <vor/core/coordinate_space/CoordinateSpaceUtils.h>
#include <vor/core/coordinate_space/PositionExtentInWorldSpace.h>
#include <vor/core/exceptions/ExceptionBase.h>
#include <vor/core/math/region_2d/BoundingRegion.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <tuple>

using namespace VOR;
using vor::fuzz::bitsOf;
using vor::fuzz::check;

namespace {

/// Values near which the geometry changes behaviour: zeros, units, the ends of int and float,
/// infinities and NaN.
constexpr float kBoundaries[] = {0.0f,
                                 -0.0f,
                                 1.0f,
                                 -1.0f,
                                 0.5f,
                                 0.1f,
                                 3.0f,
                                 2e9f,
                                 -2e9f,
                                 4e9f,
                                 2147483520.0f,
                                 2147483648.0f,
                                 -2147483648.0f,
                                 1e-10f,
                                 1e30f,
                                 std::numeric_limits<float>::max(),
                                 -std::numeric_limits<float>::max(),
                                 std::numeric_limits<float>::min(),
                                 std::numeric_limits<float>::denorm_min(),
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN()};

/// Any float bit pattern; a boundary value or a small multiple of 1/8 just as often, since a
/// bit pattern seldom lands near one.
float anyFloat(FuzzedDataProvider& in) {
    // An exhausted provider returns the low end of a range, so once the input is spent this takes
    // case 0 and then the first table entry: each further float is 0.0f.
    switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0:
        return in.PickValueInArray(kBoundaries);
    case 1:
        // The 16-bit range gives -4096 to 4095.875 in steps of 0.125, for example 12 becomes 1.5.
        // Float holds each of these exactly, so edges that touch or coincide are drawn often.
        return in.ConsumeIntegral<std::int16_t>() / 8.0f;
    default:
        return vor::fuzz::floatFromBits(in.ConsumeIntegral<std::uint32_t>());
    }
}

float2 anyPoint(FuzzedDataProvider& in) {
    // C++ leaves the order in which arguments are evaluated open. Drawing x in its own statement
    // fixes which bytes make which coordinate, so a saved input replays the same with another
    // compiler.
    const float x = anyFloat(in);
    return float2(x, anyFloat(in));
}

float2x2 anyMatrix(FuzzedDataProvider& in) {
    float2x2 m;
    for (float& e : m)
        e = anyFloat(in);
    return m;
}

bool hasNaN(const float2& v) {
    // Comparisons with NaN are false, so a containment check on such a point proves nothing.
    // Callers use this to excuse those cases.
    return std::isnan(v[0]) || std::isnan(v[1]);
}

/// A defined extent from any two floats when they are valid, else one of the other two states.
ExtentInWorldSpace anyExtent(FuzzedDataProvider& in) {
    // The default branch takes both 2 and 3, so half of the range tries a defined extent. A spent
    // input gives 0, the default-constructed extent.
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
        return ExtentInWorldSpace();
    case 1:
        return ExtentInWorldSpace(eInfinite);
    default: {
        const float width = anyFloat(in);
        const float height = anyFloat(in);
        try {
            return ExtentInWorldSpace(width, height);
        } catch (const ExceptionBase&) {
            // A refused pair of floats is an expected outcome, not a finding. Falling back to the
            // default extent lets the rest of the input still be used.
            return ExtentInWorldSpace();
        }
    }
    }
}

PositionExtentInWorldSpace anyWorldRect(FuzzedDataProvider& in) {
    const float x = anyFloat(in);
    const float y = anyFloat(in);
    // Only the extent still reads input here, so the order in which these two arguments are
    // evaluated doesn't matter.
    return PositionExtentInWorldSpace(PositionInWorldSpace(x, y), anyExtent(in));
}

/// Everything observable of a region, compared bit for bit (NaN corners included).
using RegionState = std::tuple<int, std::string, std::array<std::uint32_t, 4>>;

// Comparing the floats themselves would report a change for an unchanged NaN and miss one from
// 0.0f to -0.0f. The text is copied into a std::string, so a snapshot stays as it was while the
// region changes.
RegionState stateOf(const BoundingRegionBase& region) {
    const BoundingRect r = region.boundingRect();
    return {region.representation(),
            std::string(region.toString().c_str()),
            {bitsOf(r.minimum()[0]), bitsOf(r.minimum()[1]), bitsOf(r.maximum()[0]),
             bitsOf(r.maximum()[1])}};
}

/// Everything of a world rectangle, bit for bit.
using WorldState =
    std::tuple<std::uint32_t, std::uint32_t, bool, bool, std::uint32_t, std::uint32_t>;

WorldState stateOf(const PositionExtentInWorldSpace& r) {
    // Width and height are read only from a defined extent and count as 0 otherwise. The two flags
    // keep an undefined extent distinct from a defined one of 0 by 0.
    const ExtentInWorldSpace& e = r.extent();
    return {bitsOf(r.position().x()),
            bitsOf(r.position().y()),
            e.isDefined(),
            e.isInfinite(),
            e.isDefined() ? bitsOf(e.width()) : 0u,
            e.isDefined() ? bitsOf(e.height()) : 0u};
}

/// Runs `operation` on `object`: a library exception must leave the object as it was.
template <class Object, class Operation>
void apply(Object& object, Operation operation) {
    // The snapshot holds copies, so it also works when the operation's argument is the object
    // itself. After a success nothing is compared. Other exceptions pass through to libFuzzer, and
    // a failed check inside the operation aborts, so the catch below can't hide it.
    const auto before = stateOf(object);
    try {
        operation(object);
    } catch (const ExceptionBase&) {
        check(stateOf(object) == before, "a failed operation changed its object");
    }
}

/// The regions an input works on, and the one it names next.
struct Regions {
    BoundingRect rect;
    BoundingRegion value;
    BoundingRegion other;

    // Returns a reference into this struct, so the effects of one step carry over to the next. The
    // mix of one rectangle and two general regions lets a pair of picks combine both types or name
    // one object twice.
    BoundingRegionBase& pick(FuzzedDataProvider& in) {
        switch (in.ConsumeIntegralInRange(0, 2)) {
        case 0:
            return rect;
        case 1:
            return value;
        default:
            return other;
        }
    }
};

void regionStep(FuzzedDataProvider& in, Regions& regions) {
    BoundingRegionBase& region = regions.pick(in);
    BoundingRegionBase& argument = regions.pick(in); // may be `region` itself
    // The operands are drawn before the operation is chosen, so a step spends their bytes even if
    // its case ignores them. The corners are passed unsorted: the first may lie above the second.
    const float2 corner = anyPoint(in);
    const BoundingRect fresh(corner, anyPoint(in));
    const float2 v = anyPoint(in);
    switch (in.ConsumeIntegralInRange(0, 15)) {
    case 0: {
        // Must be read before the include, which may change the corners. A NaN in a corner or in
        // the point makes the containment check below meaningless, so either one excuses it.
        const bool cornersHaveNaN =
            hasNaN(region.boundingRect().minimum()) || hasNaN(region.boundingRect().maximum());
        apply(region, [&](BoundingRegionBase& r) { r.include(v); });
        check(cornersHaveNaN || hasNaN(v) || region.contains(v), "an included point is outside");
        break;
    }
    case 1:
        apply(region, [&](BoundingRegionBase& r) { r.include(argument); });
        break;
    case 2:
        apply(region, [&](BoundingRegionBase& r) { r.include(fresh); });
        break;
    case 3:
        apply(region, [&](BoundingRegionBase& r) {
            // The answers are discarded: the calls are made for the exceptions and sanitizer
            // reports they may cause. If the first throws, the second is skipped.
            r.contains(v);
            r.contains(argument);
        });
        break;
    case 4:
        apply(region, [&](BoundingRegionBase& r) { r.intersect(argument); });
        break;
    case 5:
        apply(region, [&](BoundingRegionBase& r) { r.subtract(fresh); });
        break;
    case 6:
        apply(region, [&](BoundingRegionBase& r) { r.dilate(argument); });
        break;
    case 7:
        apply(region, [&](BoundingRegionBase& r) { r.erode(fresh); });
        break;
    case 8: {
        // Drawn inside its case, so only this operation spends the bytes of a matrix.
        const float2x2 m = anyMatrix(in);
        apply(region, [&](BoundingRegionBase& r) { r.transform(m); });
        break;
    }
    case 9:
        apply(region, [&](BoundingRegionBase& r) { r.outset(v); });
        break;
    case 10:
        apply(region, [&](BoundingRegionBase& r) { r.inset(v); });
        break;
    case 11:
        apply(region, [&](BoundingRegionBase& r) { r.translate(v); });
        break;
    case 12:
        apply(region, [&](BoundingRegionBase& r) {
            in.ConsumeBool() ? r.makeNowhere() : r.makeEverywhere();
        });
        break;
    case 13: {
        // Owns the clone, so it is freed at the end of the case. These calls run outside `apply`,
        // which means that here even a library exception is a finding.
        const std::unique_ptr<BoundingRegionBase> copy(region.clone());
        check(copy != nullptr, "a clone without a hook is null");
        check(stateOf(*copy) == stateOf(region), "a clone differs from its original");
        break;
    }
    case 14: {
        const std::size_t corners = region.convexHull().size();
        // A rectangle must give no corners when empty and four otherwise. A region in another
        // representation passes with any number of corners.
        check(corners == (region.isEmpty() ? 0u : 4u) ||
                  region.representation() != BoundingRegionBase::eRectangle,
              "a rectangle's hull is not 0 or 4 points");
        region.boundingRect().area();
        break;
    }
    default:
        // Either copies the current state of `other` or builds a new region from two unsorted
        // points. Only `value` is replaced this way.
        regions.value = in.ConsumeBool() ? regions.other : BoundingRegion(v, fresh.maximum());
        break;
    }
}

void worldStep(FuzzedDataProvider& in, PositionExtentInWorldSpace& world) {
    const PositionExtentInWorldSpace argument = anyWorldRect(in);
    const float2 v = anyPoint(in);
    // The pixel size may be undefined or infinite too, so the conversions in case 6 also meet
    // sizes they may have to refuse.
    const PixelExtentInWorldSpace pixel(anyExtent(in));
    switch (in.ConsumeIntegralInRange(0, 8)) {
    case 0:
        apply(world, [&](PositionExtentInWorldSpace& r) {
            r.contains(PositionInWorldSpace(v));
            r.contains(argument);
        });
        break;
    case 1:
        apply(world, [&](PositionExtentInWorldSpace& r) { r.outset(v); });
        break;
    case 2:
        apply(world, [&](PositionExtentInWorldSpace& r) { r.include(argument); });
        break;
    case 3:
        apply(world, [&](PositionExtentInWorldSpace& r) { r.include(PositionInWorldSpace(v)); });
        break;
    case 4:
        apply(world, [&](PositionExtentInWorldSpace& r) { r.intersect(argument); });
        break;
    case 5:
        apply(world, [&](PositionExtentInWorldSpace& r) { r.translate(v); });
        break;
    case 6:
        apply(world, [&](PositionExtentInWorldSpace& r) {
            // Converts to pixels and back with the same pixel size. The sides are read only if the
            // extent is defined, and the way back is run without comparing its result with the
            // start.
            const PositionExtentInPixelSpace p = worldToPixelSpace(r, pixel);
            if (p.extent().isDefined())
                check(p.extent().width() >= 0 && p.extent().height() >= 0,
                      "a covering pixel rectangle has a negative side");
            pixelToWorldSpace(p, pixel);
        });
        break;
    case 7:
        // The assignment happens only after `scale` has returned, so an exception from it leaves
        // the rectangle untouched.
        apply(world, [&](PositionExtentInWorldSpace& r) { r = scale(r, v[0], v[1]); });
        break;
    default:
        world = argument;
        break;
    }
}

} // namespace

// Builds all objects anew for each input, since a saved crash could not be replayed if state
// carried over from earlier inputs. An empty input gets a rectangle at 0, 0 and runs no step.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    Regions regions;
    PositionExtentInWorldSpace world = anyWorldRect(in);
    // The cap of 64 steps bounds the time spent on a long input. Without the byte check a spent
    // input would repeat the same all-zero world step. A step that runs out half-way finishes on
    // the fallback values.
    for (int step = 0; step < 64 && in.remaining_bytes() > 0; ++step) {
        if (in.ConsumeBool())
            regionStep(in, regions);
        else
            worldStep(in, world);
    }
    return 0;
}
