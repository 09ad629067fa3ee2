#include "KeepAlive/Run/KeepAliveRun.h"

#include <windows.h>

#include <memory>

#include "KeepAlive/Checks/PlanChecks.h"
#include "KeepAlive/Core/EventQueue.h"
#include "KeepAlive/Core/KeepAliveCore.h"
#include "KeepAlive/Core/KeepAliveTexts.h"
#include "KeepAlive/Published/KeepAliveInstance.h"
#include "KeepAlive/Run/KeepAliveReporter.h"
#include "KeepAlive/Run/LibraryBoard.h"
#include "KeepAlive/Run/MetricsFile.h"
#include "KeepAlive/Published/JournalFiles.h"
#include "KeepAlive/Run/StopRequests.h"
#include "KeepAlive/Run/SystemClock.h"
#include "KeepAlive/Session/SessionAgents.h"
#include "ToolBase/System/AdministratorRights.h"
#include "ToolBase/System/ConsoleOutput.h"
#include "ToolBase/System/FolderJudge.h"
#include "ToolBase/System/LibrarySession.h"
#include "ToolBase/System/LibraryVersion.h"
#include "ToolBase/System/WideText.h"
#include "Tarrow_WDT.h"
#include "ToolBase/Texts/CliVersion.h"
#include "ToolBase/Texts/ExitCodes.h"
#include "ToolBase/Texts/ResultMessages.h"

namespace cli {

namespace {

// Set once this process's run has left the board, for a console handler that waits for it.
HANDLE FinishedEvent() {
    static HANDLE finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return finished;
}

// `write` for the file at `path`, but nothing while its folder is one users
// can change: why instead, said once as any failed write. Judged until found
// trusted, since after that only administrators can make it otherwise.
MetricsWriter NotWhereUsersCanChange(const std::string &path, MetricsWriter write) {
    const std::wstring folder = FolderHolding(Wide(path));
    auto trusted = std::make_shared<bool>(false);
    return [folder, trusted, write](const std::string &text) {
        if (!*trusted) {
            const FolderTrust trust = JudgeFolder(folder);
            if (trust == FolderTrust::Link || trust == FolderTrust::UsersCanChange)
                return UsersCanChangeText(Utf8(folder), trust == FolderTrust::Link);
            *trusted = trust == FolderTrust::Trusted;
        }
        return write(text);
    };
}

int Run(const KeepAlivePlan &plan, const KeepAliveHost &host, KeepAliveInstance &instance) {
    KeepAliveOwner self = {};
    self.processId = GetCurrentProcessId();
    self.timeoutSeconds = plan.effectiveSeconds;
    self.intervalSeconds = plan.intervalSeconds;
    self.service = host.service;
    self.healthy = true;  // until the first round says otherwise

    // Run as an administrator (the service always is), it writes nothing
    // where other users could redirect it, or swap what it wrote.
    const bool asAdministrator = RunsAsAdministrator();
    const auto reporter = std::make_shared<KeepAliveReporter>(plan.logFile, plan.logMaxBytes, host.extraSink);
    std::string problem;
    switch (reporter->Open(asAdministrator, problem)) {
    case LogStart::Ready: break;
    case LogStart::UsersCanChange:
        reporter->DropLog();
        reporter->Report(KeepAliveEvent::LogUnavailable, LogFolderRefusedLine(problem, host.service));
        break;
    case LogStart::CannotOpen:
        if (!host.service) {
            WriteError(problem);
            return kExitFailure;
        }
        // The service goes on without it: the board matters more than its log.
        reporter->DropLog();
        reporter->Report(KeepAliveEvent::LogUnavailable, problem + "; events go to the event log only");
        break;
    }
    // Everything from here on may be said while the console or a log blocks.
    EventQueue events(reporter);

    KeepAliveOwner running;
    switch (instance.Claim(self, running)) {
    case ClaimResult::AlreadyRunning:
        events.Report(KeepAliveEvent::StartFailed, AnotherKeepAliveText(running));
        return kExitKeepAliveRunning;
    case ClaimResult::HeldByOthers:
        // The service feeds all the same: the service manager stops it.
        if (host.service) {
            events.Report(KeepAliveEvent::NamesHeld, NamesHeldByOthersText(true));
            break;
        }
        events.Report(KeepAliveEvent::StartFailed, NamesHeldByOthersText(false));
        return kExitFailure;
    case ClaimResult::Failed:
        events.Report(KeepAliveEvent::StartFailed,
                      "cannot create the keep-alive's named objects (error " + std::to_string(GetLastError()) + ")");
        return kExitFailure;
    case ClaimResult::Claimed:
        break;
    }
    ListenToConsole(instance.StopEvent(), FinishedEvent());

    LibrarySession session;  // the service waits for it below: each operation tries again
    if (!session.Ready() && !host.service) {
        events.Report(KeepAliveEvent::StartFailed, FailureMessage(WDT_ERROR_NOT_READY));
        return ExitCodeForFailure(WDT_ERROR_NOT_READY);
    }
    void *const stops[] = {StopRequestEvent(), instance.StopEvent()};
    const StopSignal stop = {stops, instance.StopEvent() ? 2ul : 1ul};
    SystemClock clock(stop);
    HealthChecker checks;
    // The service cannot see the user's desktop: it asks an agent in the user's session.
    AddPlanChecks(plan, stop, clock, checks, ListRunningProcesses,
                  host.service ? AskThroughSessionAgent(StarterInConsoleSession()) : AskWindowsHere());
    LibraryBoard board;
    JournalFiles records;
    std::unique_ptr<MetricsFile> metrics;
    if (!plan.metricsFile.empty()) {
        MetricsWriter write = MetricsFile::Replacing(plan.metricsFile);
        if (asAdministrator) write = NotWhereUsersCanChange(plan.metricsFile, write);
        metrics = std::make_unique<MetricsFile>(write, TARROW_CLI_VERSION_TEXT, LibraryVersionText());
    }
    KeepAliveCore core(plan, {board, clock, checks, events, instance, records, metrics.get()}, self);

    if (host.service) {
        // Running, and taking stops, while it waits for a driver that opens
        // late at boot or a bus another program holds.
        if (host.onRunning) host.onRunning();
        if (!core.ArmWhenReady()) {
            events.Report(KeepAliveEvent::Stopped, KeepAliveStoppedUnarmedLine());
            return kExitSuccess;
        }
    } else {
        const int armed = core.Arm();
        if (armed != WDT_SUCCESS) {
            events.Report(KeepAliveEvent::StartFailed, FailureMessage(armed));
            return ExitCodeForFailure(armed);
        }
        if (host.onRunning) host.onRunning();
    }
    core.Run();
    const int left = core.Leave(ShutdownRequested());
    return left == WDT_SUCCESS ? kExitSuccess : ExitCodeForFailure(left);
}

}  // namespace

int RunKeepAlive(const KeepAlivePlan &plan, const KeepAliveHost &host) {
    ResetEvent(FinishedEvent());
    int exitCode;
    {
        // The instance is given back only after the board is left as promised,
        // so that `keepalive stop` returns once counter 0 is written.
        KeepAliveInstance instance;
        exitCode = Run(plan, host, instance);
    }
    SetEvent(FinishedEvent());
    ForgetStopRequests();
    return exitCode;
}

}  // namespace cli
