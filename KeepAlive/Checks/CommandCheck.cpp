#include "KeepAlive/Checks/CommandCheck.h"

#include <windows.h>

#include <vector>

#include "KeepAlive/Checks/CommandTrust.h"
#include "KeepAlive/Health/HealthCheckTexts.h"
#include "ToolBase/System/UniqueHandle.h"
#include "ToolBase/System/WideText.h"
#include "ToolBase/Texts/QuotedArgument.h"

namespace cli {

// A command's process, made suspended inside its job; or why it could not be.
// Whoever holds it last and has not taken the handles ends the process:
// closing the job ends everything in it.
struct CommandCheck::Launch {
    std::string notStarted;
    HANDLE job = nullptr;
    HANDLE process = nullptr;
    HANDLE thread = nullptr;
    ~Launch() {
        if (thread) CloseHandle(thread);
        if (process) CloseHandle(process);
        if (job) CloseHandle(job);
    }
};

namespace {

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

// Finds the program and makes its process, suspended in a job of its own.
// May block as long as the program's path does (a share that hangs).
void LaunchSuspended(const std::string &command, bool judged, CommandCheck::Launch &launch) {
    // The program is found here and named to CreateProcess, so that an
    // unquoted path with spaces fails plainly instead of starting whatever
    // a shorter prefix of it names (C:\Program.exe).
    const std::string program = CommandProgram(command);
    if (program.empty()) {
        launch.notStarted = "it names no program";
        return;
    }
    std::wstring path;
    if (!FindCommandProgram(program, path, launch.notStarted)) return;
    // Run with more rights than its users: nothing they can change.
    if (judged) {
        launch.notStarted = CommandUsersCanChange(command, path, CurrentFolder());
        if (!launch.notStarted.empty()) return;
    }
    launch.job = CreateKillingJob();
    if (!launch.job) {
        launch.notStarted = WindowsErrorText(GetLastError());
        return;
    }
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    Handle nul(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                           OPEN_EXISTING, 0, nullptr));
    if (!nul.Valid()) {
        launch.notStarted = WindowsErrorText(GetLastError());
        return;
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nul.Get();
    const std::wstring wide = Wide(command);
    std::vector<wchar_t> commandLine(wide.begin(), wide.end());
    commandLine.push_back(L'\0');
    PROCESS_INFORMATION process = {};
    // Suspended until it is in the job, so that no child escapes it.
    if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW | CREATE_SUSPENDED, nullptr,
                        nullptr, &startup, &process)) {
        launch.notStarted = WindowsErrorText(GetLastError());
        return;
    }
    launch.process = process.hProcess;
    launch.thread = process.hThread;
    if (!AssignProcessToJobObject(launch.job, process.hProcess)) {
        launch.notStarted = WindowsErrorText(GetLastError());
        TerminateProcess(process.hProcess, 1);
    }
}

}  // namespace

CommandCheck::CommandCheck(const std::string &command, unsigned timeoutSeconds, const StopSignal &stop, bool judged)
    : m_command(command), m_timeoutSeconds(timeoutSeconds), m_stop(stop), m_judged(judged) {}

CheckResult CommandCheck::Run() {
    const auto notStarted = [this](const std::string &why) { return Failing(CommandNotStartedText(m_command, why)); };
    const unsigned long long begin = GetTickCount64();
    const unsigned long long timeoutMs = m_timeoutSeconds * 1000ull;
    // Finding and loading the program counts in the time-out: its path may hang.
    // One left behind by an earlier round is waited for again, not doubled.
    if (!m_launching.Busy()) {
        const std::shared_ptr<Launch> launch = std::make_shared<Launch>();
        const std::string command = m_command;
        const bool judged = m_judged;
        if (!m_launching.Start([launch, command, judged] { LaunchSuspended(command, judged, *launch); }))
            return notStarted(WindowsErrorText(GetLastError()));
        m_launch = launch;
    }
    switch (m_launching.Wait(static_cast<unsigned long>(timeoutMs), m_stop)) {
    case CallEnd::Answered: break;
    case CallEnd::Stopped: return Stopped();
    case CallEnd::TimedOut: return Failing(CommandNoAnswerText(m_command, m_timeoutSeconds));
    case CallEnd::NotStarted: return notStarted(WindowsErrorText(GetLastError()));
    case CallEnd::WaitFailed: return Failing(WaitFailedText("command " + Quoted(m_command), GetLastError()));
    }
    const std::shared_ptr<Launch> launch = std::move(m_launch);
    if (!launch->notStarted.empty()) return notStarted(launch->notStarted);
    // Taken from here on: closing the job ends what it holds.
    Handle job(launch->job), processHandle(launch->process), thread(launch->thread);
    launch->job = launch->process = launch->thread = nullptr;
    // A program left suspended would only ever time out: said as not started, and ended with its job.
    if (ResumeThread(thread.Get()) == static_cast<DWORD>(-1)) return notStarted(WindowsErrorText(GetLastError()));

    const unsigned long long spent = GetTickCount64() - begin;
    const DWORD leftMs = spent < timeoutMs ? static_cast<DWORD>(timeoutMs - spent) : 0;
    std::vector<HANDLE> waits(1, processHandle.Get());
    for (unsigned long i = 0; i < m_stop.count; ++i) waits.push_back(m_stop.events[i]);
    const DWORD wait = WaitForMultipleObjects(static_cast<DWORD>(waits.size()), waits.data(), FALSE, leftMs);
    if (wait == WAIT_OBJECT_0) {
        DWORD exitCode = 1;
        // Whatever it left running ends with the job. An exit status that
        // cannot be read is no exit status of the command's.
        if (!GetExitCodeProcess(processHandle.Get(), &exitCode))
            return Failing(CommandExitUnreadText(m_command, GetLastError()));
        return exitCode == 0 ? Passing() : Failing(CommandFailedText(m_command, exitCode));
    }
    const DWORD waitError = GetLastError();
    TerminateJobObject(job.Get(), 1);
    if (wait == WAIT_FAILED) return Failing(WaitFailedText("command " + Quoted(m_command), waitError));
    return wait == WAIT_TIMEOUT ? Failing(CommandTimedOutText(m_command, m_timeoutSeconds)) : Stopped();
}

}  // namespace cli
