// What a keep-alive round does with the checks' outcome: whether it feeds
// the watchdog, which events it says, and when the next round comes. Plain
// functions, so that the rules are tested as tables without a board.
#pragma once

#include "KeepAlive/Core/Board.h"
#include "KeepAlive/Plan/KeepAlivePlan.h"

namespace cli {

const unsigned long kRefreshRetryMs = 1000;

// The checks of one round, as far as the decision needs them.
struct RoundFacts {
    int firstFailing;  // index of the first failing check in plan order; -1 when all pass
    bool inGrace;      // still within the start-up grace
};

// What the last rounds said, so that each change of state is said once.
struct HealthMemory {
    int reportedFailing = -1;    // the failing check last reported; -1 after "passing again"
    bool reportedInGrace = false;
    int planFound = -1;          // what the last round found changed (PlanFinding); -1: as planned
    bool refreshFailing = false; // the last refresh failed
};

enum class HealthChange { None, Failing, Passing };

bool InStartupGrace(const KeepAlivePlan &plan, unsigned long long sinceStartMs);

// The counter is rewritten only when every check passes, or during the grace.
bool ShouldFeed(const RoundFacts &facts);

// A check starting to fail, a different check failing first, or the grace
// ending while one fails is said; so is all passing after a failure.
HealthChange NoteHealth(HealthMemory &memory, const RoundFacts &facts);

bool PlanChanged(const KeepAlivePlan &plan, const PlanFinding &found);

// True when a round finds the watchdog changed in a way the last round did
// not: another program that keeps changing it back is said once.
bool NotePlanChanged(HealthMemory &memory, const KeepAlivePlan &plan, const PlanFinding &found);

enum class RefreshChange { None, Failing, WorksAgain };

// A refresh failing after one that worked (or the first one), or working
// after one that failed; each episode is said once.
RefreshChange NoteRefresh(HealthMemory &memory, bool failed);

// How long until the board resets if nothing refreshes it; 0 when overdue.
unsigned long long BoardLeftMs(const KeepAlivePlan &plan, unsigned long long sinceFeedMs);

// A keep-alive that has not ended a round for longer than this is not
// responding: two intervals plus every check command at its time-out.
unsigned long StaleAfterSeconds(const KeepAlivePlan &plan);

// How often a service whose board cannot be armed yet tries again.
const unsigned long long kArmRetryMs = 1000;

// How long the last write on the way out is tried again on a busy bus.
const unsigned long long kFinalWriteRetryMs = 10000;

// From the start of one round to the next: the interval, or the retry after a failed refresh.
unsigned long long NextRoundDelayMs(const KeepAlivePlan &plan, bool refreshFailed);

}  // namespace cli
