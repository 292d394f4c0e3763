#include "Demos.h"

void demoCoordinates() {}
