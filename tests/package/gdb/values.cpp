// Values for the pretty-printer check: gdb stops in show() and prints each of them.
#include <vor/core.h>

#include <cstdio>

namespace {

// gdb stops here, with every value alive in main's frame.
void show(const void* values) {
    // Printing the pointer gives the array's address a use outside this program, so the values it
    // leads to can't simply be optimized away.
    std::printf("%p\n", values);
}

// gdb stops here too: its arguments show values seen through references.
void showReferences(const VOR::half& h, VOR::half&& hMoved, const VOR::ExtentInWorldSpace& extent,
                    VOR::ExtentInWorldSpace&& extentMoved, const VOR::BoundingRegion& region,
                    VOR::BoundingRegion&& regionMoved) {
    // Taking the addresses gives each parameter a use, and show() provides another stop one frame
    // further down.
    const void* all[] = {&h, &hMoved, &extent, &extentMoved, &region, &regionMoved};
    show(all);
}

} // namespace

int main() {
    using namespace VOR;
    const half h(1.5f);
    const half hNan = half::qNan();
    const half hInf = half::negInf();
    const float3 v(1.0f, -2.5f, 3.0f);
    const int2 iv(7, -7);
    const bool2 bv(true, false);
    const float2x2 m;
    const ExtentInWorldSpace worldExtent(2.0f, 3.0f);
    const ExtentInWorldSpace infiniteExtent(eInfinite);
    const ExtentInPixelSpace undefinedExtent;
    const PositionExtentInWorldSpace rect(PositionInWorldSpace(1.0f, 2.0f),
                                          ExtentInWorldSpace(3.0f, 4.0f));
    const PositionExtentInWorldSpace infiniteRect{ExtentInWorldSpace(eInfinite)};
    // x falls from 3 to 0 while y rises from 1 to 2; the box spans (0, 1) to (3, 2).
    const BoundingRect box(float2(3.0f, 1.0f), float2(0.0f, 2.0f));
    const BoundingRect nowhere;
    const BoundingRect everywhere = BoundingRect::infinitePlane();
    BoundingRect disjoint(float2(0.0f, 0.0f), float2(1.0f, 1.0f));
    // The squares share no point, which leaves minimum (2, 2) above maximum (1, 1): empty, yet
    // different from the default-constructed nowhere.
    disjoint.intersect(BoundingRect(float2(2.0f, 2.0f), float2(3.0f, 3.0f)));
    const BoundingRegion noRegion;
    const BoundingRegion region(float2(0.0f, 0.0f), float2(2.0f, 2.0f));
    const ThreadID thread(4711u);
    const ThreadID noThread{ThreadID::no_such_thread()};
    // Lists every value declared above, so each has its address taken. A new value needs an entry
    // here too.
    const void* all[] = {&h,
                         &hNan,
                         &hInf,
                         &v,
                         &iv,
                         &bv,
                         &m,
                         &worldExtent,
                         &infiniteExtent,
                         &undefinedExtent,
                         &rect,
                         &infiniteRect,
                         &box,
                         &nowhere,
                         &everywhere,
                         &disjoint,
                         &noRegion,
                         &region,
                         &thread,
                         &noThread};
    show(all);
    // Named values bind to the const references and temporaries to the rvalue references. The
    // temporaries live until this full expression ends, so they are valid at both stops.
    showReferences(h, half(2.0f), worldExtent, ExtentInWorldSpace(eInfinite), region,
                   BoundingRegion());
    return 0;
}
