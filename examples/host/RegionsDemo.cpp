#include "Demos.h"

void demoRegions() {}
