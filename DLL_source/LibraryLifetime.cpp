// The three lifetime exports: make ready, release, and the version.
#include <windows.h>

#include "LibraryLock.h"
#include "LibraryProvider.h"
#include "Tarrow_WDT.h"

extern "C" int __cdecl WDT_Library_Initial(void) {
    LibraryLock threads;
    if (EnsureLibraryReady()) return 1;
    SetLastError(ERROR_NOT_READY);
    return 0;
}

extern "C" int __cdecl WDT_Library_Release(void) {
    // Waits for any operation in progress: none calls into a freed provider.
    LibraryLock threads;
    return ReleasePortProvider();
}

extern "C" void __cdecl WDT_Get_DLL_Version(int *major, int *minor) {
    if (!major || !minor) return;
    *major = 1;
    *minor = 0;
}
