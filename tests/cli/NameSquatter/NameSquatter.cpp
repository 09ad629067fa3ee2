// A program without administrator rights that makes the keep-alive's names
// first, as an attacker would at install or after a crash:
//   name_squatter SETS READY SIGNAL
// makes, for each of the first SETS sets of names, the mutex (and holds it),
// the stop event and the record (naming itself), all open to everyone; then
// writes the file READY, and signals every stop event whenever the file
// SIGNAL appears. It runs until it is ended.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace {

std::wstring Name(const wchar_t *base, int set) {
    std::wstring name = std::wstring(L"Global\\Tarrow_WDT_Cli.KeepAlive") + base;
    return set ? name + L"." + std::to_wstring(set) : name;
}

}  // namespace

int wmain(int argc, wchar_t **argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: name_squatter SETS READY SIGNAL\n");
        return 2;
    }
    const int sets = _wtoi(argv[1]);
    // A null DACL: everyone may open and signal what this program made.
    SECURITY_DESCRIPTOR open;
    InitializeSecurityDescriptor(&open, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&open, TRUE, nullptr, FALSE);
    SECURITY_ATTRIBUTES everyone = {sizeof everyone, &open, FALSE};
    std::vector<HANDLE> events;
    for (int set = 0; set < sets; ++set) {
        if (!CreateMutexW(&everyone, TRUE, Name(L"", set).c_str())) return 3;
        HANDLE event = CreateEventW(&everyone, TRUE, FALSE, Name(L".Stop", set).c_str());
        if (!event) return 3;
        events.push_back(event);
        HANDLE record = CreateFileMappingW(INVALID_HANDLE_VALUE, &everyone, PAGE_READWRITE, 0, 4096,
                                           Name(L".Owner", set).c_str());
        if (!record) return 3;
        unsigned long *view = static_cast<unsigned long *>(MapViewOfFile(record, FILE_MAP_WRITE, 0, 0, 0));
        if (view) *view = GetCurrentProcessId();  // the record's first field: a process that runs
    }
    HANDLE ready = CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(ready);
    for (;;) {
        if (GetFileAttributesW(argv[3]) != INVALID_FILE_ATTRIBUTES) {
            for (HANDLE event : events) SetEvent(event);
            DeleteFileW(argv[3]);
        }
        Sleep(100);
    }
}
