#include "KeepAlive/Checks/ProcessCheck.h"

#include <windows.h>

#include "KeepAlive/Health/HealthCheckTexts.h"
#include "ToolBase/System/WideText.h"

namespace cli {

ProcessCheck::ProcessCheck(const std::string &imageName, std::shared_ptr<RoundProcessList> processes)
    : m_name(imageName), m_wideName(Wide(imageName)), m_processes(std::move(processes)), m_process(nullptr) {}

ProcessCheck::~ProcessCheck() {
    if (m_process) CloseHandle(m_process);
}

CheckResult ProcessCheck::Run() {
    if (m_process && WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT) return Passing();
    if (m_process) CloseHandle(m_process);
    m_process = nullptr;

    const ProcessLookup lookup = m_processes->Find(m_wideName);
    if (!lookup.listed)
        return Failing("process " + m_name + ": the process list is unavailable (Windows error " +
                       std::to_string(lookup.error) + ")");
    if (!lookup.found) return Failing(ProcessNotRunningText(m_name));
    // Without the right to wait on it, the next round looks again.
    m_process = OpenProcess(SYNCHRONIZE, FALSE, lookup.id);
    return Passing();
}

}  // namespace cli
