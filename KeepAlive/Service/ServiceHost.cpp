#include "KeepAlive/Service/ServiceHost.h"

#include <windows.h>

#include "KeepAlive/Published/KeepAliveInstance.h"
#include "KeepAlive/Run/KeepAliveRun.h"
#include "KeepAlive/Run/StopRequests.h"
#include "KeepAlive/Service/EventLogSink.h"
#include "KeepAlive/ServiceTexts/ServiceIdentity.h"
#include "KeepAlive/Service/ServiceRecovery.h"
#include "KeepAlive/ServiceTexts/ServiceTexts.h"
#include "KeepAlive/Session/SessionChanges.h"
#include "ToolBase/System/ConsoleOutput.h"
#include "ToolBase/Texts/ExitCodes.h"

namespace cli {

namespace {

const DWORD kStartWaitHintMs = 10000;

const KeepAlivePlan *g_plan;
int g_exitCode = kExitFailure;

// The handler runs on the dispatcher's thread, the run on ServiceMain's.
SRWLOCK g_statusLock = SRWLOCK_INIT;
SERVICE_STATUS_HANDLE g_statusHandle;
SERVICE_STATUS g_status;

void ReportState(DWORD state, int exitCode = kExitSuccess) {
    AcquireSRWLockExclusive(&g_statusLock);
    g_status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    // Stopping and pre-shutdown are taken once the watchdog is armed; the
    // console's user changing, where an agent in the user's session
    // watches windows.
    const DWORD sessions = g_plan && !g_plan->responsiveWindows.empty() ? SERVICE_ACCEPT_SESSIONCHANGE : 0;
    g_status.dwControlsAccepted =
        state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_PRESHUTDOWN | sessions : 0;
    const bool pending = state == SERVICE_START_PENDING || state == SERVICE_STOP_PENDING;
    if (g_status.dwCurrentState != state) g_status.dwCheckPoint = 0;
    g_status.dwCurrentState = state;
    g_status.dwCheckPoint = pending ? g_status.dwCheckPoint + 1 : 0;
    g_status.dwWaitHint = state == SERVICE_START_PENDING ? kStartWaitHintMs
                          : state == SERVICE_STOP_PENDING ? kStopWaitMs
                                                          : 0;
    // A clean stop ends with 0: the failure actions, meant for failures, leave the service stopped.
    g_status.dwWin32ExitCode = exitCode == kExitSuccess ? NO_ERROR : ERROR_SERVICE_SPECIFIC_ERROR;
    g_status.dwServiceSpecificExitCode = static_cast<DWORD>(exitCode);
    if (g_statusHandle) SetServiceStatus(g_statusHandle, &g_status);
    ReleaseSRWLockExclusive(&g_statusLock);
}

void WINAPI ServiceMain(DWORD, LPWSTR *) {
    EventLogSink eventLog;
    g_statusHandle = RegisterServiceCtrlHandlerExW(kServiceName, ServiceControlHandler, nullptr);
    if (!g_statusHandle) {
        eventLog.ReportFailure(ServiceHandlerFailedText(GetLastError()));
        return;
    }
    ReportState(SERVICE_START_PENDING);
    // An installer that cannot set the failure actions leaves them to the
    // service; where the manager refuses, the installed ones stay.
    ConfigureOwnServiceRecovery();
    KeepAliveHost host;
    host.service = true;
    host.extraSink = &eventLog;
    host.onRunning = [] { ReportState(SERVICE_RUNNING); };
    g_exitCode = RunKeepAlive(*g_plan, host);
    ReportState(SERVICE_STOPPED, g_exitCode);
}

}  // namespace

unsigned long __stdcall ServiceControlHandler(unsigned long control, unsigned long eventType, void *, void *) {
    switch (control) {
    case SERVICE_CONTROL_STOP:
        ReportState(SERVICE_STOP_PENDING);
        RequestKeepAliveStop();
        return NO_ERROR;
    case SERVICE_CONTROL_PRESHUTDOWN:
        ReportState(SERVICE_STOP_PENDING);
        RequestKeepAliveShutdown();
        return NO_ERROR;
    case SERVICE_CONTROL_INTERROGATE:
        return NO_ERROR;
    case SERVICE_CONTROL_SESSIONCHANGE:
        // The agent of a user who left is ended at the next question.
        if (ChangesConsoleUser(eventType)) NoteSessionChange();
        return NO_ERROR;
    default:
        return ERROR_CALL_NOT_IMPLEMENTED;
    }
}

int RunServiceHost(const KeepAlivePlan &plan) {
    g_plan = &plan;
    SERVICE_TABLE_ENTRYW table[] = {{const_cast<LPWSTR>(kServiceName), ServiceMain}, {nullptr, nullptr}};
    if (StartServiceCtrlDispatcherW(table)) return g_exitCode;
    const DWORD error = GetLastError();
    if (error == ERROR_FAILED_SERVICE_CONTROLLER_CONNECT) WriteError(ServiceRunFromConsoleText());
    else WriteError(ServiceCallFailedText("connect to the service manager as", error));
    return kExitFailure;
}

}  // namespace cli
