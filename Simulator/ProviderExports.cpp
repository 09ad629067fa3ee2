// The simulated board behind the port-I/O provider's three entry points.
#include <windows.h>

#include "SimBoard.h"

namespace {
simboard::Board *g_board;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_board = new simboard::Board();
        g_board->CountLoad();
    } else if (reason == DLL_PROCESS_DETACH && g_board) {
        // lpvReserved is NULL only for FreeLibrary; otherwise the process is ending.
        const bool byFreeLibrary = reserved == nullptr;
        g_board->CountDetach(byFreeLibrary);
        if (byFreeLibrary) {
            delete g_board;
            g_board = nullptr;
        }
    }
    return TRUE;
}

extern "C" {

__declspec(dllexport) void WINAPI Out32(short port, short value) {
    g_board->Out(static_cast<uint16_t>(port), static_cast<uint8_t>(value));
}

__declspec(dllexport) short WINAPI Inp32(short port) {
    return static_cast<short>(g_board->In(static_cast<uint16_t>(port)));
}

__declspec(dllexport) BOOL WINAPI IsInpOutDriverOpen(void) { return g_board->DriverOpen() ? TRUE : FALSE; }
}
