/*
 * Turns requests from the service and the console into set events that end the run's waits. The
 * service side shares one event, made on first use, and a shutdown flag. The console side signals
 * the handles given to ListenToConsole, which stores them before it registers the handler that
 * reads them.
 */
#include "KeepAlive/Run/StopRequests.h"

#include <windows.h>

#include "KeepAlive/Run/ConsoleSignals.h"

namespace cli {

namespace {

// Closing the console leaves a handler about 5 s before the process is ended.
const DWORD kCloseGraceMs = 4500;

HANDLE g_requestEvent;
volatile LONG g_shutdownRequested;
HANDLE g_consoleStopEvent;
HANDLE g_consoleFinishedEvent;

BOOL WINAPI OnConsoleControl(DWORD controlType) {
    // TRUE for a log-off too: the default handler would end the process.
    if (!ConsoleSignalStopsKeepAlive(controlType)) return TRUE;
    SetEvent(g_consoleStopEvent);
    if (ConsoleSignalEndsProcess(controlType) && g_consoleFinishedEvent)
        WaitForSingleObject(g_consoleFinishedEvent, kCloseGraceMs);
    return TRUE;
}

}  // namespace

void *StopRequestEvent() {
    if (!g_requestEvent) {
        // Manual reset, so a request stays set until ForgetStopRequests. If two threads create one
        // at once, the loser closes its own.
        HANDLE created = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (InterlockedCompareExchangePointer(&g_requestEvent, created, nullptr) != nullptr) CloseHandle(created);
    }
    return g_requestEvent;
}

void RequestKeepAliveStop() { SetEvent(StopRequestEvent()); }

void RequestKeepAliveShutdown() {
    // Set before the event, so that a run woken by it already sees the shutdown.
    InterlockedExchange(&g_shutdownRequested, 1);
    SetEvent(StopRequestEvent());
}

bool ShutdownRequested() { return InterlockedCompareExchange(&g_shutdownRequested, 0, 0) != 0; }

void ListenToConsole(void *stopEvent, void *finishedEvent) {
    g_consoleStopEvent = stopEvent;
    g_consoleFinishedEvent = finishedEvent;
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

void ForgetStopRequests() {
    ResetEvent(StopRequestEvent());
    InterlockedExchange(&g_shutdownRequested, 0);
}

}  // namespace cli
