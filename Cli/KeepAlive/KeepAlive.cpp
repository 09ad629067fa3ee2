#include "KeepAlive.h"

#include <windows.h>

#include "ConsoleOutput.h"
#include "ConsoleSignals.h"
#include "ExitCodes.h"
#include "HealthChecks.h"
#include "HealthDecision.h"
#include "KeepAliveInstance.h"
#include "KeepAliveReporter.h"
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

// Never a moment with a shorter count than either side: a longer unit goes
// before the counter, a shorter one after it.
int WriteCount(CountUnit current, CountUnit unit, unsigned counter) {
    int result = WDT_SUCCESS;
    if (unit > current) result = WDT_Set_Count_Mode(unit);
    if (result == WDT_SUCCESS) result = WDT_Set_Counter(static_cast<int>(counter));
    if (result == WDT_SUCCESS && unit < current) result = WDT_Set_Count_Mode(unit);
    return result;
}

class Loop {
public:
    Loop(const KeepAlivePlan &plan, KeepAliveInstance &instance, KeepAliveOwner &self, KeepAliveReporter &reporter)
        : m_plan(plan), m_instance(instance), m_self(self), m_reporter(reporter), m_checker(plan),
          m_start(GetTickCount64()), m_lastFeed(m_start) {
        m_stops[0] = g_stopEvent;
        m_stops[1] = RequestEvent();
    }

    // Rounds until a stop; the board was armed at construction time.
    void Run() {
        unsigned long long roundStart = m_start;
        bool refreshFailed = false;
        for (;;) {
            const unsigned long long due = roundStart + NextRoundDelayMs(m_plan, refreshFailed);
            const unsigned long long now = GetTickCount64();
            if (WaitForMultipleObjects(2, m_stops, FALSE, due > now ? static_cast<DWORD>(due - now) : 0) !=
                WAIT_TIMEOUT)
                return;
            roundStart = GetTickCount64();
            if (!Round(refreshFailed)) return;
        }
    }

private:
    // One round; false when a stop ended a check command.
    bool Round(bool &refreshFailed) {
        const ChecksOutcome checks = m_checker.Run(m_stops, 2);
        if (checks.aborted) return false;
        const unsigned long long now = GetTickCount64();
        const RoundFacts facts = {checks.firstFailing, InStartupGrace(m_plan, now - m_start)};

        DefendPlan();
        refreshFailed = false;
        if (ShouldFeed(facts)) {
            const int result = WDT_Set_Counter(static_cast<int>(m_plan.counter));
            refreshFailed = result != WDT_SUCCESS;
            if (!refreshFailed) m_lastFeed = GetTickCount64();
            if (NoteRefreshFailed(m_memory, refreshFailed))
                m_reporter.Report(KeepAliveEvent::RefreshFailed, RefreshFailedLine(result));
        }

        switch (NoteHealth(m_memory, facts)) {
        case HealthChange::Failing: {
            const unsigned long long graceMs = m_plan.startupGraceSeconds * 1000ull;
            const unsigned long long sinceStart = now - m_start;
            m_reporter.Report(KeepAliveEvent::CheckFailing,
                              CheckFailingLine(checks.failure, facts.inGrace,
                                               BoardLeftMs(m_plan, GetTickCount64() - m_lastFeed),
                                               graceMs > sinceStart ? graceMs - sinceStart : 0));
            break;
        }
        case HealthChange::Passing:
            m_reporter.Report(KeepAliveEvent::ChecksPassing, ChecksPassingLine());
            break;
        case HealthChange::None:
            break;
        }

        m_self.healthy = checks.firstFailing < 0;
        SetFailingCheck(m_self, checks.failure);
        m_instance.UpdateOwner(m_self);
        return true;
    }

    // Another program may have switched the watchdog off or changed its unit
    // (the utility, a script): a 5-minute counter read in seconds would reset
    // a healthy board. The counter itself waits for a healthy round.
    void DefendPlan() {
        const int active = WDT_Get_Active();
        const int unit = WDT_Get_Count_Mode();
        if (IsFailureResult(active) || IsFailureResult(unit)) return;  // the refresh says so
        const PlanFinding found = {active, unit};
        if (PlanChanged(m_plan, found)) {
            if (unit != m_plan.unit) WDT_Set_Count_Mode(m_plan.unit);
            if (active != 1) WDT_Set_Active(1);
        }
        if (NotePlanChanged(m_memory, m_plan, found))
            m_reporter.Report(KeepAliveEvent::PlanChanged, PlanChangedLine(m_plan, active, unit));
    }

    const KeepAlivePlan &m_plan;
    KeepAliveInstance &m_instance;
    KeepAliveOwner &m_self;
    KeepAliveReporter &m_reporter;
    HealthChecker m_checker;
    HANDLE m_stops[2];
    const unsigned long long m_start;
    unsigned long long m_lastFeed;
    HealthMemory m_memory;
};

int Stop(const KeepAlivePlan &plan, KeepAliveReporter &reporter) {
    const bool shutdown = InterlockedCompareExchange(&g_shutdownRequested, 0, 0) != 0;
    int result = WDT_SUCCESS;
    if (shutdown) {
        result = plan.shutdownCounter == 0 ? WDT_Set_Counter(0)
                                           : WriteCount(plan.unit, plan.shutdownUnit, plan.shutdownCounter);
    } else if (plan.disableOnExit) {
        result = WDT_Set_Counter(0);
    }
    if (result != WDT_SUCCESS) {
        reporter.Report(KeepAliveEvent::Stopped,
                        "keep-alive stopped, but the counter could not be written on the way out: " +
                            FailureMessage(result),
                        true);
        return ExitCodeForFailure(result);
    }
    reporter.Report(KeepAliveEvent::Stopped, shutdown ? KeepAliveShutdownLine(plan) : KeepAliveStoppedLine(plan));
    return kExitSuccess;
}

int Run(const KeepAlivePlan &plan, const KeepAliveHost &host, KeepAliveInstance &instance) {
    KeepAliveOwner self = {};
    self.processId = GetCurrentProcessId();
    self.timeoutSeconds = plan.effectiveSeconds;
    self.intervalSeconds = plan.intervalSeconds;
    self.service = host.service;
    self.healthy = true;  // until the first round says otherwise

    KeepAliveReporter reporter(plan.logFile, host.extraSink);
    std::string error;
    if (!reporter.Open(error)) {
        WriteError(error);
        return kExitFailure;
    }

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
    // Armed whatever the checks say: the watchdog's own time-out is the grace
    // for a check that fails from the start.
    const int armed = ArmWatchdog(plan);
    if (armed != WDT_SUCCESS) {
        WriteError(FailureMessage(armed));
        return ExitCodeForFailure(armed);
    }
    Loop loop(plan, instance, self, reporter);
    reporter.Report(KeepAliveEvent::Started, KeepAliveStartedLine(plan, self.processId, host.service));
    loop.Run();
    return Stop(plan, reporter);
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
