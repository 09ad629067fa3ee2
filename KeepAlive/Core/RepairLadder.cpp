/*
 * Decides, once a round, whether to feed for a repair, start an attempt or ask for a restart of
 * Windows. NextLadderRound first updates the failing and passing times, then settles the attempt
 * under way, and only then picks the next remedy, so one round can both end an attempt and start
 * another. It carries nothing out itself: the caller does, and must report back through
 * NoteAttemptNotStarted and NoteRestart before the next round.
 */
#include "KeepAlive/Core/RepairLadder.h"

#include "KeepAlive/Core/HealthDecision.h"
#include "KeepAlive/Plan/RecoveryPlan.h"

namespace cli {

namespace {

// For the repair's thread to tell that it ended, past its own limits.
const unsigned long long kAttemptSlackMs = 2000;
// A restart's own steps before the board counts T3: the health record, the
// request, and one library call that may wait for the ISA bus.
const unsigned long long kRestartStepsMs = kBusWaitMs + 500;

}  // namespace

unsigned long long AttemptLimitMs(const KeepAlivePlan &plan) {
    return RepairAttemptSeconds(plan) * 1000ull + kAttemptSlackMs;
}

bool LastRoundBeforeReset(const KeepAlivePlan &plan, unsigned long long sinceWriteMs) {
    const unsigned long long checksMs =
        plan.checkCommands.size() * static_cast<unsigned long long>(plan.checkTimeoutSeconds) * 1000ull +
        plan.heartbeatFiles.size() * static_cast<unsigned long long>(kHeartbeatAnswerMs);
    // Adds up the slowest way to the next chance to act. With 60 s on the board, an interval of 10
    // s and one command of 5 s, a write 45 s ago already gives 45 + 10 + 5 = 60, even before the
    // restart's own steps.
    return sinceWriteMs + plan.intervalSeconds * 1000ull + checksMs + kRestartStepsMs >= plan.effectiveSeconds * 1000ull;
}

LadderRound NextLadderRound(LadderMemory &memory, const KeepAlivePlan &plan, const LadderFacts &facts) {
    LadderRound round;
    if (memory.step == LadderStep::Restarting) return round;
    const unsigned long long now = facts.nowMs;

    if (!facts.failing) {
        memory.failingSinceMs = 0;
        memory.restartRefused = false;
        if (!memory.passingSinceMs) memory.passingSinceMs = now;
        // A short pass does not give the attempts back, so a check that keeps flipping cannot be
        // repaired without end.
        if (now - memory.passingSinceMs >= plan.effectiveSeconds * 1000ull) memory.attempts = 0;
        if (memory.step == LadderStep::UsedUp) memory.step = LadderStep::Watching;
    } else {
        memory.passingSinceMs = 0;
        // A failure is timed from the first round that acts on it.
        if (!facts.act) memory.failingSinceMs = 0;
        else if (!memory.failingSinceMs) memory.failingSinceMs = now;
    }

    // Settling is tested separately below, not as an alternative, so an attempt that just ran is
    // judged in this same round.
    if (memory.step == LadderStep::Repairing) {
        switch (facts.repair) {
        case RepairState::Running:
            if (now - memory.attemptStartMs < AttemptLimitMs(plan)) {
                round.feed = true;
                return round;
            }
            round.ended = AttemptEnd::TimedOut;
            memory.step = LadderStep::Watching;
            break;
        case RepairState::Ran:
            memory.step = LadderStep::Settling;
            memory.settleUntilMs = now + plan.repairGraceSeconds * 1000ull;
            break;
        case RepairState::Failed:
        case RepairState::Idle:  // nothing under way: it cannot have worked
            round.ended = AttemptEnd::Failed;
            memory.step = LadderStep::Watching;
            break;
        }
    }
    if (memory.step == LadderStep::Settling) {
        if (!facts.failing) {
            round.ended = AttemptEnd::Worked;
            memory.step = LadderStep::Watching;
        } else if (now < memory.settleUntilMs) {
            round.feed = true;
            return round;
        } else {
            round.ended = AttemptEnd::StillFailing;
            memory.step = LadderStep::Watching;
        }
    }

    if (!facts.failing || !facts.act) return round;
    // The wait applies only to the first attempt of a failure. When one has just ended, the next
    // starts at once, and the board is not left unfed in between.
    if (HasRepair(plan) && memory.step == LadderStep::Watching &&
        (round.ended != AttemptEnd::None || now - memory.failingSinceMs >= plan.repairAfterSeconds * 1000ull)) {
        if (memory.attempts < plan.repairMaximum) {
            ++memory.attempts;
            memory.step = LadderStep::Repairing;
            memory.attemptStartMs = now;
            round.startAttempt = true;
            round.feed = true;
            return round;
        }
        memory.step = LadderStep::UsedUp;
        round.usedUp = true;
    }
    // Stays set each round until NoteRestart records the answer. A refusal blocks further requests
    // until the checks pass.
    if (plan.restartOnFailure && !memory.restartRefused &&
        (memory.step == LadderStep::UsedUp || LastRoundBeforeReset(plan, facts.sinceWriteMs)))
        round.restart = true;
    return round;
}

// The count is not lowered, so attempts that cannot start still run out.
void NoteAttemptNotStarted(LadderMemory &memory) {
    if (memory.step == LadderStep::Repairing) memory.step = LadderStep::Watching;
}

void NoteRestart(LadderMemory &memory, bool accepted) {
    if (accepted) memory.step = LadderStep::Restarting;
    else memory.restartRefused = true;
}

}  // namespace cli
