#include "CommandCheck.h"

#include <windows.h>

#include <vector>

#include "HealthCheckTexts.h"

namespace cli {

namespace {

// Handles closed on every way out.
class Handle {
public:
    explicit Handle(HANDLE handle = nullptr) : m_handle(handle) {}
    ~Handle() {
        if (m_handle && m_handle != INVALID_HANDLE_VALUE) CloseHandle(m_handle);
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    HANDLE Get() const { return m_handle; }
    bool Valid() const { return m_handle && m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle;
};

CommandOutcome Outcome(CommandResult result, unsigned long exitCode = 0, const std::string &why = std::string()) {
    CommandOutcome outcome;
    outcome.result = result;
    outcome.exitCode = exitCode;
    outcome.why = why;
    return outcome;
}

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

CommandOutcome RunCheckCommand(const std::string &command, unsigned long timeoutMs, void *const *abortEvents,
                               unsigned long abortCount) {
    // The program is found here and named to CreateProcess, so that an
    // unquoted path with spaces fails plainly instead of starting whatever
    // a shorter prefix of it names (C:\Program.exe).
    const std::string program = CommandProgram(command);
    if (program.empty()) return Outcome(CommandResult::NotStarted, 0, "it names no program");
    char path[MAX_PATH];
    const DWORD found = SearchPathA(nullptr, program.c_str(), ".exe", MAX_PATH, path, nullptr);
    if (found == 0 || found >= MAX_PATH) return Outcome(CommandResult::NotStarted, 0, "program " + program + " not found");

    Handle job(CreateKillingJob());
    if (!job.Valid()) return Outcome(CommandResult::NotStarted, 0, ErrorText(GetLastError()));

    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    Handle nul(CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                           OPEN_EXISTING, 0, nullptr));
    if (!nul.Valid()) return Outcome(CommandResult::NotStarted, 0, ErrorText(GetLastError()));

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nul.Get();
    std::vector<char> commandLine(command.begin(), command.end());
    commandLine.push_back('\0');
    PROCESS_INFORMATION process = {};
    // Suspended until it is in the job, so that no child escapes it.
    if (!CreateProcessA(path, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW | CREATE_SUSPENDED,
                        nullptr, nullptr, &startup, &process))
        return Outcome(CommandResult::NotStarted, 0, ErrorText(GetLastError()));
    Handle processHandle(process.hProcess), thread(process.hThread);
    if (!AssignProcessToJobObject(job.Get(), process.hProcess)) {
        const DWORD error = GetLastError();
        TerminateProcess(process.hProcess, 1);
        return Outcome(CommandResult::NotStarted, 0, ErrorText(error));
    }
    ResumeThread(process.hThread);

    std::vector<HANDLE> waits(1, process.hProcess);
    for (unsigned long i = 0; i < abortCount; ++i) waits.push_back(abortEvents[i]);
    const DWORD wait = WaitForMultipleObjects(static_cast<DWORD>(waits.size()), waits.data(), FALSE, timeoutMs);
    if (wait == WAIT_OBJECT_0) {
        DWORD exitCode = 1;
        GetExitCodeProcess(process.hProcess, &exitCode);
        // Whatever it left running ends with the job.
        return exitCode == 0 ? Outcome(CommandResult::Passed) : Outcome(CommandResult::Failed, exitCode);
    }
    TerminateJobObject(job.Get(), 1);
    return Outcome(wait == WAIT_TIMEOUT ? CommandResult::TimedOut : CommandResult::Aborted);
}

}  // namespace cli
