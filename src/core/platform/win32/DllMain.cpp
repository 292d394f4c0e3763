// Module entry point of vor_core.dll: the library keeps no per-thread state, so it asks not
// to be told about thread creation and exit. Nothing else runs when the module is loaded.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(module);
    }
    return TRUE;
}
