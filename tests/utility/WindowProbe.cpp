/*
 * Gets a report on a window from inside the process that owns it. The order matters: the shared
 * mapping is created first, the hook is set on the window's thread next, and the message is posted
 * last. A step that fails leaves a null for the later ones, so every path reaches the same
 * cleanup.
 */
#include "WindowProbe.h"

#include "CaseFolder.h"
#include "RemoteDialog.h"

namespace utilitytest {

bool ProbeWindow(HWND window, WindowProbeReport &report) {
    report = WindowProbeReport();
    DWORD programId = 0;
    const DWORD threadId = GetWindowThreadProcessId(window, &programId);
    wchar_t name[64];
    WindowProbeMappingName(programId, name);
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof report, name);
    HMODULE probe = LoadLibraryW((testsupport::BinFolder() + L"utility_window_probe.dll").c_str());
    HOOKPROC hook = probe ? reinterpret_cast<HOOKPROC>(GetProcAddress(probe, "WindowProbeHook")) : nullptr;
    HHOOK installed = hook ? SetWindowsHookExW(WH_GETMESSAGE, hook, probe, threadId) : nullptr;
    WindowProbeReport *shared = mapping ? static_cast<WindowProbeReport *>(
                                              MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof report))
                                        : nullptr;
    bool answered = false;
    if (installed && shared && PostMessageW(window, WindowProbeMessage(), 0, 0)) {
        // Exchanging 0 for 0 reads the flag without changing it. The report is copied only once
        // the flag is 1, so a half-filled one is not returned.
        answered = WaitUntil([&] { return InterlockedCompareExchange(&shared->done, 0, 0) == 1; }, 10000);
        if (answered) report = *shared;
    }
    if (shared) UnmapViewOfFile(shared);
    if (installed) UnhookWindowsHookEx(installed);
    if (probe) FreeLibrary(probe);
    if (mapping) CloseHandle(mapping);
    return answered;
}

}  // namespace utilitytest
