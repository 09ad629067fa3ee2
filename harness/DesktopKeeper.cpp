// Keeps Wine's desktop process alive for a test run. Wine starts that
// process from the first program that creates a window, and it inherits that
// program's output: started by a test, it would hold the test's output pipe
// open after the test ended. Started from here, with no output attached, it
// stays until the run is over: this program owns a hidden window until the
// run's stamp file (argument 1) has not been touched for two minutes.
// Argument 2 is a file it creates once its window exists.
#include <windows.h>

#include <shellapi.h>

namespace {

const ULONGLONG kIdleLimit = 120ull * 10000000ull;  // in FILETIME units

bool RunIsIdle(const wchar_t *stamp) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(stamp, GetFileExInfoStandard, &data)) return true;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const auto ticks = [](FILETIME t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return ticks(now) > ticks(data.ftLastWriteTime) + kIdleLimit;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int argc = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc != 3) return 2;
    HWND window = CreateWindowExW(0, L"STATIC", L"desktop keeper", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                  nullptr, nullptr);
    if (!window) return 1;
    HANDLE ready = CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (ready != INVALID_HANDLE_VALUE) CloseHandle(ready);
    SetTimer(nullptr, 0, 5000, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_TIMER && RunIsIdle(argv[1])) break;
        DispatchMessageW(&message);
    }
    DestroyWindow(window);
    return 0;
}
