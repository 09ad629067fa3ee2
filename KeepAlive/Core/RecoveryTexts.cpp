/*
 * Words each step of a recovery: attempts, their outcomes, the restart of Windows and what status
 * shows meanwhile. Limits and graces come from the plan, and attempt numbers from the ladder's
 * memory, so the texts agree with what NextLadderRound decided. The text from AttemptFailedText is
 * meant to be the reason in RepairFailedLine and RepairFailedReason, and RestartReason likewise
 * supplies the restart lines. Nothing is kept between calls.
 */
#include "KeepAlive/Core/RecoveryTexts.h"

#include "KeepAlive/Plan/RecoveryPlan.h"
#include "ToolBase/Texts/DurationWords.h"

namespace cli {

std::string AttemptText(unsigned attempt, unsigned maximum) {
    return "attempt " + std::to_string(attempt) + " of " + std::to_string(maximum);
}

std::string RepairStartedLine(const KeepAlivePlan &plan, unsigned attempt) {
    return "repair " + AttemptText(attempt, plan.repairMaximum) + ": " + RepairDescription(plan) +
           "; the watchdog is fed while it runs and for " + SecondsText(plan.repairGraceSeconds) + " after";
}

std::string RepairWorkedLine(const KeepAlivePlan &plan, unsigned attempt) {
    return "repaired: the checks pass again after " + AttemptText(attempt, plan.repairMaximum) + " (" +
           RepairDescription(plan) + ")";
}

std::string AttemptFailedText(const KeepAlivePlan &plan, AttemptEnd ended, const std::string &why,
                              const std::string &failure) {
    // Only a failed attempt uses the repairer's own reason; a timeout and a check that still fails
    // are explained from the plan. Worked and None are no failures, and would merely hand back
    // whatever reason was passed.
    switch (ended) {
    case AttemptEnd::TimedOut:
        // Names the attempt's own limit without the slack that AttemptLimitMs adds: with a limit
        // of 60 s the ladder gives up after 62 s, yet the text says 60 s.
        return "it did not end within " + SecondsText(RepairAttemptSeconds(plan)) + " and was given up";
    case AttemptEnd::StillFailing:
        return "a check still fails " + SecondsText(plan.repairGraceSeconds) + " after it ended: " + failure;
    case AttemptEnd::Failed:
    case AttemptEnd::Worked:
    case AttemptEnd::None:
        break;
    }
    return why;
}

std::string RepairFailedLine(const KeepAlivePlan &plan, unsigned attempt, const std::string &why) {
    // The same comparison by which the ladder grants another attempt: 1 of 2 ends in "trying
    // again", 2 of 2 in "no attempt left". The two must change together.
    return "repair " + AttemptText(attempt, plan.repairMaximum) + " failed (" + RepairDescription(plan) + "): " + why +
           (attempt < plan.repairMaximum ? "; trying again" : "; no attempt left");
}

std::string RepairWorkedReason(const KeepAlivePlan &plan, unsigned attempt) {
    return "worked: " + AttemptText(attempt, plan.repairMaximum) + ": " + RepairDescription(plan);
}

std::string RepairFailedReason(const KeepAlivePlan &plan, unsigned attempt, const std::string &why) {
    return "failed: " + AttemptText(attempt, plan.repairMaximum) + ": " + RepairDescription(plan) + ": " + why;
}

std::string RepairsUsedUpLine(const KeepAlivePlan &plan, unsigned long long boardLeftMs) {
    return "repairs used up (" +
           (plan.repairMaximum == 1 ? std::string("1 attempt") : std::to_string(plan.repairMaximum) + " attempts") +
           "): the keep-alive stops feeding, and the board resets within " + SecondsUpText(boardLeftMs);
}

std::string RestartReason(const std::string &failure, unsigned attempts) {
    // A restart can come without any repair, when none is planned or the board is about to run out
    // first; the failure then stands alone. After two attempts it gains " (2 repair attempts did
    // not help)".
    if (!attempts) return failure;
    return failure + " (" + (attempts == 1 ? std::string("1 repair attempt") : std::to_string(attempts) + " repair attempts") +
           " did not help)";
}

std::string RestartMessage(const std::string &reason) {
    return "The Tarrow_WDT keep-alive restarts Windows: " + reason;
}

std::string RestartAskedLine(const KeepAlivePlan &plan, const std::string &reason) {
    return "restarting Windows: " + reason + "; the watchdog resets the machine if the restart takes longer than " +
           SecondsText(plan.restartSeconds);
}

std::string RestartRefusedLine(const std::string &why, unsigned long long boardLeftMs) {
    return "Windows refused to restart (" + why + "): the board resets within " + SecondsUpText(boardLeftMs) +
           ", as it would have";
}

// Keeps the failing check in front and adds the refusal, so the record still says what went wrong
// first.
std::string RestartRefusedFailure(const std::string &failure, const std::string &why) {
    return failure + "; Windows refused to restart (" + why + ")";
}

std::string KeepAliveStoppedForRestartLine(const KeepAlivePlan &plan) {
    return "keep-alive stopped for the restart it asked for: the watchdog counts " + SecondsText(plan.restartSeconds) +
           " and resets the machine unless Windows is back and refreshing it by then";
}

// The step decides the words, and a refused restart matters only where no attempt is under way:
// while repairing or settling, the attempt is shown even if Windows refused earlier in the same
// failure.
std::string LadderStepText(const KeepAlivePlan &plan, const LadderMemory &memory, const std::string &restartReason) {
    switch (memory.step) {
    case LadderStep::Repairing:
        return "repairing (" + AttemptText(memory.attempts, plan.repairMaximum) + "): " + RepairDescription(plan);
    case LadderStep::Settling:
        return "repairing (" + AttemptText(memory.attempts, plan.repairMaximum) +
               ", waiting for the checks): " + RepairDescription(plan);
    case LadderStep::UsedUp:
        // The reset is announced only when no restart can come any more, because the plan has none
        // or Windows refused it. Otherwise a restart may still follow, and the text promises
        // nothing.
        return plan.restartOnFailure && !memory.restartRefused ? "repairs used up"
                                                               : "repairs used up: the board resets";
    case LadderStep::Restarting:
        return "restarting Windows: " + restartReason;
    case LadderStep::Watching:
        break;
    }
    // Reached while watching. A restart asked for in the last round before the reset can be
    // refused without the attempts being used up, so the refusal has to be shown here as well.
    return memory.restartRefused ? "Windows refused to restart: the board resets" : std::string();
}

}  // namespace cli
