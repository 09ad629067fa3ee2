/*
 * Runs a repair attempt on a thread, so that the caller polls instead of blocking. Start copies
 * what the attempt needs, AttemptThread does the restart and then the command, and Poll collects
 * the result. Both sides hold the same Attempt through a shared_ptr, and `finished` tells the
 * runner when the outcome may be read. Abandon signals the thread and lets go without waiting.
 */
#include "KeepAlive/Repair/RepairRunner.h"

#include <windows.h>

#include <vector>

#include "KeepAlive/Checks/CommandCheck.h"
#include "KeepAlive/Checks/CommandTrust.h"
#include "KeepAlive/Core/KeepAliveTexts.h"
#include "KeepAlive/Health/HealthCheckTexts.h"
#include "KeepAlive/Plan/RecoveryPlan.h"
#include "KeepAlive/Repair/AppRestart.h"
#include "ToolBase/System/FolderJudge.h"
#include "ToolBase/System/WideText.h"

namespace cli {

// What an attempt's thread and the runner share; the last to let go frees
// it. The thread owns copies of everything it waits on, so that it may
// outlive the runner.
struct RepairRunner::Attempt {
    KeepAlivePlan plan;
    RepairRights rights;
    std::shared_ptr<UserProgramStarter> starter;
    std::vector<HANDLE> stops;  // the keep-alive's stops, duplicated, and `abandon` last
    HANDLE abandon = nullptr;
    volatile LONG finished = 0;
    bool ran = false;  // read once `finished` is set
    std::string why;

    // Closes `abandon` as well, since Start puts it in `stops`; closing it separately would close
    // it twice.
    ~Attempt() {
        for (HANDLE stop : stops) CloseHandle(stop);
    }
    // Points into `stops`, so it holds only while the attempt lives and the list stays unchanged;
    // Start fills the list before the thread exists.
    StopSignal Stop() const { return {stops.data(), static_cast<unsigned long>(stops.size())}; }
};

namespace {

bool RestartApp(RepairRunner::Attempt &attempt) {
    std::wstring program;
    if (!FindCommandProgram(CommandProgram(attempt.plan.restartApp), program, attempt.why)) return false;
    // The service starts it as the user at the console, no more than that user may.
    if (attempt.rights.administrator && !attempt.rights.service) {
        // Judged before anything is ended, so that a refusal leaves the running program alone. An
        // empty text means no objection.
        attempt.why = FolderUsersCanChange(FolderHolding(program));
        if (!attempt.why.empty()) return false;
    }
    EndProgram(program, attempt.starter->SessionId(), kRestartAppEndWaitSeconds * 1000ul, attempt.Stop());
    // A zero time-out only looks: WAIT_TIMEOUT means that no stop is set. EndProgram returns early
    // on a stop without saying so, and the program must not be started after one.
    if (WaitForMultipleObjects(static_cast<DWORD>(attempt.stops.size()), attempt.stops.data(), FALSE, 0) !=
        WAIT_TIMEOUT) {
        attempt.why = "given up";
        return false;
    }
    return StartApp(*attempt.starter, program, Wide(CommandArguments(attempt.plan.restartApp)), attempt.why);
}

bool RunRepairCommand(RepairRunner::Attempt &attempt) {
    const std::string &command = attempt.plan.repairCommand;
    // Unlike in RestartApp, the service is judged too: this command runs with the service's
    // rights, not the console user's.
    if (attempt.rights.service || attempt.rights.administrator) {
        std::wstring program;
        if (!FindCommandProgram(CommandProgram(command), program, attempt.why)) return false;
        attempt.why = CommandUsersCanChange(command, program, CurrentFolder());
        if (!attempt.why.empty()) return false;
    }
    CommandCheck run(command, attempt.plan.repairTimeoutSeconds, attempt.Stop());
    const CheckResult result = run.Run();
    if (result.verdict == CheckVerdict::Passing) return true;
    attempt.why = result.verdict == CheckVerdict::Failing ? result.reason : std::string("given up");
    return false;
}

DWORD WINAPI AttemptThread(void *parameter) {
    std::shared_ptr<RepairRunner::Attempt> *held = static_cast<std::shared_ptr<RepairRunner::Attempt> *>(parameter);
    // Takes over the reference that Start put on the heap, so the attempt lives until this thread
    // returns, even if the runner has gone.
    const std::shared_ptr<RepairRunner::Attempt> attempt = *held;
    delete held;
    bool ran = true;
    if (!attempt->plan.restartApp.empty()) ran = RestartApp(*attempt);
    // A failed restart skips the command. With no program to restart, `ran` is still true and the
    // command runs.
    if (ran && !attempt->plan.repairCommand.empty()) ran = RunRepairCommand(*attempt);
    attempt->ran = ran;
    // Set last: the interlocked write is a full barrier, so a Poll that sees 1 also sees `ran` and
    // `why`.
    InterlockedExchange(&attempt->finished, 1);
    return 0;
}

}  // namespace

RepairRunner::RepairRunner(const KeepAlivePlan &plan, const RepairRights &rights, const StopSignal &stop,
                           std::shared_ptr<UserProgramStarter> starter)
    : m_plan(plan), m_rights(rights), m_stop(stop), m_starter(std::move(starter)) {}

RepairRunner::~RepairRunner() { Abandon(); }

bool RepairRunner::Start(std::string &why) {
    auto attempt = std::make_shared<Attempt>();
    attempt->plan = m_plan;
    attempt->rights = m_rights;
    attempt->starter = m_starter;
    for (unsigned long i = 0; i < m_stop.count; ++i) {
        HANDLE copy = nullptr;
        if (DuplicateHandle(GetCurrentProcess(), m_stop.events[i], GetCurrentProcess(), &copy, SYNCHRONIZE, FALSE, 0))
            attempt->stops.push_back(copy);
    }
    // Manual reset, so that once set it stays set for each later wait of the attempt, not just the
    // first.
    attempt->abandon = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!attempt->abandon) {
        why = WindowsErrorText(GetLastError());
        return false;
    }
    attempt->stops.push_back(attempt->abandon);
    auto *held = new std::shared_ptr<Attempt>(attempt);
    HANDLE thread = CreateThread(nullptr, 0, AttemptThread, held, 0, nullptr);
    if (!thread) {
        why = WindowsErrorText(GetLastError());
        // No thread took the reference over, so it is freed here.
        delete held;
        return false;
    }
    // Closing the handle does not end the thread; its end is learned from `finished`.
    CloseHandle(thread);
    m_attempt = attempt;
    return true;
}

RepairState RepairRunner::Poll(std::string &why) {
    if (!m_attempt) return RepairState::Idle;
    // Swapping 0 for 0 changes nothing: this is an atomic read.
    if (!InterlockedCompareExchange(&m_attempt->finished, 0, 0)) return RepairState::Running;
    // Moving it out empties m_attempt, so a result is handed over once and the next Poll says
    // Idle.
    const std::shared_ptr<Attempt> attempt = std::move(m_attempt);
    why = attempt->why;
    return attempt->ran ? RepairState::Ran : RepairState::Failed;
}

void RepairRunner::Abandon() {
    if (!m_attempt) return;
    SetEvent(m_attempt->abandon);  // its command ends with its job; its thread ends soon after
    m_attempt.reset();
}

std::unique_ptr<Repairer> MakeRepairer(const KeepAlivePlan &plan, const RepairRights &rights, const StopSignal &stop) {
    if (!HasRepair(plan)) return nullptr;
    std::shared_ptr<UserProgramStarter> starter(rights.service ? StarterInConsoleSession() : StarterAsSelf());
    return std::make_unique<RepairRunner>(plan, rights, stop, std::move(starter));
}

}  // namespace cli
