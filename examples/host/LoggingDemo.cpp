#include "Demos.h"

void demoLogging() {}
