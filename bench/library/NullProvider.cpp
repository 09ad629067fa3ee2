// A port-I/O provider that does nothing: the benchmark measures what the
// library adds to each port access, not what a chip or driver costs.
#include <windows.h>

extern "C" {

__declspec(dllexport) void WINAPI Out32(short, short) {}

__declspec(dllexport) short WINAPI Inp32(short) { return 0; }

__declspec(dllexport) BOOL WINAPI IsInpOutDriverOpen(void) { return TRUE; }
}
