#include "Demos.h"

void demoMemory() {}
void reportMemory() {}
