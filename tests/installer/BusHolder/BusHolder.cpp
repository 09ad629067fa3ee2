// Holds the ISA bus lock the library waits on, as another program on the
// machine may: `bus_holder READY RELEASE` takes it, makes the file READY,
// and lets it go once the file RELEASE exists (or after two minutes).
#include <windows.h>

int wmain(int argc, wchar_t **argv) {
    if (argc != 3) return 2;
    HANDLE bus = CreateMutexW(nullptr, FALSE, L"Global\\Access_ISABUS.HTP.Method");
    if (!bus || WaitForSingleObject(bus, 10000) != WAIT_OBJECT_0) return 1;
    HANDLE ready = CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (ready == INVALID_HANDLE_VALUE) return 1;
    CloseHandle(ready);
    for (int waited = 0; waited < 1200 && GetFileAttributesW(argv[2]) == INVALID_FILE_ATTRIBUTES; ++waited) Sleep(100);
    ReleaseMutex(bus);
    CloseHandle(bus);
    return 0;
}
