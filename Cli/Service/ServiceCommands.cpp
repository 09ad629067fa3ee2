/*
 * Registers the keep-alive as a Windows service that starts with the system, or stops and removes
 * it. An install creates the service or rewrites the existing one, configures it, stops the old
 * process if there was one, then starts the service and waits until it runs. An uninstall stops
 * the service before deleting it and removes the event source last. Failed manager calls are
 * reported through Fail, which reads the thread's last error, so nothing that changes that error
 * may come in between.
 */
#include "ServiceCommands.h"

#include <windows.h>

#include "ConsoleOutput.h"
#include "ExitCodes.h"
#include "KeepAlive/KeepAliveInstance.h"
#include "Service/AdministratorRights.h"
#include "Service/EventSourceRegistration.h"
#include "Service/ServiceCommandLine.h"
#include "Service/ServiceIdentity.h"
#include "Service/ServiceTexts.h"

namespace cli {

namespace {

// StopAndWait can spend this wait too, before its own 20 s begin, so a stop may take about 50 s in
// all.
const DWORD kStartWaitMs = 30000;
const DWORD kStopWaitMs = 20000;  // the keep-alive's own stop, plus a check command's time-out
const DWORD kPollMs = 100;

// Owns one service-manager handle and closes it at the end of the scope. Null is allowed, for an
// open that failed or was not needed. Copying is off because two owners would close the same
// handle twice.
class ServiceHandle {
public:
    explicit ServiceHandle(SC_HANDLE handle) : m_handle(handle) {}
    ~ServiceHandle() {
        if (m_handle) CloseServiceHandle(m_handle);
    }
    ServiceHandle(const ServiceHandle &) = delete;
    ServiceHandle &operator=(const ServiceHandle &) = delete;
    SC_HANDLE Get() const { return m_handle; }

private:
    SC_HANDLE m_handle;
};

std::wstring Widen(const std::string &text) {
    // main's arguments came through the ANSI code page; the service's will too.
    const int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
    // The text's size is passed instead of -1, so no terminator is counted; empty or unconvertible
    // text gives length 0 and an empty string.
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), &wide[0], length);
    return wide;
}

std::wstring ProgramPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (length == 0) return std::wstring();
        // A path that does not fit is cut and the returned length equals the buffer size, so only
        // a smaller length means a whole path. Otherwise the buffer doubles, from 260 to 520 to
        // 1040.
        if (length < path.size()) return path.substr(0, length);
        path.resize(path.size() * 2);
    }
}

bool QueryStatus(SC_HANDLE service, SERVICE_STATUS_PROCESS &status) {
    DWORD needed = 0;
    return QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE *>(&status),
                                sizeof(status), &needed) != FALSE;
}

// Waits while the service is in `pending`; false on a failed query or time-out.
bool WaitWhile(SC_HANDLE service, DWORD pending, DWORD milliseconds, SERVICE_STATUS_PROCESS &status) {
    const ULONGLONG end = GetTickCount64() + milliseconds;
    for (;;) {
        if (!QueryStatus(service, status)) return false;
        if (status.dwCurrentState != pending) return true;
        if (GetTickCount64() >= end) return false;
        Sleep(kPollMs);
    }
}

// A clean stop: the keep-alive leaves the board as --disable-on-exit says.
bool StopAndWait(SC_HANDLE service) {
    SERVICE_STATUS_PROCESS status = {};
    // A service that is still starting does not accept a stop request, so its start is waited out
    // first.
    if (!WaitWhile(service, SERVICE_START_PENDING, kStartWaitMs, status)) return false;
    if (status.dwCurrentState == SERVICE_STOPPED) return true;
    SERVICE_STATUS ignored = {};
    // A stop already under way needs no second request, and a service that ended by itself since
    // the query (ERROR_SERVICE_NOT_ACTIVE) is no failure.
    if (status.dwCurrentState != SERVICE_STOP_PENDING && !ControlService(service, SERVICE_CONTROL_STOP, &ignored) &&
        GetLastError() != ERROR_SERVICE_NOT_ACTIVE)
        return false;
    const ULONGLONG end = GetTickCount64() + kStopWaitMs;
    while (QueryStatus(service, status) && status.dwCurrentState != SERVICE_STOPPED) {
        if (GetTickCount64() >= end) return false;
        Sleep(kPollMs);
    }
    // The loop also ends on a failed query; the state last read was then not "stopped", so this
    // returns false.
    return status.dwCurrentState == SERVICE_STOPPED;
}

bool Configure(SC_HANDLE service) {
    SERVICE_DESCRIPTIONW description = {const_cast<LPWSTR>(kServiceDescription)};
    if (!ChangeServiceConfig2W(service, SERVICE_CONFIG_DESCRIPTION, &description)) return false;
    // The last action repeats for every later failure: a third that does
    // nothing keeps it to two restarts until the failure count resets.
    SC_ACTION actions[kRestartCount + 1] = {};
    for (unsigned i = 0; i < kRestartCount; ++i) actions[i] = {SC_ACTION_RESTART, kRestartDelayMs};
    actions[kRestartCount] = {SC_ACTION_NONE, 0};
    SERVICE_FAILURE_ACTIONSW failure = {};
    failure.dwResetPeriod = kFailureResetSeconds;
    failure.cActions = kRestartCount + 1;
    failure.lpsaActions = actions;
    // The reset period is the time in seconds without a failure after which the failure count
    // returns to 0.
    return ChangeServiceConfig2W(service, SERVICE_CONFIG_FAILURE_ACTIONS, &failure) != FALSE;
}

// A failed service-manager call; refused access is said as missing rights.
int Fail(const char *command, const std::string &what) {
    // Read before the texts are built, since other calls could overwrite it. Callers holding an
    // error code as a return value put it back with SetLastError first.
    const DWORD error = GetLastError();
    WriteError(error == ERROR_ACCESS_DENIED ? NeedsAdministratorText(command) : ServiceCallFailedText(what, error));
    return kExitFailure;
}

// The keep-alive's exit status as the stopped service reported it.
int ExitCodeOf(const SERVICE_STATUS_PROCESS &status) {
    // The specific code counts only when the Win32 code says there is one, and only from 1 to
    // kExitKeepAliveRunning; anything else becomes the general failure status.
    if (status.dwWin32ExitCode == ERROR_SERVICE_SPECIFIC_ERROR && status.dwServiceSpecificExitCode > 0 &&
        status.dwServiceSpecificExitCode <= kExitKeepAliveRunning)
        return static_cast<int>(status.dwServiceSpecificExitCode);
    return kExitFailure;
}

}  // namespace

int RunServiceInstall(const std::vector<std::string> &options) {
    const char command[] = "service install";
    if (!RunsAsAdministrator()) {
        WriteError(NeedsAdministratorText(command));
        return kExitFailure;
    }
    KeepAliveOwner running = {};
    // Only a keep-alive running outside the service refuses the install; one that the service runs
    // is stopped further down, when its service is replaced.
    if (ReadKeepAliveOwner(running) && !running.service) {
        WriteError(ConsoleKeepAliveRunningText(running.processId));
        return kExitKeepAliveRunning;
    }
    const std::wstring program = ProgramPath();
    std::vector<std::wstring> wideOptions;
    for (const std::string &option : options) wideOptions.push_back(Widen(option));
    const std::wstring commandLine = ServiceCommandLine(program, wideOptions);

    ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT | SC_MANAGER_CREATE_SERVICE));
    if (!manager.Get()) return Fail(command, "open the service manager for");
    // SERVICE_START is needed for more than the start below: Windows also asks for it when
    // Configure sets a restart as failure action.
    const DWORD access = SERVICE_CHANGE_CONFIG | SERVICE_START | SERVICE_STOP | SERVICE_QUERY_STATUS;
    ServiceHandle existing(OpenServiceW(manager.Get(), kServiceName, access));
    const bool replaced = existing.Get() != nullptr;
    // Only "does not exist" leads to creating the service; any other failure to open it ends here,
    // before anything is registered.
    if (!replaced && GetLastError() != ERROR_SERVICE_DOES_NOT_EXIST) return Fail(command, "open");

    // Done before the service starts, so that the source is there for its first events.
    const unsigned long sourceError = RegisterKeepAliveEventSource(program);
    if (sourceError != ERROR_SUCCESS) {
        SetLastError(sourceError);
        return Fail(command, "register the event source of");
    }
    if (replaced) {
        // Null leaves a setting of an existing service as it is, so the account is named here; for
        // CreateServiceW below, a null account already means LocalSystem.
        if (!ChangeServiceConfigW(existing.Get(), SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START,
                                  SERVICE_ERROR_NORMAL, commandLine.c_str(), nullptr, nullptr, nullptr,
                                  L"LocalSystem", L"", kServiceDisplayName))
            return Fail(command, "change");
    }
    ServiceHandle created(replaced ? nullptr
                                   : CreateServiceW(manager.Get(), kServiceName, kServiceDisplayName, access,
                                                    SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START,
                                                    SERVICE_ERROR_NORMAL, commandLine.c_str(), nullptr, nullptr,
                                                    nullptr, nullptr, nullptr));
    const SC_HANDLE service = replaced ? existing.Get() : created.Get();
    if (!service) return Fail(command, "create");
    // Configured before the old process is stopped, so a failure up to this point leaves a running
    // keep-alive running.
    if (!Configure(service)) return Fail(command, "configure");

    // The new options take effect only in a new process.
    if (replaced && !StopAndWait(service)) {
        WriteError(ServiceDidNotStopText(kStopWaitMs / 1000));
        return kExitFailure;
    }
    if (!StartServiceW(service, 0, nullptr)) return Fail(command, "start");
    SERVICE_STATUS_PROCESS status = {};
    if (!WaitWhile(service, SERVICE_START_PENDING, kStartWaitMs, status)) {
        if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_SERVICE_REQUEST_TIMEOUT);
        return Fail(command, "start");
    }
    // WaitWhile succeeds as soon as the start is no longer pending, which includes a service that
    // has already stopped; its own exit status then becomes the command's.
    if (status.dwCurrentState != SERVICE_RUNNING) {
        WriteError(ServiceDidNotStartText(static_cast<unsigned long>(ExitCodeOf(status))));
        return ExitCodeOf(status);
    }
    WriteOut(ServiceInstalledLine(replaced));
    return kExitSuccess;
}

int RunServiceUninstall() {
    const char command[] = "service uninstall";
    if (!RunsAsAdministrator()) {
        WriteError(NeedsAdministratorText(command));
        return kExitFailure;
    }
    ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager.Get()) return Fail(command, "open the service manager for");
    ServiceHandle service(OpenServiceW(manager.Get(), kServiceName, SERVICE_STOP | SERVICE_QUERY_STATUS | DELETE));
    if (!service.Get()) {
        if (GetLastError() != ERROR_SERVICE_DOES_NOT_EXIST) return Fail(command, "open");
        RemoveKeepAliveEventSource();  // left by an earlier, interrupted uninstall
        WriteError(ServiceNotInstalledText());
        return kExitFailure;
    }
    // DeleteService only marks a service for deletion, and a running one would stay until it
    // stopped, so it has to be stopped first.
    if (!StopAndWait(service.Get())) {
        WriteError(ServiceDidNotStopText(kStopWaitMs / 1000));
        return kExitFailure;
    }
    if (!DeleteService(service.Get())) return Fail(command, "remove");
    // Comes after the stop, so the source is still registered while the keep-alive ends. If this
    // fails, the service is already gone, and a repeated uninstall tries the removal again in the
    // "does not exist" branch above.
    const unsigned long sourceError = RemoveKeepAliveEventSource();
    if (sourceError != ERROR_SUCCESS) {
        SetLastError(sourceError);
        return Fail(command, "remove the event source of");
    }
    WriteOut(ServiceRemovedLine());
    return kExitSuccess;
}

}  // namespace cli
