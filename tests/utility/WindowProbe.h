// What a window of the utility looks like from inside its own process. Wine
// shows another process neither a window's system menu nor its icons
// (GetSystemMenu fails, WM_GETICON and WM_QUERYDRAGICON answer 0), so a
// message hook loads the probe DLL into the program, and the probe reads
// them there and hands them back through shared memory.
#pragma once

#include <windows.h>

#include <stdint.h>

namespace utilitytest {

struct ProbedMenuItem {
    UINT id;
    UINT type;  // MFT_SEPARATOR, MFT_STRING...
    wchar_t text[64];
};

struct WindowProbeReport {
    LONG done;
    // The window's own system menu; -1 when it has none.
    int menuItemCount;
    ProbedMenuItem menuItems[24];
    // Icon handles as the program sees them: WM_GETICON, WM_QUERYDRAGICON,
    // the first SS_ICON control's STM_GETICON, and icon 128 of the program.
    uint64_t bigIcon;
    uint64_t smallIcon;
    uint64_t dragIcon;
    uint64_t iconControlIcon;
    uint64_t applicationIcon;
};

// Shared between the test and the probe inside the program.
inline UINT WindowProbeMessage() { return RegisterWindowMessageW(L"Tarrow utility test window probe"); }
inline void WindowProbeMappingName(DWORD programId, wchar_t (&name)[64]) {
    wsprintfW(name, L"Local\\TarrowWindowProbe-%lu", programId);
}

// Reads the window from inside its process; false when the probe did not answer.
bool ProbeWindow(HWND window, WindowProbeReport &report);

}  // namespace utilitytest
