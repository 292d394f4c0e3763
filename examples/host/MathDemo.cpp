#include "Demos.h"

void demoMath() {}
