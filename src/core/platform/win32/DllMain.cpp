// Module entry point of vor_core.dll. The library's per-thread data is C++ thread_local storage,
// which the compiler's runtime creates and frees through the threads library, not through this
// entry point; so the module asks not to be told about thread creation and exit. Nothing else
// runs when the module is loaded.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(module);
    }
    return TRUE;
}
