#include "KeepAlive/Checks/CommandCheck.h"

#include <windows.h>

#include <vector>

#include "KeepAlive/Checks/HealthCheckTexts.h"
#include "System/UniqueHandle.h"
#include "System/WideText.h"

namespace cli {

namespace {

std::string ErrorText(DWORD error) { return "Windows error " + std::to_string(error); }

// Closing a job with this limit ends every process in it, children included:
// TerminateProcess on "cmd /c ..." would leave what cmd started.
HANDLE CreateKillingJob() {
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (!job) return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        CloseHandle(job);
        return nullptr;
    }
    return job;
}

}  // namespace

CommandCheck::CommandCheck(const std::string &command, unsigned timeoutSeconds, const StopSignal &stop)
    : m_command(command), m_timeoutSeconds(timeoutSeconds), m_stop(stop) {}

CheckResult CommandCheck::Run() {
    const auto notStarted = [this](const std::string &why) { return Failing(CommandNotStartedText(m_command, why)); };
    // The program is found here and named to CreateProcess, so that an
    // unquoted path with spaces fails plainly instead of starting whatever
    // a shorter prefix of it names (C:\Program.exe).
    const std::string program = CommandProgram(m_command);
    if (program.empty()) return notStarted("it names no program");
    wchar_t path[MAX_PATH];
    const DWORD found = SearchPathW(nullptr, Wide(program).c_str(), L".exe", MAX_PATH, path, nullptr);
    if (found == 0 || found >= MAX_PATH) return notStarted("program " + program + " not found");

    Handle job(CreateKillingJob());
    if (!job.Valid()) return notStarted(ErrorText(GetLastError()));

    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    Handle nul(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                           OPEN_EXISTING, 0, nullptr));
    if (!nul.Valid()) return notStarted(ErrorText(GetLastError()));

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nul.Get();
    const std::wstring wide = Wide(m_command);
    std::vector<wchar_t> commandLine(wide.begin(), wide.end());
    commandLine.push_back(L'\0');
    PROCESS_INFORMATION process = {};
    // Suspended until it is in the job, so that no child escapes it.
    if (!CreateProcessW(path, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW | CREATE_SUSPENDED,
                        nullptr, nullptr, &startup, &process))
        return notStarted(ErrorText(GetLastError()));
    Handle processHandle(process.hProcess), thread(process.hThread);
    if (!AssignProcessToJobObject(job.Get(), process.hProcess)) {
        const DWORD error = GetLastError();
        TerminateProcess(process.hProcess, 1);
        return notStarted(ErrorText(error));
    }
    ResumeThread(process.hThread);

    std::vector<HANDLE> waits(1, process.hProcess);
    for (unsigned long i = 0; i < m_stop.count; ++i) waits.push_back(m_stop.events[i]);
    const DWORD wait =
        WaitForMultipleObjects(static_cast<DWORD>(waits.size()), waits.data(), FALSE, m_timeoutSeconds * 1000ul);
    if (wait == WAIT_OBJECT_0) {
        DWORD exitCode = 1;
        GetExitCodeProcess(process.hProcess, &exitCode);
        // Whatever it left running ends with the job.
        return exitCode == 0 ? Passing() : Failing(CommandFailedText(m_command, exitCode));
    }
    TerminateJobObject(job.Get(), 1);
    return wait == WAIT_TIMEOUT ? Failing(CommandTimedOutText(m_command, m_timeoutSeconds)) : Stopped();
}

}  // namespace cli
