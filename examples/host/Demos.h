// The example host program shows one subsystem of vor_core per function.
#pragma once

void demoMemory();      ///< installs counting memory hooks, allocates, throws, colour spaces
void demoLogging();     ///< starts the library and writes traced, prefixed log lines
void demoMath();        ///< vectors, matrices, batch routines and half
void demoCoordinates(); ///< world rectangles mapped to pixel rectangles
void demoRegions();     ///< a bounding region under a quarter turn
void reportMemory();    ///< what the counting hooks saw
