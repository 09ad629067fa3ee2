/*
 * Holds the rules of a round as functions of the plan, the facts and the elapsed times, with
 * HealthMemory as the only state carried between rounds.
 */
#include "HealthDecision.h"

namespace cli {

bool InStartupGrace(const KeepAlivePlan &plan, unsigned long long sinceStartMs) {
    // The end is exclusive: with 60 seconds of grace, 59999 ms is inside and 60000 ms is not.
    return sinceStartMs < plan.startupGraceSeconds * 1000ull;
}

bool ShouldFeed(const RoundFacts &facts) { return facts.firstFailing < 0 || facts.inGrace; }

HealthChange NoteHealth(HealthMemory &memory, const RoundFacts &facts) {
    if (facts.firstFailing < 0) {
        if (memory.reportedFailing < 0) return HealthChange::None;
        memory.reportedFailing = -1;
        return HealthChange::Passing;
    }
    // The grace is compared as well, so the same failing check is said again once the grace ends
    // and feeding stops.
    if (memory.reportedFailing == facts.firstFailing && memory.reportedInGrace == facts.inGrace)
        return HealthChange::None;
    memory.reportedFailing = facts.firstFailing;
    memory.reportedInGrace = facts.inGrace;
    return HealthChange::Failing;
}

bool NotePlanChanged(HealthMemory &memory, bool changed) {
    const bool say = changed && !memory.planChanged;
    // Stored on every call, so a change that went away and came back is said again.
    memory.planChanged = changed;
    return say;
}

bool NoteRefreshFailed(HealthMemory &memory, bool failed) {
    const bool say = failed && !memory.refreshFailing;
    memory.refreshFailing = failed;
    return say;
}

unsigned long long BoardLeftMs(const KeepAlivePlan &plan, unsigned long long sinceFeedMs) {
    const unsigned long long timeoutMs = plan.effectiveSeconds * 1000ull;
    // Comparing first keeps the unsigned subtraction from wrapping: with 60 seconds, 45000 ms
    // leaves 15000 and 70000 ms leaves 0.
    return sinceFeedMs < timeoutMs ? timeoutMs - sinceFeedMs : 0;
}

unsigned long long NextRoundDelayMs(const KeepAlivePlan &plan, bool refreshFailed) {
    return refreshFailed ? kRefreshRetryMs : plan.intervalSeconds * 1000ull;
}

}  // namespace cli
