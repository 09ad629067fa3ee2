// A module the dependent test provider imports: where the library lets the
// loader look for it decides whether that provider loads at all.
#include <windows.h>

extern "C" __declspec(dllexport) BOOL ProviderHelperReady(void) { return TRUE; }
