#include "KeepAlive/Run/KeepAliveRun.h"

#include <windows.h>

#include <memory>

#include "KeepAlive/Checks/PlanChecks.h"
#include "KeepAlive/Core/EventQueue.h"
#include "KeepAlive/Core/KeepAliveCore.h"
#include "KeepAlive/Core/KeepAliveTexts.h"
#include "KeepAlive/Plan/CheckKinds.h"
#include "KeepAlive/ServiceTexts/ServiceTexts.h"
#include "KeepAlive/Published/KeepAliveInstance.h"
#include "KeepAlive/Repair/RepairRunner.h"
#include "KeepAlive/Repair/WindowsRestarter.h"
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
            std::wstring culprit;
            const FolderTrust trust = JudgeFolder(folder, culprit);
            if (trust == FolderTrust::Link || trust == FolderTrust::UsersCanChange)
                return UsersCanChangeText(Utf8(culprit), trust == FolderTrust::Link);
            *trusted = trust == FolderTrust::Trusted;
        }
        return write(text);
    };
}

// What differs for the service. It has no console to fail to, so it goes on
// where a console keep-alive stops and says why; and it must tell the
// service manager it runs before a board that is not ready yet.
struct HostPolicy {
    bool eventLog;           // events go to the event log too: a log that cannot be opened is done without
    bool feedWhenNamesHeld;  // names held by others: feed all the same; the service manager stops it
    bool waitForBoard;       // a board not ready: running first, then armed once it is
    bool startsInConsoleSession;  // programs for the user start in the console session, as its user
    bool windowsByAgent;          // it cannot see the user's desktop: an agent in the user's session looks
};

HostPolicy PolicyFor(const KeepAliveHost &host) {
    return {host.service, host.service, host.service, host.service, host.service};
}

KeepAliveOwner OwnerPageOf(const KeepAlivePlan &plan, const KeepAliveHost &host) {
    KeepAliveOwner self = {};
    self.processId = GetCurrentProcessId();
    self.timeoutSeconds = plan.effectiveSeconds;
    self.intervalSeconds = plan.intervalSeconds;
    self.service = host.service;
    // Kept by the service from an earlier install: said, never refused, so an upgrade leaves no machine unwatched.
    if (host.service) SetOwnerText(self.nameAlone, NameAloneSummaryText(ChecksByNameAlone(plan)));
    self.healthy = true;  // until the first round says otherwise
    return self;
}

// Run as an administrator (the service always is), it writes nothing where
// other users could redirect it, or swap what it wrote. False with the exit
// status when the run cannot go on.
bool OpenLog(KeepAliveReporter &reporter, const HostPolicy &policy, bool asAdministrator, int &exitCode) {
    std::string problem;
    switch (reporter.Open(asAdministrator, problem)) {
    case LogStart::Ready: break;
    case LogStart::UsersCanChange:
        reporter.DropLog();
        reporter.Report(KeepAliveEvent::LogUnavailable, LogFolderRefusedLine(problem, policy.eventLog));
        break;
    case LogStart::CannotOpen:
        if (!policy.eventLog) {
            WriteError(problem);
            exitCode = kExitFailure;
            return false;
        }
        // The board matters more than its log.
        reporter.DropLog();
        reporter.Report(KeepAliveEvent::LogUnavailable, problem + "; events go to the event log only");
        break;
    }
    return true;
}

bool ClaimNames(KeepAliveInstance &instance, const KeepAliveOwner &self, const HostPolicy &policy,
                KeepAliveEventSink &events, int &exitCode) {
    KeepAliveOwner running;
    switch (instance.Claim(self, running)) {
    case ClaimResult::AlreadyRunning:
        events.Report(KeepAliveEvent::StartFailed, AnotherKeepAliveText(running));
        exitCode = kExitKeepAliveRunning;
        return false;
    case ClaimResult::HeldByOthers:
        if (policy.feedWhenNamesHeld) {
            events.Report(KeepAliveEvent::NamesHeld, NamesHeldByOthersText(true));
            return true;
        }
        events.Report(KeepAliveEvent::StartFailed, NamesHeldByOthersText(false));
        exitCode = kExitFailure;
        return false;
    case ClaimResult::Failed:
        events.Report(KeepAliveEvent::StartFailed, instance.FailureText());
        exitCode = kExitFailure;
        return false;
    case ClaimResult::Claimed:
        break;
    }
    return true;
}

// The owner page, with what only the reporter knows: why the event log failed.
class PageWithReporter : public OwnerPage {
public:
    PageWithReporter(OwnerPage &page, const KeepAliveReporter &reporter) : m_page(page), m_reporter(reporter) {}
    void Update(const KeepAliveOwner &self) override {
        KeepAliveOwner page = self;
        SetOwnerText(page.eventLogProblem, m_reporter.ExtraSinkProblem());
        m_page.Update(page);
    }

private:
    OwnerPage &m_page;
    const KeepAliveReporter &m_reporter;
};

// The core's seams on the library and the system, for one run.
struct SystemSeams {
    SystemSeams(const KeepAlivePlan &plan, KeepAliveInstance &instance, const HostPolicy &policy, bool asAdministrator)
        : stops{StopRequestEvent(), instance.StopEvent()},
          stop{stops, instance.StopEvent() ? 2ul : 1ul},
          clock(stop, instance.RequestEvent()),
          requests(instance),
          repairer(MakeRepairer(plan, {policy.startsInConsoleSession, asAdministrator}, stop)),
          restarter(plan.restartOnFailure ? MakeWindowsRestarter() : nullptr) {
        AddPlanChecks(plan, stop, clock, checks, ListRunningProcesses,
                      policy.windowsByAgent ? AskThroughSessionAgent(StarterInConsoleSession()) : AskWindowsHere(),
                      policy.startsInConsoleSession || asAdministrator);
        if (!plan.metricsFile.empty()) {
            MetricsWriter write = MetricsFile::Replacing(plan.metricsFile);
            if (asAdministrator) write = NotWhereUsersCanChange(plan.metricsFile, write);
            metrics = std::make_unique<MetricsFile>(write, TARROW_CLI_VERSION_TEXT, LibraryVersionText());
        }
    }
    KeepAliveSeams ForCore(KeepAliveEventSink &events, OwnerPage &owner) {
        KeepAliveSeams seams = {board, clock, checks, events, owner, journal, metrics.get(), &requests};
        seams.repairer = repairer.get();
        seams.restarter = restarter.get();
        return seams;
    }

    void *const stops[2];
    const StopSignal stop;
    SystemClock clock;
    HealthChecker checks;
    LibraryBoard board;
    JournalFiles journal;
    std::unique_ptr<MetricsFile> metrics;
    MaintenanceInbox &requests;  // keepalive pause and resume, on the instance's request page
    std::unique_ptr<Repairer> repairer;  // null without a repair
    std::unique_ptr<Restarter> restarter;  // null with --on-failure reset
};

// Arms the board: the console at once or not at all; the service, running
// and taking stops, once a driver that opens late at boot or a bus another
// program holds lets it. False with the exit status when the run ends here.
bool ArmBoard(KeepAliveCore &core, const KeepAliveHost &host, const HostPolicy &policy, KeepAliveEventSink &events,
              int &exitCode) {
    if (policy.waitForBoard) {
        if (host.onRunning) host.onRunning();
        if (core.ArmWhenReady()) return true;
        events.Report(KeepAliveEvent::Stopped, KeepAliveStoppedUnarmedLine());
        exitCode = kExitSuccess;
        return false;
    }
    const int armed = core.Arm();
    if (armed != WDT_SUCCESS) {
        events.Report(KeepAliveEvent::StartFailed, FailureMessage(armed));
        exitCode = ExitCodeForFailure(armed);
        return false;
    }
    if (host.onRunning) host.onRunning();
    return true;
}

int Run(const KeepAlivePlan &plan, const KeepAliveHost &host, KeepAliveInstance &instance) {
    const HostPolicy policy = PolicyFor(host);
    const bool asAdministrator = RunsAsAdministrator();
    int exitCode = kExitSuccess;
    const auto reporter = std::make_shared<KeepAliveReporter>(plan.logFile, plan.logMaxBytes, host.extraSink);
    if (!OpenLog(*reporter, policy, asAdministrator, exitCode)) return exitCode;
    // Everything from here on may be said while the console or a log blocks.
    EventQueue events(reporter);

    const KeepAliveOwner self = OwnerPageOf(plan, host);
    if (!ClaimNames(instance, self, policy, events, exitCode)) return exitCode;
    if (host.service)
        for (const PlannedCheck &check : ChecksByNameAlone(plan))
            events.Report(KeepAliveEvent::NamedByImageAlone,
                          NameAloneStoredText(kCheckKinds[check.kind].option, check.target,
                                              kCheckKinds[check.kind].nameAlone == NameAlone::Trips));
    ListenToConsole(instance.StopEvent(), FinishedEvent());

    LibrarySession session;  // a service waits for it while arming: each operation tries again
    if (!session.Ready() && !policy.waitForBoard) {
        events.Report(KeepAliveEvent::StartFailed, FailureMessage(WDT_ERROR_NOT_READY));
        return ExitCodeForFailure(WDT_ERROR_NOT_READY);
    }
    SystemSeams system(plan, instance, policy, asAdministrator);
    PageWithReporter page(instance, *reporter);
    KeepAliveCore core(plan, system.ForCore(events, page), self);
    if (!ArmBoard(core, host, policy, events, exitCode)) return exitCode;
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
