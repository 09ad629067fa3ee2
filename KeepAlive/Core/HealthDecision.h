// What a keep-alive round does with the checks' outcome: whether it feeds
// the watchdog, which events it says, and when the next round comes. Plain
// functions, so that the rules are tested as tables without a board.
#pragma once

#include "KeepAlive/Core/Board.h"
#include "KeepAlive/Plan/KeepAlivePlan.h"

namespace cli {

const unsigned long kRefreshRetryMs = 1000;

// What a round does with failing checks. Held (after a reset loop) and
// paused (for maintenance), it shows them and feeds all the same, with no
// repair and no restart: a hung Windows is still reset, since nothing feeds
// it then.
enum class RoundMode { Acting, Held, Paused };

// The checks of one round, as far as the decision needs them.
struct RoundFacts {
    int firstFailing;  // index of the first failing check in plan order; -1 when all pass
    bool inGrace;      // still within the start-up grace
    RoundMode mode = RoundMode::Acting;
    bool repairFeeds = false;  // a repair runs, or its grace lasts (RepairLadder)
    bool restarting = false;   // Windows accepted the restart: the board counts the restart timeout
};

// What the last rounds said, so that each change of state is said once.
struct HealthMemory {
    int reportedFailing = -1;    // the failing check last reported; -1 after "passing again"
    bool reportedInGrace = false;
    RoundMode reportedMode = RoundMode::Acting;
    int planFound = -1;          // what the last round found changed (PlanFinding); -1: as planned
    bool restoreFailing = false; // putting the plan back failed, and nothing has held it since
    bool refreshFailing = false; // the last refresh failed
};

enum class HealthChange { None, Failing, Passing };

bool InStartupGrace(const KeepAlivePlan &plan, unsigned long long sinceStartMs);

// The counter is rewritten only when every check passes, during the grace,
// while held or paused, or while a repair runs and its grace lasts; never
// once Windows accepted a restart, so that a restart that hangs is reset.
bool ShouldFeed(const RoundFacts &facts);
// Whether a failing check is acted on (a repair, a restart, or feeding
// stopped): not during the grace, nor while held or paused.
bool ActsOnFailure(const RoundFacts &facts);

// A check starting to fail, a different check failing first, or the grace
// ending (or a hold or pause beginning or ending) while one fails is said;
// so is all passing after a failure.
HealthChange NoteHealth(HealthMemory &memory, const RoundFacts &facts);

bool PlanChanged(const KeepAlivePlan &plan, const PlanFinding &found);

enum class RestoreChange { None, Restored, NotRestored, RestoredAgain };

// What a round says of Active and the unit as it found them and tried to put
// them back (`restoreFailed`): a change put back, once per change, so that
// another program that keeps changing it back is said once; a failure to
// put it back, once while it lasts; and the plan holding again after one.
RestoreChange NotePlanRestore(HealthMemory &memory, const KeepAlivePlan &plan, const PlanFinding &found,
                              bool restoreFailed);

enum class RefreshChange { None, Failing, WorksAgain };

// A refresh failing after one that worked (or the first one), or working
// after one that failed; each episode is said once.
RefreshChange NoteRefresh(HealthMemory &memory, bool failed);

// How long until the board resets if nothing refreshes it; 0 when overdue.
unsigned long long BoardLeftMs(const KeepAlivePlan &plan, unsigned long long sinceFeedMs);

// Every check command and every window check at its time-out: the most a
// round's checks can take beyond a moment.
unsigned long long SlowestChecksSeconds(const KeepAlivePlan &plan);

// A keep-alive that has not ended a round for longer than this is not
// responding: two intervals plus every check at its slowest.
unsigned long StaleAfterSeconds(const KeepAlivePlan &plan);

// How often a service whose board cannot be armed yet tries again.
const unsigned long long kArmRetryMs = 1000;

// How long the last write on the way out is tried again on a busy bus.
const unsigned long long kFinalWriteRetryMs = 10000;

// From the start of one round to the next: the interval, or the retry after a failed refresh.
unsigned long long NextRoundDelayMs(const KeepAlivePlan &plan, bool refreshFailed);

// How long a library call may wait for the ISA bus before it gives up, and
// the wait past which a call's wait is said.
const unsigned long long kBusWaitMs = 1000;
const unsigned long long kLongBusWaitMs = 500;

// A round whose refresh found the ISA bus held, as the write without the
// lock needs it.
struct BusHeldFacts {
    bool feeding;                     // the round would feed (ShouldFeed)
    bool heldAllAlong;                // every round since the last write found the bus held at its refresh
    unsigned long long sinceWriteMs;  // since the last counter write began
    bool metrics;                     // the round reads the board again for --metrics-file
};

// The longest from a refresh that found the bus held to the next round's
// refresh: the retry, the metrics file's reads, every check at its slowest
// and every call before the feed at its full wait.
unsigned long long NextRefreshWithinMs(const KeepAlivePlan &plan, bool metrics);

// Whether the counter is written without the lock now: for a healthy round,
// after the bus was held at every refresh since the last write, and only in
// the last round before the board runs out, when the next one could come
// too late. A program that holds the bus that long is hung or hostile, and
// a reset of a healthy machine is the worse outcome.
bool WriteOutsideLock(const KeepAlivePlan &plan, const BusHeldFacts &facts);

}  // namespace cli
