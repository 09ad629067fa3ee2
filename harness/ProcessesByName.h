// The running processes with one image name, for cases whose programs start
// others that outlive them (a repair starts an application again).
#pragma once

#include <windows.h>
#include <tlhelp32.h>

#include <vector>

namespace testsupport {

inline std::vector<DWORD> ProcessesNamed(const wchar_t *image) {
    std::vector<DWORD> ids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return ids;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (_wcsicmp(entry.szExeFile, image) == 0) ids.push_back(entry.th32ProcessID);
    CloseHandle(snapshot);
    return ids;
}

// Ends each and waits for it.
inline void EndProcessesNamed(const wchar_t *image) {
    for (DWORD id : ProcessesNamed(image)) {
        HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
        if (!process) continue;
        TerminateProcess(process, 1);
        WaitForSingleObject(process, 5000);
        CloseHandle(process);
    }
}

}  // namespace testsupport
