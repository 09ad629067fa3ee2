// A program without administrator rights that holds the running keep-alive's
// record open to read, as anyone may, so that it outlives the keep-alive:
//   record_pinner READY
// opens the first set's record (waiting up to 10 s for it), writes the file
// READY, and runs until it is ended.
#include <windows.h>

#include <stdio.h>

int wmain(int argc, wchar_t **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: record_pinner READY\n");
        return 2;
    }
    HANDLE record = nullptr;
    for (int tries = 0; !record && tries < 100; ++tries) {
        record = OpenFileMappingW(FILE_MAP_READ, FALSE, L"Global\\Tarrow_WDT_Cli.KeepAlive.Owner");
        if (!record) Sleep(100);
    }
    if (!record) {
        fprintf(stderr, "no record to hold (error %lu)\n", GetLastError());
        return 3;
    }
    const void *view = MapViewOfFile(record, FILE_MAP_READ, 0, 0, 0);
    if (!view) return 3;
    HANDLE ready = CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(ready);
    for (;;) Sleep(1000);
}
