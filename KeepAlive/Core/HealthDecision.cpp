#include "KeepAlive/Core/HealthDecision.h"

namespace cli {

bool InStartupGrace(const KeepAlivePlan &plan, unsigned long long sinceStartMs) {
    return sinceStartMs < plan.startupGraceSeconds * 1000ull;
}

bool ShouldFeed(const RoundFacts &facts) {
    return !facts.restarting && (facts.firstFailing < 0 || !ActsOnFailure(facts) || facts.repairFeeds);
}

bool ActsOnFailure(const RoundFacts &facts) { return !facts.inGrace && facts.mode == RoundMode::Acting; }

HealthChange NoteHealth(HealthMemory &memory, const RoundFacts &facts) {
    if (facts.firstFailing < 0) {
        if (memory.reportedFailing < 0) return HealthChange::None;
        memory.reportedFailing = -1;
        return HealthChange::Passing;
    }
    if (memory.reportedFailing == facts.firstFailing && memory.reportedInGrace == facts.inGrace &&
        memory.reportedMode == facts.mode)
        return HealthChange::None;
    memory.reportedFailing = facts.firstFailing;
    memory.reportedInGrace = facts.inGrace;
    memory.reportedMode = facts.mode;
    return HealthChange::Failing;
}

bool PlanChanged(const KeepAlivePlan &plan, const PlanFinding &found) {
    return found.active != 1 || found.unit != static_cast<int>(plan.unit);
}

RestoreChange NotePlanRestore(HealthMemory &memory, const KeepAlivePlan &plan, const PlanFinding &found,
                              bool restoreFailed) {
    const bool changed = PlanChanged(plan, found);
    // Both are 0 or 1 here; anything else reads as a change of its own.
    const int key = changed ? (found.active & 0xFF) * 256 + (found.unit & 0xFF) : -1;
    const bool newChange = changed && key != memory.planFound;
    memory.planFound = key;
    if (changed && restoreFailed) {
        if (memory.restoreFailing) return RestoreChange::None;
        memory.restoreFailing = true;
        return RestoreChange::NotRestored;
    }
    if (memory.restoreFailing) {
        memory.restoreFailing = false;
        return RestoreChange::RestoredAgain;
    }
    return newChange ? RestoreChange::Restored : RestoreChange::None;
}

RefreshChange NoteRefresh(HealthMemory &memory, bool failed) {
    const bool wasFailing = memory.refreshFailing;
    memory.refreshFailing = failed;
    if (failed == wasFailing) return RefreshChange::None;
    return failed ? RefreshChange::Failing : RefreshChange::WorksAgain;
}

unsigned long long BoardLeftMs(const KeepAlivePlan &plan, unsigned long long sinceFeedMs) {
    const unsigned long long timeoutMs = plan.effectiveSeconds * 1000ull;
    return sinceFeedMs < timeoutMs ? timeoutMs - sinceFeedMs : 0;
}

// Every check command and every window check at its time-out.
unsigned long long SlowestChecksSeconds(const KeepAlivePlan &plan) {
    return plan.checkCommands.size() * static_cast<unsigned long long>(plan.checkTimeoutSeconds) +
           plan.responsiveWindows.size() * static_cast<unsigned long long>(plan.windowTimeoutSeconds);
}

unsigned long StaleAfterSeconds(const KeepAlivePlan &plan) {
    return static_cast<unsigned long>(2ull * plan.intervalSeconds + SlowestChecksSeconds(plan));
}

unsigned long long NextRoundDelayMs(const KeepAlivePlan &plan, bool refreshFailed) {
    return refreshFailed ? kRefreshRetryMs : plan.intervalSeconds * 1000ull;
}

// The reads a round makes for --metrics-file after its feed: Active and the
// unit when the round could not read them, the counter and the status.
const unsigned kMetricsCalls = 4;
// The library calls a round makes up to its feed (see the plan's fit rule).
const unsigned kCallsUpToFeed = 5;
// Time for the write itself and the clock's coarseness.
const unsigned long long kOutsideWriteMarginMs = 500;

unsigned long long NextRefreshWithinMs(const KeepAlivePlan &plan, bool metrics) {
    const unsigned long long checksMs = SlowestChecksSeconds(plan) * 1000ull;
    return kRefreshRetryMs + (metrics ? kMetricsCalls * kBusWaitMs : 0) + checksMs + kCallsUpToFeed * kBusWaitMs;
}

bool WriteOutsideLock(const KeepAlivePlan &plan, const BusHeldFacts &facts) {
    if (!facts.feeding || !facts.heldAllAlong) return false;
    const unsigned long long timeoutMs = plan.effectiveSeconds * 1000ull;
    return facts.sinceWriteMs + NextRefreshWithinMs(plan, facts.metrics) + kOutsideWriteMarginMs >= timeoutMs;
}

}  // namespace cli
