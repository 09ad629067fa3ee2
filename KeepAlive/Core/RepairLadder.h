// The steps a failing check meets, decided round by round: wait
// --repair-after, try a repair (fed while it runs and for its grace), try
// again while attempts are left, then restart Windows in order, either at
// once when the attempts are used up or in the last round before the board
// would reset. Plain decisions over what a round found, so that the ladder
// is tested as a table; the core carries them out.
#pragma once

#include "KeepAlive/Core/Repairer.h"
#include "KeepAlive/Plan/KeepAlivePlan.h"

namespace cli {

enum class LadderStep {
    Watching,    // no attempt under way
    Repairing,   // an attempt runs
    Settling,    // it ran; fed for the grace while the checks get a chance to pass
    UsedUp,      // every attempt failed this time: the remedy follows
    Restarting,  // Windows accepted the restart: nothing more is fed or tried
};

// What the ladder keeps from round to round.
struct LadderMemory {
    LadderStep step = LadderStep::Watching;
    unsigned attempts = 0;                   // used; back to 0 after the checks passed for T without a break
    unsigned long long failingSinceMs = 0;   // 0: not failing (or not acted on)
    unsigned long long passingSinceMs = 0;   // 0: not passing
    unsigned long long attemptStartMs = 0;
    unsigned long long settleUntilMs = 0;
    bool restartRefused = false;             // Windows said no in this failure: the board resets as before
};

// One round, as the ladder needs it.
struct LadderFacts {
    bool failing;                     // a check fails
    bool act;                         // the round acts on its checks (ActsOnChecks)
    unsigned long long nowMs;
    unsigned long long sinceWriteMs;  // since the last counter write began
    RepairState repair;               // the repairer's answer this round
};

enum class AttemptEnd {
    None,
    Worked,         // it ran and the checks passed within its grace
    Failed,         // it could not do what it does
    TimedOut,       // it outlived its time and was given up
    StillFailing,   // it ran, but a check still failed when its grace ended
};

// What the core does this round.
struct LadderRound {
    bool feed = false;             // the repairs keep the board fed, whatever the checks say
    AttemptEnd ended = AttemptEnd::None;
    bool startAttempt = false;     // memory.attempts is its number
    bool usedUp = false;           // the attempts were used up just now
    bool restart = false;          // ask Windows to restart now
};

// How long an attempt may run before the ladder gives it up: its own
// limits, and a little for the thread to tell.
unsigned long long AttemptLimitMs(const KeepAlivePlan &plan);

// Whether a round that leaves the counter alone is the last before the
// board runs out: the next one, an interval on, with every check at its
// slowest and a restart's own calls, could come too late.
bool LastRoundBeforeReset(const KeepAlivePlan &plan, unsigned long long sinceWriteMs);

LadderRound NextLadderRound(LadderMemory &memory, const KeepAlivePlan &plan, const LadderFacts &facts);

// What the core found when it carried a round out.
void NoteAttemptNotStarted(LadderMemory &memory);  // the attempt is spent, as a failed one
void NoteRestart(LadderMemory &memory, bool accepted);

}  // namespace cli
