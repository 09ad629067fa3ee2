#include "KeepAlive/Service/ServiceCommands.h"

#include <windows.h>

#include "KeepAlive/Checks/CommandTrust.h"
#include "KeepAlive/Core/KeepAliveTexts.h"
#include "KeepAlive/Health/HealthCheckTexts.h"
#include "KeepAlive/Plan/CheckKinds.h"
#include "KeepAlive/Plan/RecoveryPlan.h"
#include "KeepAlive/Published/KeepAliveInstance.h"
#include "KeepAlive/Service/EventSourceRegistration.h"
#include "KeepAlive/ServiceTexts/ServiceCommandLine.h"
#include "KeepAlive/ServiceTexts/ServiceIdentity.h"
#include "KeepAlive/Service/ServiceRecovery.h"
#include "KeepAlive/ServiceTexts/ServiceTexts.h"
#include "ToolBase/System/AdministratorRights.h"
#include "ToolBase/System/ConsoleOutput.h"
#include "ToolBase/System/FolderJudge.h"
#include "ToolBase/System/UniqueHandle.h"
#include "ToolBase/System/WideText.h"
#include "ToolBase/Texts/ExitCodes.h"

namespace cli {

namespace {

const DWORD kStartWaitMs = 30000;
const DWORD kPollMs = 100;
// A running service arms at once, or says within its first try why it cannot.
const DWORD kArmedWaitMs = 5000;

std::wstring SystemFolder() {
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    return length && length < MAX_PATH ? std::wstring(folder, length) : std::wstring(L"C:\\Windows\\System32");
}

std::wstring ProgramPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (length == 0) return std::wstring();
        if (length < path.size()) return path.substr(0, length);
        path.resize(path.size() * 2);
    }
}

bool QueryStatus(SC_HANDLE service, SERVICE_STATUS_PROCESS &status) {
    DWORD needed = 0;
    return QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE *>(&status),
                                sizeof(status), &needed) != FALSE;
}

// Waits while the service is in `pending`: 0 when it left that state,
// otherwise the failed query's error or ERROR_SERVICE_REQUEST_TIMEOUT.
DWORD WaitWhile(SC_HANDLE service, DWORD pending, DWORD milliseconds, SERVICE_STATUS_PROCESS &status) {
    const ULONGLONG end = GetTickCount64() + milliseconds;
    for (;;) {
        if (!QueryStatus(service, status)) return GetLastError();
        if (status.dwCurrentState != pending) return ERROR_SUCCESS;
        if (GetTickCount64() >= end) return ERROR_SERVICE_REQUEST_TIMEOUT;
        Sleep(kPollMs);
    }
}

// A clean stop: the keep-alive leaves the board as --disable-on-exit says.
// `status` is the stopped service's, for the keep-alive's exit status.
bool StopAndWait(SC_HANDLE service, SERVICE_STATUS_PROCESS &status) {
    status = SERVICE_STATUS_PROCESS();
    if (WaitWhile(service, SERVICE_START_PENDING, kStartWaitMs, status) != ERROR_SUCCESS) return false;
    if (status.dwCurrentState == SERVICE_STOPPED) return true;
    SERVICE_STATUS ignored = {};
    if (status.dwCurrentState != SERVICE_STOP_PENDING && !ControlService(service, SERVICE_CONTROL_STOP, &ignored) &&
        GetLastError() != ERROR_SERVICE_NOT_ACTIVE)
        return false;
    const ULONGLONG end = GetTickCount64() + kStopWaitMs;
    while (QueryStatus(service, status) && status.dwCurrentState != SERVICE_STOPPED) {
        if (GetTickCount64() >= end) return false;
        Sleep(kPollMs);
    }
    return status.dwCurrentState == SERVICE_STOPPED;
}

// The description, and the restarts after a crash.
DWORD Configure(SC_HANDLE service) {
    SERVICE_DESCRIPTIONW description = {const_cast<LPWSTR>(kServiceDescription)};
    if (!ChangeServiceConfig2W(service, SERVICE_CONFIG_DESCRIPTION, &description)) return GetLastError();
    return ConfigureServiceRecovery(service);
}

// A failed service-manager call; refused access is said as missing rights.
int Fail(const char *command, const std::string &what, DWORD error) {
    WriteError(error == ERROR_ACCESS_DENIED ? NeedsAdministratorText(command) : ServiceCallFailedText(what, error));
    return kExitFailure;
}

// What the running service says of itself once it has claimed the machine.
struct Arming {
    bool namesHeld = false;   // no record of its own: another program holds the keep-alive's names
    std::string waitingFor;   // why it has not armed the board yet; empty once armed
};

// Reads the service's record, written before it reports running, until it
// armed the board or says why it cannot (a few seconds at most). None at
// all means it runs without the keep-alive's names, so `keepalive stop` and
// `status` cannot find it.
Arming ArmingOf(DWORD processId) {
    Arming arming;
    bool found = false;
    const ULONGLONG end = GetTickCount64() + kArmedWaitMs;
    for (;;) {
        KeepAliveOwner owner = {};
        if (ReadKeepAliveOwner(owner) && owner.processId == processId) {
            found = true;
            if (owner.startTick) return arming;
            arming.waitingFor = OwnerText(owner.waitingFor);
            if (!arming.waitingFor.empty()) return arming;
        }
        if (GetTickCount64() >= end) break;
        Sleep(kPollMs);
    }
    arming.namesHeld = !found;
    return arming;
}

// The keep-alive's exit status as the stopped service reported it.
int ExitCodeOf(const SERVICE_STATUS_PROCESS &status) {
    if (status.dwWin32ExitCode == ERROR_SERVICE_SPECIFIC_ERROR && status.dwServiceSpecificExitCode > 0 &&
        status.dwServiceSpecificExitCode <= kExitKeepAliveRunning)
        return static_cast<int>(status.dwServiceSpecificExitCode);
    return kExitFailure;
}

// Stops the service and judges its last write, for uninstall and stop
// alike: kExitSuccess once it stopped cleanly, else says why.
int StopJudged(SC_HANDLE service, bool uninstalling) {
    SERVICE_STATUS_PROCESS stopped = {};
    if (!StopAndWait(service, stopped)) {
        WriteError(ServiceDidNotStopText(kStopWaitMs / 1000, uninstalling));
        return kExitFailure;
    }
    // A stop whose last write failed leaves the watchdog counting: the
    // service stays, and its failure actions start it again to feed it.
    if (stopped.dwWin32ExitCode != NO_ERROR) {
        WriteError(ServiceStoppedWithErrorText(static_cast<unsigned long>(ExitCodeOf(stopped)), uninstalling));
        return kExitFailure;
    }
    return kExitSuccess;
}

// Why the service may not run with `plan`, for the first of its files, in a
// folder users other than administrators can change or swap; empty when none.
std::string FolderProblemOf(const KeepAlivePlan &plan) {
    for (const ServiceFile &file : ServiceFiles(plan, Utf8(ProgramPath()))) {
        const std::wstring folder = FolderHolding(Wide(file.path));
        const std::string problem = file.written ? FolderUsersCanChange(folder) : FolderUsersCanChangeWhereMade(folder);
        if (!problem.empty()) return problem;
    }
    return std::string();
}

// Why the service may not run `plan` as LocalSystem; empty when it may. As
// at run time: each program is found as it would be started, and what each
// command names is judged from the system folder, where the service starts.
std::string PlanProblem(const KeepAlivePlan &plan) {
    std::wstring found;
    std::string why;
    if (!plan.restartApp.empty() && !FindCommandProgram(CommandProgram(plan.restartApp), found, why))
        return ServiceProgramNotFoundText("--restart-app", plan.restartApp, why);
    if (!plan.repairCommand.empty() && !FindCommandProgram(CommandProgram(plan.repairCommand), found, why))
        return ServiceProgramNotFoundText("--repair-command", plan.repairCommand, why);
    const std::string folders = FolderProblemOf(plan);
    if (!folders.empty()) return folders;
    for (const ServiceCommand &command : ElevatedCommands(plan)) {
        const std::string problem = CommandArgumentsUsersCanChange(command.command, SystemFolder());
        if (!problem.empty()) return ServiceCommandRefusedText(command.option, command.command, problem);
    }
    return std::string();
}

// Checks that name their program alone: those a user's program could fail
// are refused, the others said with the path form.
int CheckPlan(const KeepAlivePlan &plan) {
    const std::vector<PlannedCheck> named = ChecksByNameAlone(plan);
    for (const PlannedCheck &check : named)
        if (kCheckKinds[check.kind].nameAlone == NameAlone::Trips) {
            WriteError(NameAloneRefusedText(kCheckKinds[check.kind].option, check.target));
            return kExitBadInput;
        }
    const std::string problem = PlanProblem(plan);
    if (!problem.empty()) {
        WriteError(problem);
        return kExitBadInput;
    }
    for (const PlannedCheck &check : named) WriteError(NameAloneWarningText(kCheckKinds[check.kind].option, check.target));
    return kExitSuccess;
}

}  // namespace

int RunServiceCheck(const KeepAlivePlan &plan) {
    const int checked = CheckPlan(plan);
    // What a failure meets, with the longest the repairs may feed it.
    if (checked == kExitSuccess && HasHealthChecks(plan)) WriteOut(RecoveryDescription(plan) + "\n");
    return checked;
}

int RunServiceInstall(const std::vector<std::string> &options, const KeepAlivePlan &plan) {
    const char command[] = "service install";
    if (!RunsAsAdministrator()) {
        WriteError(NeedsAdministratorText(command));
        return kExitFailure;
    }
    // Nothing is registered for a plan that service check refuses.
    const int checked = CheckPlan(plan);
    if (checked != kExitSuccess) return checked;
    KeepAliveOwner running = {};
    if (ReadKeepAliveOwner(running) && !running.service) {
        WriteError(ConsoleKeepAliveRunningText(running.processId));
        return kExitKeepAliveRunning;
    }
    const std::wstring program = ProgramPath();
    std::vector<std::wstring> wideOptions;
    for (const std::string &option : options) wideOptions.push_back(Wide(option));
    const std::wstring commandLine = ServiceCommandLine(program, wideOptions);

    ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT | SC_MANAGER_CREATE_SERVICE));
    if (!manager.Get()) return Fail(command, "open the service manager for", GetLastError());
    const DWORD access = SERVICE_CHANGE_CONFIG | SERVICE_START | SERVICE_STOP | SERVICE_QUERY_STATUS;
    ServiceHandle existing(OpenServiceW(manager.Get(), kServiceName, access));
    const bool replaced = existing.Get() != nullptr;
    const DWORD openError = replaced ? ERROR_SUCCESS : GetLastError();
    if (!replaced && openError != ERROR_SERVICE_DOES_NOT_EXIST) return Fail(command, "open", openError);

    const DWORD sourceError = RegisterKeepAliveEventSource(program);
    if (sourceError != ERROR_SUCCESS) return Fail(command, "register the event source of", sourceError);
    if (replaced) {
        if (!ChangeServiceConfigW(existing.Get(), SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START,
                                  SERVICE_ERROR_NORMAL, commandLine.c_str(), nullptr, nullptr, nullptr,
                                  L"LocalSystem", L"", kServiceDisplayName))
            return Fail(command, "change", GetLastError());
    }
    ServiceHandle created(replaced ? nullptr
                                   : CreateServiceW(manager.Get(), kServiceName, kServiceDisplayName, access,
                                                    SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START,
                                                    SERVICE_ERROR_NORMAL, commandLine.c_str(), nullptr, nullptr,
                                                    nullptr, nullptr, nullptr));
    const SC_HANDLE service = replaced ? existing.Get() : created.Get();
    if (!service) return Fail(command, "create", GetLastError());
    const DWORD configureError = Configure(service);
    if (configureError != ERROR_SUCCESS) return Fail(command, "configure", configureError);

    // The new options take effect only in a new process.
    SERVICE_STATUS_PROCESS stopped = {};
    if (replaced && !StopAndWait(service, stopped)) {
        WriteError(ServiceDidNotStopText(kStopWaitMs / 1000, true));
        return kExitFailure;
    }
    if (!StartServiceW(service, 0, nullptr)) return Fail(command, "start", GetLastError());
    SERVICE_STATUS_PROCESS status = {};
    const DWORD startError = WaitWhile(service, SERVICE_START_PENDING, kStartWaitMs, status);
    if (startError != ERROR_SUCCESS) return Fail(command, "start", startError);
    if (status.dwCurrentState != SERVICE_RUNNING) {
        WriteError(ServiceDidNotStartText(static_cast<unsigned long>(ExitCodeOf(status))));
        return ExitCodeOf(status);
    }
    const Arming arming = ArmingOf(status.dwProcessId);
    WriteOut(ServiceInstalledLine(replaced, arming.namesHeld));
    if (!arming.waitingFor.empty()) WriteOut(ServiceWaitingLine(arming.waitingFor));
    return kExitSuccess;
}

namespace {

enum class Opened { Yes, NotInstalled, Failed };

// The installed service, opened by an administrator with `access`; a
// failure is said, as `command` meets it.
Opened OpenInstalled(const char *command, unsigned long access, ServiceHandle &manager, ServiceHandle &service,
                     int &exitCode) {
    exitCode = kExitFailure;
    if (!RunsAsAdministrator()) {
        WriteError(NeedsAdministratorText(command));
        return Opened::Failed;
    }
    manager.Reset(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager.Get()) {
        exitCode = Fail(command, "open the service manager for", GetLastError());
        return Opened::Failed;
    }
    service.Reset(OpenServiceW(manager.Get(), kServiceName, access));
    if (service.Get()) return Opened::Yes;
    const DWORD error = GetLastError();
    if (error == ERROR_SERVICE_DOES_NOT_EXIST) return Opened::NotInstalled;
    exitCode = Fail(command, "open", error);
    return Opened::Failed;
}

}  // namespace

int RunServiceUninstall() {
    const char command[] = "service uninstall";
    ServiceHandle manager, service;
    int exitCode = kExitFailure;
    switch (OpenInstalled(command, SERVICE_STOP | SERVICE_QUERY_STATUS | DELETE, manager, service, exitCode)) {
    case Opened::Failed: return exitCode;
    case Opened::NotInstalled:
        RemoveKeepAliveEventSource();  // left by an earlier, interrupted uninstall
        WriteError(ServiceNotInstalledText());
        return kExitFailure;
    case Opened::Yes: break;
    }
    const int stopped = StopJudged(service.Get(), true);
    if (stopped != kExitSuccess) return stopped;
    if (!DeleteService(service.Get())) return Fail(command, "remove", GetLastError());
    const DWORD sourceError = RemoveKeepAliveEventSource();
    if (sourceError != ERROR_SUCCESS) return Fail(command, "remove the event source of", sourceError);
    WriteOut(ServiceRemovedLine());
    return kExitSuccess;
}

// What an installer runs before it removes the service: the same stop and
// judgement as uninstall, the service left in place.
int RunServiceStop() {
    ServiceHandle manager, service;
    int exitCode = kExitFailure;
    switch (OpenInstalled("service stop", SERVICE_STOP | SERVICE_QUERY_STATUS, manager, service, exitCode)) {
    case Opened::Failed: return exitCode;
    case Opened::NotInstalled:
        WriteOut(ServiceNothingToStopLine());
        return kExitSuccess;
    case Opened::Yes: break;
    }
    const int stopped = StopJudged(service.Get(), false);
    if (stopped == kExitSuccess) WriteOut(ServiceStoppedLine());
    return stopped;
}

}  // namespace cli
