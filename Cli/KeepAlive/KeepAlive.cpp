#include "KeepAlive.h"

#include <windows.h>

#include "ConsoleOutput.h"
#include "ConsoleSignals.h"
#include "ExitCodes.h"
#include "KeepAliveInstance.h"
#include "KeepAliveTexts.h"
#include "LibrarySession.h"
#include "ResultMessages.h"
#include "Tarrow_WDT.h"

namespace cli {

namespace {

// Closing the console leaves a handler about 5 s before the process is ended.
const DWORD kCloseGraceMs = 4500;
const DWORD kStopWaitMs = 10000;

HANDLE g_stopEvent;
HANDLE g_finishedEvent;

// Requests from this process's other threads (the service's control handler):
// made before a run starts, they stop it at its first wait.
HANDLE g_requestEvent;
volatile LONG g_shutdownRequested;

HANDLE RequestEvent() {
    if (!g_requestEvent) {
        HANDLE created = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (InterlockedCompareExchangePointer(&g_requestEvent, created, nullptr) != nullptr)
            CloseHandle(created);
    }
    return g_requestEvent;
}

// Stopped by another process (`keepalive stop`, the console) or by this one.
bool WaitForStop(DWORD milliseconds) {
    const HANDLE events[2] = {g_stopEvent, RequestEvent()};
    return WaitForMultipleObjects(2, events, FALSE, milliseconds) != WAIT_TIMEOUT;
}

BOOL WINAPI OnConsoleControl(DWORD controlType) {
    // TRUE for a log-off too: the default handler would end the process.
    if (!ConsoleSignalStopsKeepAlive(controlType)) return TRUE;
    SetEvent(g_stopEvent);
    if (ConsoleSignalEndsProcess(controlType) && g_finishedEvent)
        WaitForSingleObject(g_finishedEvent, kCloseGraceMs);
    return TRUE;
}

int ArmWatchdog(const KeepAlivePlan &plan) {
    int result = WDT_Set_Count_Mode(plan.unit);
    if (result == WDT_SUCCESS) result = WDT_Set_Counter(static_cast<int>(plan.counter));
    if (result == WDT_SUCCESS) result = WDT_Set_Active(1);
    return result;
}

// Refreshes until the stop event is set; every failed refresh says so once.
void Refresh(const KeepAlivePlan &plan) {
    const DWORD interval = plan.intervalSeconds * 1000;
    while (!WaitForStop(interval)) {
        const int result = WDT_Set_Counter(static_cast<int>(plan.counter));
        if (result != WDT_SUCCESS) WriteError(RefreshFailedText(result));
    }
}

// Never a moment with a shorter count than either side: a longer unit goes
// before the counter, a shorter one after it.
int WriteCount(CountUnit current, CountUnit unit, unsigned counter) {
    int result = WDT_SUCCESS;
    if (unit > current) result = WDT_Set_Count_Mode(unit);
    if (result == WDT_SUCCESS) result = WDT_Set_Counter(static_cast<int>(counter));
    if (result == WDT_SUCCESS && unit < current) result = WDT_Set_Count_Mode(unit);
    return result;
}

int Stop(const KeepAlivePlan &plan) {
    int exitCode = kExitSuccess;
    const bool shutdown = InterlockedCompareExchange(&g_shutdownRequested, 0, 0) != 0;
    int result = WDT_SUCCESS;
    if (shutdown) {
        result = plan.shutdownCounter == 0 ? WDT_Set_Counter(0)
                                           : WriteCount(plan.unit, plan.shutdownUnit, plan.shutdownCounter);
    } else if (plan.disableOnExit) {
        result = WDT_Set_Counter(0);
    }
    if (result != WDT_SUCCESS) {
        WriteError("could not write the counter on exit: " + FailureMessage(result));
        exitCode = ExitCodeForFailure(result);
    }
    if (exitCode == kExitSuccess) WriteOut(KeepAliveStoppedLine(plan));
    return exitCode;
}

int Run(const KeepAlivePlan &plan, const KeepAliveHost &host, KeepAliveInstance &instance) {
    KeepAliveOwner self = {};
    self.processId = GetCurrentProcessId();
    self.timeoutSeconds = plan.effectiveSeconds;
    self.intervalSeconds = plan.intervalSeconds;
    self.service = host.service;
    self.healthy = true;
    KeepAliveOwner running;
    switch (instance.Claim(self, running)) {
    case ClaimResult::AlreadyRunning:
        WriteError(AnotherKeepAliveText(running));
        return kExitKeepAliveRunning;
    case ClaimResult::Failed:
        WriteError("cannot create the keep-alive's named objects (error " +
                   std::to_string(GetLastError()) + ")");
        return kExitFailure;
    case ClaimResult::Claimed:
        break;
    }

    g_stopEvent = instance.StopEvent();
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);

    LibrarySession session;
    if (!session.Ready()) {
        WriteError(FailureMessage(WDT_ERROR_NOT_READY));
        return ExitCodeForFailure(WDT_ERROR_NOT_READY);
    }
    const int armed = ArmWatchdog(plan);
    if (armed != WDT_SUCCESS) {
        WriteError(FailureMessage(armed));
        return ExitCodeForFailure(armed);
    }
    WriteOut(KeepAliveStartedLine(plan, self.processId));
    Refresh(plan);
    return Stop(plan);
}

}  // namespace

int RunKeepAlive(const KeepAlivePlan &plan, const KeepAliveHost &host) {
    g_finishedEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    int exitCode;
    {
        // The instance is given back only after the board is left as promised,
        // so that `keepalive stop` returns once counter 0 is written.
        KeepAliveInstance instance;
        exitCode = Run(plan, host, instance);
    }
    if (g_finishedEvent) SetEvent(g_finishedEvent);
    // A request belongs to the run it ended.
    ResetEvent(RequestEvent());
    InterlockedExchange(&g_shutdownRequested, 0);
    return exitCode;
}

void RequestKeepAliveStop() { SetEvent(RequestEvent()); }

void RequestKeepAliveShutdown() {
    InterlockedExchange(&g_shutdownRequested, 1);
    SetEvent(RequestEvent());
}

int RunKeepAliveStop() {
    KeepAliveOwner owner;
    switch (StopKeepAlive(kStopWaitMs, owner)) {
    case StopResult::Stopped:
        WriteOut(KeepAliveEndedLine(owner));
        return kExitSuccess;
    case StopResult::Requested:
        WriteOut("asked the keep-alive to stop\n");
        return kExitSuccess;
    case StopResult::StillRunning:
        WriteError(KeepAliveNotEndedText(owner, kStopWaitMs / 1000));
        return kExitFailure;
    case StopResult::AccessDenied:
        WriteError("not allowed to stop the running keep-alive; run as administrator or as the "
                   "account that started it");
        return kExitFailure;
    case StopResult::NotRunning:
        break;
    }
    WriteError(NoKeepAliveText());
    return kExitFailure;
}

}  // namespace cli
