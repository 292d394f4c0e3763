// A small host program that uses vor_core the way a host application would: it installs its
// own memory hooks before anything else, then exercises each subsystem in turn.
#include "Demos.h"

int main() {
    demoMemory();
    demoLogging();
    demoMath();
    demoCoordinates();
    demoRegions();
    reportMemory();
    return 0;
}
