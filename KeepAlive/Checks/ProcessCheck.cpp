#include "KeepAlive/Checks/ProcessCheck.h"

#include <windows.h>

#include "KeepAlive/Health/HealthCheckTexts.h"
#include "ToolBase/System/WideText.h"

namespace cli {

ProcessCheck::ProcessCheck(const std::string &program, std::shared_ptr<RoundProcessList> processes)
    : m_name(program), m_program(Wide(program)), m_processes(std::move(processes)), m_process(nullptr) {}

ProcessCheck::~ProcessCheck() {
    if (m_process) CloseHandle(m_process);
}

CheckResult ProcessCheck::Run() {
    if (m_process && WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT) return Passing();
    if (m_process) CloseHandle(m_process);
    m_process = nullptr;

    const ProcessLookup lookup = m_processes->Find(m_program);
    if (!lookup.listed)
        return Failing("process " + m_name + ": the process list is unavailable (Windows error " +
                       std::to_string(lookup.error) + ")");
    if (!lookup.found) return Failing(ProcessNotRunningText(m_name));
    // Without the right to wait on it, the next round looks again. By path,
    // the handle is asked again, since the id may be another's by now.
    m_process = OpenProcess(SYNCHRONIZE | (m_program.ByPath() ? PROCESS_QUERY_LIMITED_INFORMATION : 0), FALSE, lookup.id);
    if (m_process && !m_program.Runs(m_process)) {
        CloseHandle(m_process);
        m_process = nullptr;
        return Failing(ProcessNotRunningText(m_name));
    }
    return Passing();
}

}  // namespace cli
