#include "KeepAlive/Checks/ProcessCheck.h"

#include <windows.h>
#include <tlhelp32.h>

#include "KeepAlive/Health/HealthCheckTexts.h"
#include "ToolBase/System/UniqueHandle.h"
#include "ToolBase/System/WideText.h"

namespace cli {

ProcessCheck::ProcessCheck(const std::string &imageName)
    : m_name(imageName), m_wideName(Wide(imageName)), m_process(nullptr) {}

ProcessCheck::~ProcessCheck() {
    if (m_process) CloseHandle(m_process);
}

CheckResult ProcessCheck::Run() {
    if (m_process && WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT) return Passing();
    if (m_process) CloseHandle(m_process);
    m_process = nullptr;

    Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.Valid())
        return Failing("process " + m_name + ": the process list is unavailable (Windows error " +
                       std::to_string(GetLastError()) + ")");
    PROCESSENTRY32W entry;
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry)) {
        if (CompareStringOrdinal(entry.szExeFile, -1, m_wideName.c_str(), static_cast<int>(m_wideName.size()), TRUE) !=
            CSTR_EQUAL)
            continue;
        // Without the right to wait on it, the next round looks again.
        m_process = OpenProcess(SYNCHRONIZE, FALSE, entry.th32ProcessID);
        return Passing();
    }
    return Failing(ProcessNotRunningText(m_name));
}

}  // namespace cli
