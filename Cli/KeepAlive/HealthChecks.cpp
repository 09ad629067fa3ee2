/*
 * Runs one round of a plan's checks and reduces it to a single outcome. Processes, heartbeat
 * files, commands and free memory are each passed to a Round, which numbers them and keeps only
 * the first failure. A failure does not end the round; an aborted command does.
 */
#include "HealthChecks.h"

#include <vector>

#include "CommandCheck.h"
#include "HealthCheckTexts.h"
#include "HeartbeatCheck.h"
#include "MemoryCheck.h"
#include "ProcessCheck.h"

namespace cli {

namespace {

// Writes straight into the caller's outcome, which must outlive it.
class Round {
public:
    explicit Round(ChecksOutcome &outcome) : m_outcome(outcome), m_index(0) {}
    // Each check in plan order, passing or with why it fails.
    void Note(bool passed, const std::string &failure = std::string()) {
        if (!passed && m_outcome.firstFailing < 0) {
            m_outcome.firstFailing = m_index;
            m_outcome.failure = failure;
        }
        // Passing checks are counted too: with two processes and one heartbeat file, a stale file
        // has index 2.
        ++m_index;
    }

private:
    ChecksOutcome &m_outcome;
    int m_index;
};

// Gives an empty text for a passed or aborted command, since neither is reported as a failure.
std::string CommandFailure(const std::string &command, const CommandOutcome &outcome, unsigned timeoutSeconds) {
    switch (outcome.result) {
    case CommandResult::Failed: return CommandFailedText(command, outcome.exitCode);
    case CommandResult::TimedOut: return CommandTimedOutText(command, timeoutSeconds);
    case CommandResult::NotStarted: return CommandNotStartedText(command, outcome.why);
    case CommandResult::Aborted:
    case CommandResult::Passed: break;
    }
    return std::string();
}

}  // namespace

ChecksOutcome HealthChecker::Run(void *const *abortEvents, unsigned long abortCount) {
    const KeepAlivePlan &plan = m_plan;
    ChecksOutcome outcome;
    Round round(outcome);

    std::vector<bool> running;
    unsigned long error = 0;
    // One lookup serves all the names, and its answers are read by the same index as
    // requiredProcesses. If it fails, every required process counts as failing, so the keep-alive
    // does not take an unknown state for a healthy one.
    const bool listed = m_processes.Find(plan.requiredProcesses, running, error);
    for (size_t i = 0; i < plan.requiredProcesses.size(); ++i) {
        const std::string &name = plan.requiredProcesses[i];
        if (listed) round.Note(running[i], ProcessNotRunningText(name));
        else round.Note(false, "process " + name + ": the process list is unavailable (Windows error " +
                                   std::to_string(error) + ")");
    }

    for (const std::string &path : plan.heartbeatFiles) {
        unsigned long long age = 0;
        // An age equal to the limit still passes. The stale text is built either way and dropped
        // by Note when the check passes.
        if (!HeartbeatAgeSeconds(path, age)) round.Note(false, HeartbeatMissingText(path));
        else round.Note(age <= plan.heartbeatAgeSeconds, HeartbeatStaleText(path, age, plan.heartbeatAgeSeconds));
    }

    for (const std::string &command : plan.checkCommands) {
        const CommandOutcome result =
            RunCheckCommand(command, plan.checkTimeoutSeconds * 1000ul, abortEvents, abortCount);
        // Leaves before Note, so the interrupted command is not blamed; the remaining commands and
        // the memory check are skipped.
        if (result.result == CommandResult::Aborted) {
            outcome.aborted = true;
            return outcome;
        }
        round.Note(result.result == CommandResult::Passed, CommandFailure(command, result, plan.checkTimeoutSeconds));
    }

    // Zero turns the check off, and it then takes no index.
    if (plan.minFreeMemoryMB) {
        unsigned long long freeMB = 0;
        if (!FreePhysicalMemoryMB(freeMB)) round.Note(false, "free memory: the system does not say");
        else round.Note(freeMB >= plan.minFreeMemoryMB, MemoryLowText(freeMB, plan.minFreeMemoryMB));
    }
    return outcome;
}

}  // namespace cli
