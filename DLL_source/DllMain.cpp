#include <windows.h>

// Loading and unloading do no work: all state starts zero and the provider
// lives from the first successful attempt until WDT_Library_Release.
BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
