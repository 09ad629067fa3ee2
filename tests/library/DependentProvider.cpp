// A provider that needs another module (ProviderHelper) at load time, to see
// where the loader may find a provider's own dependencies.
#include <windows.h>

extern "C" {
__declspec(dllimport) BOOL ProviderHelperReady(void);

__declspec(dllexport) void WINAPI Out32(short, short) {}
__declspec(dllexport) short WINAPI Inp32(short) { return 0; }
__declspec(dllexport) BOOL WINAPI IsInpOutDriverOpen(void) { return ProviderHelperReady(); }
}
