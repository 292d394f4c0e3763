/*
 * Prints bounding regions before and after in-place changes, so each step starts from the previous
 * result; an unbounded and an empty region go through the same turn.
 */
#include "Demos.h"

#include <vor/core.h>

#include <cstdio>

namespace {

void show(const char* label, const VOR::BoundingRegion& region) {
    std::printf("  %-34s %s\n", label, region.toString().c_str());
}

} // namespace

void demoRegions() {
    using VOR::float2;
    std::printf("== regions\n");

    // Rows (0, -1) and (1, 0): a counter-clockwise quarter turn.
    VOR::float2x2 quarterTurn(0.f);
    quarterTurn(0, 1) = -1.f;
    quarterTurn(1, 0) = 1.f;

    VOR::BoundingRegion region(float2(0.f, 0.f), float2(2.f, 1.f));
    show("rectangle:", region);
    // The turn maps (x, y) to (-y, x), so x from 0 to 2 and y from 0 to 1 become x from -1 to 0
    // and y from 0 to 2.
    region.transform(quarterTurn);
    show("after a quarter turn:", region);
    region.outset(float2(0.5f, 0.5f));
    show("outset by 0.5:", region);

    VOR::BoundingRegion plane;
    plane.makeEverywhere();
    plane.transform(quarterTurn);
    show("the plane after a quarter turn:", plane);

    VOR::BoundingRegion empty;
    show("no region:", empty);
    empty.transform(quarterTurn);
    show("an empty region after the turn:", empty);
}
