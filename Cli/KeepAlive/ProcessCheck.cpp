/*
 * Finds processes by image name in two passes. Find first polls the handles kept in m_watched from
 * earlier calls, and takes a process snapshot only if some name has no live handle. Matches from
 * the snapshot are opened and kept for the next call, so m_watched owns its handles until the
 * process ends or the object is destroyed.
 */
#include "ProcessCheck.h"

#include <windows.h>
#include <tlhelp32.h>

namespace cli {

namespace {

std::wstring Wide(const std::string &text) {
    // Names come from the command line in the ANSI code page.
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    // An empty name has length 0, and there is nothing to convert.
    if (length > 0)
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
    return wide;
}

}  // namespace

ProcessWatch::~ProcessWatch() {
    for (void *process : m_watched)
        if (process) CloseHandle(process);
}

bool ProcessWatch::Find(const std::vector<std::string> &names, std::vector<bool> &running, unsigned long &error) {
    // Keeps the handles of earlier calls. They are matched to names by index alone, which is why
    // the names and their order must not change.
    m_watched.resize(names.size(), nullptr);
    running.assign(names.size(), false);
    bool missing = false;
    for (size_t i = 0; i < names.size(); ++i) {
        // A process handle is signalled once the process ends, so a zero wait that times out means
        // it still runs.
        if (m_watched[i] && WaitForSingleObject(m_watched[i], 0) == WAIT_TIMEOUT) {
            running[i] = true;
            continue;
        }
        // The watched process has ended, but another with the same name may run, so the snapshot
        // decides.
        if (m_watched[i]) CloseHandle(m_watched[i]);
        m_watched[i] = nullptr;
        missing = true;
    }
    if (!missing) return true;

    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        return false;
    }
    std::vector<std::wstring> wanted;
    for (const std::string &name : names) wanted.push_back(Wide(name));
    PROCESSENTRY32W entry;
    // Process32FirstW fails unless the size is set first.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        for (size_t i = 0; i < wanted.size(); ++i) {
            // Skipping names already found keeps the first match and stops a second instance from
            // overwriting, and so leaking, an open handle. A name listed twice gets a handle for
            // each position.
            if (running[i] || CompareStringOrdinal(entry.szExeFile, -1, wanted[i].c_str(),
                                                   static_cast<int>(wanted[i].size()), TRUE) != CSTR_EQUAL)
                continue;
            running[i] = true;
            // Without the right to wait on it, the next round looks again.
            m_watched[i] = OpenProcess(SYNCHRONIZE, FALSE, entry.th32ProcessID);
        }
    }
    CloseHandle(snapshot);
    return true;
}

}  // namespace cli
