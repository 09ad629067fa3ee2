#include <windows.h>

#include "IsaBusLock.h"

// All state starts zero, and the provider lives from the first successful
// attempt until WDT_Library_Release. Unloaded by FreeLibrary (lpvReserved is
// null then, not at process exit), the library closes its bus-mutex handle,
// so that a program loading and unloading it in a loop leaks none.
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) CloseBusMutex();
    return TRUE;
}
