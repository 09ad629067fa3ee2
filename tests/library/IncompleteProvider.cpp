// A provider without IsInpOutDriverOpen: the library must refuse it.
#include <windows.h>

extern "C" {
__declspec(dllexport) void WINAPI Out32(short, short) {}
__declspec(dllexport) short WINAPI Inp32(short) { return 0xFF; }
}
