#include "KeepAlive/Checks/ProcessList.h"

#include <windows.h>
#include <tlhelp32.h>

#include "ToolBase/System/UniqueHandle.h"

namespace cli {

bool ListRunningProcesses(std::vector<RunningProcess> &processes, unsigned long &error) {
    Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.Valid()) {
        error = GetLastError();
        return false;
    }
    processes.clear();
    PROCESSENTRY32W entry;
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry))
        processes.push_back({entry.th32ProcessID, entry.szExeFile});
    return true;
}

ProcessLookup RoundProcessList::Find(const std::wstring &imageName) {
    // A list that could not be taken stays so for the round: one try a round.
    if (!m_taken) {
        m_taken = true;
        m_processes.clear();
        m_error = 0;
        m_listed = m_lister(m_processes, m_error);
    }
    if (!m_listed) return {false, m_error, false, 0};
    for (const RunningProcess &process : m_processes)
        if (CompareStringOrdinal(process.imageName.c_str(), static_cast<int>(process.imageName.size()),
                                 imageName.c_str(), static_cast<int>(imageName.size()), TRUE) == CSTR_EQUAL)
            return {true, 0, true, process.id};
    return {true, 0, false, 0};
}

}  // namespace cli
